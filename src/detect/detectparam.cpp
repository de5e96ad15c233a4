#include "detect/detectparam.h"

#include "detect/roitext.h"
#include "foundation/dialogseam.h"
#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"

#include <QDebug>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// "Camera parameter file error!"
constexpr int kTextParamFileError = 0;

// The region a missing row stands for; the next save inserts it.
constexpr int kDefaultPara1 = 3;
constexpr int kDefaultPara2 = 25;
constexpr int kDefaultPara3 = 100;
const QRect kDefaultRegionRect(QPoint(50, 50), QPoint(100, 100));

QString detectRowName(int d)
{
    return QString("detect%1").arg(d);
}

QString regionRowName(int d, int i)
{
    return QString("ROI%1-%2").arg(d).arg(i);
}

bool outOfRange(int32_t value, uint32_t highest)
{
    return static_cast<uint32_t>(value) > highest;
}

constexpr const char *kSqlWho = "region table";

bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    return SqlHelper::exec(query, sql, values, kSqlWho);
}

std::unique_ptr<ROIInterface> copyShape(const ROIInterface &shape)
{
    QJsonObject json;
    shape.toJson(json);
    std::unique_ptr<ROIInterface> twin = createROI(shape.shapeType());
    twin->fromJson(json);
    twin->normalise();
    return twin;
}

} // namespace

DetectParam::DetectParam(int camera) : cameraIndex(camera) {}

const RegionList &DetectParam::regions(int detect) const
{
    static const RegionList none;
    return validPosition(detect) ? regionLists[size_t(detect)] : none;
}

ROIInterface *DetectParam::region(int detect, int index) const
{
    const RegionList &list = regions(detect);
    return index >= 0 && index < int(list.size()) ? list[size_t(index)].get() : nullptr;
}

int DetectParam::addRegion(int detect, std::unique_ptr<ROIInterface> shape)
{
    if (!validPosition(detect) || !shape)
        return -1;
    RegionList &list = regionLists[size_t(detect)];
    if (int(list.size()) >= kRegionsPerPosition)
        return -1;
    const int index = int(list.size());
    shapeType[detect][index] = shape->shapeType();
    list.push_back(std::move(shape));
    regionCount[detect] = int32_t(list.size());
    return index;
}

bool DetectParam::removeRegion(int detect, int index, RegionMasks *masks)
{
    if (!region(detect, index))
        return false;
    RegionList &list = regionLists[size_t(detect)];
    const int last = int(list.size()) - 1;
    for (int i = index; i < last; ++i) {
        para1[detect][i] = para1[detect][i + 1];
        para2[detect][i] = para2[detect][i + 1];
        para3[detect][i] = para3[detect][i + 1];
        func[detect][i] = func[detect][i + 1];
        shapeType[detect][i] = shapeType[detect][i + 1];
        // Output lines are shared by all positions; position 0 sets them.
        if (detect == 0)
            output[i] = output[i + 1];
        if (masks)
            (*masks)[size_t(regionSlot(detect, i))] = (*masks)[size_t(regionSlot(detect, i + 1))];
    }
    if (masks)
        (*masks)[size_t(regionSlot(detect, last))].release();
    list.erase(list.begin() + index);
    regionCount[detect] = int32_t(list.size());
    return true;
}

bool DetectParam::replaceRegion(int detect, int index, std::unique_ptr<ROIInterface> shape)
{
    if (!shape || !region(detect, index))
        return false;
    shapeType[detect][index] = shape->shapeType();
    regionLists[size_t(detect)][size_t(index)] = std::move(shape);
    return true;
}

void DetectParam::clearRegionList(int detect)
{
    if (!validPosition(detect))
        return;
    RegionList &list = regionLists[size_t(detect)];
    // Last first, as the shapes were appended.
    while (!list.empty())
        list.pop_back();
    regionCount[detect] = 0;
}

QString DetectParam::tableName() const
{
    return QString("cammer%1").arg(cameraIndex);
}

bool DetectParam::load(CameraViewState &view)
{
    // A second load replaces the set instead of adding to it.
    for (int d = 0; d < kDetectPositions; ++d)
        clearRegionList(d);
    QString openError;
    QSqlDatabase db = SqlHelper::openRegistered(QString::fromLatin1(kDetectParamConnection), &openError);
    if (!openError.isEmpty())
        qCritical().noquote() << "region sets: PARAM.db not opened to read:" << openError;
    QSqlQuery query(db);
    const QString table = tableName();
    const QString selectValue = QString("select value from %1 where name=?").arg(table);
    bool readable = true;

    for (int d = 0; d < kDetectPositions; ++d) {
        RegionList &list = regionLists[size_t(d)];
        qint64 storedCount = 0;
        if (!execBound(query, selectValue, {detectRowName(d)}))
            readable = false;
        if (query.next()) {
            QString value = query.value(0).toString();
            QTextStream row(&value);
            // Read wide so that a count beyond 32 bits is reported, not taken as 0.
            storedCount = readRowInt64(row);
            for (int r = 0; r < kReservedPerPosition; ++r)
                reserved[d][r] = readRowInt(row);
        } else {
            execBound(query, QString("insert into %1 values(?, ?)").arg(table), {detectRowName(d), QString("0")});
        }

        if (storedCount < 0 || storedCount > kRegionsPerPosition) {
            qWarning() << "region count" << storedCount << "of" << table << "position" << d
                       << "is outside 0..50";
            DialogSeam::warn(uiText(kTextParamFileError));
            continue;
        }

        for (int i = 0; i < int(storedCount); ++i) {
            if (!execBound(query, selectValue, {regionRowName(d, i)}))
                readable = false;
            std::unique_ptr<ROIInterface> shape;
            if (query.next()) {
                QString value = query.value(0).toString();
                QTextStream row(&value);
                para1[d][i] = readRowInt(row);
                para2[d][i] = readRowInt(row);
                para3[d][i] = readRowInt(row);
                func[d][i] = readRowInt(row);
                shapeType[d][i] = readRowInt(row);
                int out = readRowInt(row);
                output[i] = outOfRange(out, kOutputLines) ? 0 : out;
                const int pointCount = readRowInt(row);
                // An unknown stored type gives a rectangle; shapeType keeps what was stored.
                shape = createROI(shapeType[d][i]);
                shape->fromLegacyText(row, QJsonObject{{"width", view.imageWidth},
                                                       {"height", view.imageHeight},
                                                       {"pointCount", pointCount}});
                shape->normalise();
            } else {
                para1[d][i] = kDefaultPara1;
                para2[d][i] = kDefaultPara2;
                para3[d][i] = kDefaultPara3;
                func[d][i] = int(RegionFunction::Defect);
                shapeType[d][i] = kShapeRectangle;
                output[i] = 0;
                shape = createROI(kShapeRectangle);
                static_cast<QRect &>(*shape) = kDefaultRegionRect;
            }
            view.regionMasks[regionSlot(d, i)] = shape->mask();
            list.push_back(std::move(shape));
        }
        regionCount[d] = int32_t(list.size());
    }
    if (!readable)
        qWarning() << "region table" << table << "could not be read completely";
    return readable;
}

bool DetectParam::save() const
{
    const QString table = tableName();
    // Refuse a set whose counts do not match its shapes rather than writing
    // rows for shapes that do not exist.
    for (int d = 0; d < kDetectPositions; ++d) {
        const int shapes = int(regionLists[size_t(d)].size());
        if (outOfRange(regionCount[d], kRegionsPerPosition) || shapes < regionCount[d]) {
            qWarning() << "region set of" << table << "position" << d << "has count"
                       << regionCount[d] << "but" << shapes << "shapes; not saved";
            return false;
        }
    }

    QString openError;
    QSqlDatabase db = SqlHelper::openRegistered(QString::fromLatin1(kDetectParamConnection), &openError);
    if (!openError.isEmpty())
        qCritical().noquote() << "region sets: PARAM.db not opened to save:" << openError;
    QSqlQuery query(db);
    const QString update = QString("update %1 set value=? where name=?").arg(table);
    const QString insert = QString("insert into %1 values(?, ?)").arg(table);
    const QString select = QString("select * from %1 where name=?").arg(table);
    const QString remove = QString("delete from %1 where name=?").arg(table);

    auto write = [&]() -> bool {
        for (int d = 0; d < kDetectPositions; ++d) {
            QStringList numbers{QString::number(regionCount[d])};
            for (int r = 0; r < kReservedPerPosition; ++r)
                numbers << QString::number(reserved[d][r]);
            const QString detectValue = numbers.join(' ');
            if (!execBound(query, update, {detectValue, detectRowName(d)}))
                return false;
            // A set saved into a table that lost its position row keeps its count.
            if (query.numRowsAffected() == 0 && !execBound(query, insert, {detectRowName(d), detectValue}))
                return false;

            for (int i = 0; i < regionCount[d]; ++i) {
                const QString value = QString("%1 %2 %3 %4 %5 %6 ")
                                          .arg(para1[d][i])
                                          .arg(para2[d][i])
                                          .arg(para3[d][i])
                                          .arg(func[d][i])
                                          .arg(shapeType[d][i])
                                          .arg(output[i])
                                      + regionLists[size_t(d)][size_t(i)]->toText();
                if (!execBound(query, select, {regionRowName(d, i)}))
                    return false;
                const bool exists = query.next();
                const bool ok = exists ? execBound(query, update, {value, regionRowName(d, i)})
                                       : execBound(query, insert, {regionRowName(d, i), value});
                if (!ok)
                    return false;
            }
            for (int i = regionCount[d]; i < kRegionsPerPosition; ++i) {
                if (!execBound(query, remove, {regionRowName(d, i)}))
                    return false;
            }
        }
        return true;
    };

    return SqlHelper::runInTransaction(
        db,
        [&] {
            const bool written = write();
            // No statement may stay open across the commit or the roll-back.
            query.finish();
            return written;
        },
        kSqlWho);
}

void DetectParam::assign(const DetectParam &other)
{
    if (&other == this)
        return;
    cameraIndex = other.cameraIndex;
    std::memcpy(regionCount, other.regionCount, sizeof regionCount);
    std::memcpy(para1, other.para1, sizeof para1);
    std::memcpy(para2, other.para2, sizeof para2);
    std::memcpy(para3, other.para3, sizeof para3);
    std::memcpy(func, other.func, sizeof func);
    std::memcpy(shapeType, other.shapeType, sizeof shapeType);
    std::memcpy(output, other.output, sizeof output);
    std::memcpy(reserved, other.reserved, sizeof reserved);

    for (int d = 0; d < kDetectPositions; ++d) {
        RegionList copy;
        for (const std::unique_ptr<ROIInterface> &shape : other.regionLists[size_t(d)])
            copy.push_back(copyShape(*shape));
        regionLists[size_t(d)] = std::move(copy);
    }
}

bool DetectParam::equals(const DetectParam &other) const
{
    if (cameraIndex != other.cameraIndex
        || std::memcmp(regionCount, other.regionCount, sizeof regionCount) != 0
        || std::memcmp(para1, other.para1, sizeof para1) != 0
        || std::memcmp(para2, other.para2, sizeof para2) != 0
        || std::memcmp(para3, other.para3, sizeof para3) != 0
        || std::memcmp(func, other.func, sizeof func) != 0
        || std::memcmp(shapeType, other.shapeType, sizeof shapeType) != 0
        || std::memcmp(output, other.output, sizeof output) != 0
        || std::memcmp(reserved, other.reserved, sizeof reserved) != 0)
        return false;
    for (int d = 0; d < kDetectPositions; ++d) {
        const RegionList &mine = regionLists[size_t(d)];
        const RegionList &theirs = other.regionLists[size_t(d)];
        if (mine.size() != theirs.size())
            return false;
        for (size_t k = 0; k < mine.size(); ++k) {
            if (!mine[k]->equals(*theirs[k]))
                return false;
        }
    }
    return true;
}
