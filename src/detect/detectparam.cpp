#include "detect/detectparam.h"

#include "foundation/dialogseam.h"
#include "detect/roitext.h"
#include "foundation/texttable.h"

#include <QDebug>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVariant>
#include <algorithm>
#include <cstring>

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

// Runs one statement with bound values; a failure is logged with its reason.
bool execBound(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql)) {
        qWarning() << "region table statement cannot be prepared:" << sql
                   << query.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        query.addBindValue(v);
    if (!query.exec()) {
        qWarning() << "region table statement failed:" << sql << values
                   << query.lastError().text();
        return false;
    }
    return true;
}

} // namespace

void clearRegionList(RegionList &list)
{
    while (!list.isEmpty())
        delete list.takeLast();
}

DetectParam::DetectParam(int camera) : cameraIndex(camera) {}

DetectParam::~DetectParam()
{
    clearAllRegions();
}

void DetectParam::clearAllRegions()
{
    for (RegionList &list : regions)
        clearRegionList(list);
    regions.clear();
}

QString DetectParam::tableName() const
{
    return QString("cammer%1").arg(cameraIndex);
}

bool DetectParam::load(CameraViewState &view)
{
    // A second load replaces the set instead of appending eight more lists.
    clearAllRegions();
    QSqlDatabase db = QSqlDatabase::database(kDetectParamConnection);
    QSqlQuery query(db);
    const QString table = tableName();
    const QString selectValue = QString("select value from %1 where name=?").arg(table);
    bool readable = true;

    for (int d = 0; d < kDetectPositions; ++d) {
        RegionList list;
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
            regionCount[d] = 0;
            execBound(query, QString("insert into %1 values(?, ?)").arg(table),
                      {detectRowName(d), QString("0")});
        }

        if (storedCount < 0 || storedCount > kRegionsPerPosition) {
            qWarning() << "region count" << storedCount << "of" << table << "position" << d
                       << "is outside 0..50";
            DialogSeam::warn(uiText(kTextParamFileError));
            regionCount[d] = 0;
            regions.append(list);
            continue;
        }
        regionCount[d] = int32_t(storedCount);

        for (int i = 0; i < regionCount[d]; ++i) {
            if (!execBound(query, selectValue, {regionRowName(d, i)}))
                readable = false;
            ROIInterface *shape = nullptr;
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
            list.append(shape);
        }
        regions.append(list);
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
        const int shapes = d < regions.size() ? regions[d].size() : 0;
        if (outOfRange(regionCount[d], kRegionsPerPosition) || shapes < regionCount[d]) {
            qWarning() << "region set of" << table << "position" << d << "has count"
                       << regionCount[d] << "but" << shapes << "shapes; not saved";
            return false;
        }
    }

    QSqlDatabase db = QSqlDatabase::database(kDetectParamConnection);
    if (!db.isOpen() || !db.transaction()) {
        qWarning() << "region table" << table << "cannot be saved: no transaction"
                   << db.lastError().text();
        return false;
    }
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
            if (query.numRowsAffected() == 0
                && !execBound(query, insert, {detectRowName(d), detectValue}))
                return false;

            for (int i = 0; i < regionCount[d]; ++i) {
                const QString value = QString("%1 %2 %3 %4 %5 %6 ")
                                          .arg(para1[d][i])
                                          .arg(para2[d][i])
                                          .arg(para3[d][i])
                                          .arg(func[d][i])
                                          .arg(shapeType[d][i])
                                          .arg(output[i])
                                      + regions[d][i]->toText();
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

    if (!write()) {
        query.finish();
        db.rollback();
        qWarning() << "region table" << table << "not saved; rolled back";
        return false;
    }
    query.finish();
    if (!db.commit()) {
        qWarning() << "region table" << table << "commit failed:" << db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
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

    for (RegionList &list : regions)
        clearRegionList(list);
    for (int j = 0; j < other.regions.size(); ++j) {
        RegionList copy;
        for (const ROIInterface *shape : other.regions[j]) {
            QJsonObject json;
            shape->toJson(json);
            ROIInterface *twin = createROI(shape->shapeType());
            twin->fromJson(json);
            twin->normalise();
            copy.append(twin);
        }
        if (j < regions.size())
            regions[j] = copy;
        else
            regions.append(copy);
    }
    // Lists beyond the other set's are already empty; drop them so that the
    // copy compares equal to its source.
    while (regions.size() > other.regions.size())
        regions.removeLast();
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
    if (regions.size() != other.regions.size())
        return false;
    for (int j = 0; j < regions.size(); ++j) {
        if (regions[j].size() != other.regions[j].size())
            return false;
        for (int k = 0; k < regions[j].size(); ++k) {
            if (!regions[j][k]->equals(*other.regions[j][k]))
                return false;
        }
    }
    return true;
}
