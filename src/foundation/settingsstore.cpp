#include "foundation/settingsstore.h"

#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"

#include <QDebug>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <cstring>

namespace {

// Stored-row positions that are not a value number of their own.
constexpr int kScratch = -1;     // reserved position: read into / written from SysParam::scratch
constexpr int kLanguage = -2;    // CurrentLanguage
constexpr int kMachineMode = -3; // loaded into machineMode, saved from machineModeNext

#define V(member) SYSPARAM_INDEX(member)

struct Row
{
    const char *name;
    QVector<int> positions; // empty: the password text row
};

QVector<int> run(int first, int count)
{
    QVector<int> out;
    for (int i = 0; i < count; ++i)
        out.append(first + i);
    return out;
}

QVector<int> joined(std::initializer_list<QVector<int>> parts)
{
    QVector<int> out;
    for (const QVector<int> &part : parts)
        out += part;
    return out;
}

// The rows of table sysparam in the order the saver writes them.
const QVector<Row> &rows()
{
    static const QVector<Row> table = {
        {"trigInDelay", run(V(trigInDelay), 8)},
        {"exposeTime", run(V(exposeTime), 4)},
        {"sharp", run(V(sharp), 4)},
        {"contrast", run(V(contrast), 4)},
        {"adjustPlus", run(V(adjustPlus), 4)},
        {"numFailDetect",
         {kMachineMode, V(sideMode), V(autoExposure), V(autoShading), kScratch, V(enableBlackArea),
          V(enableWhiteArea), V(enableSimilarity)}},
        {"numAllDetect", run(V(gamma), 8)},
        {"isPswUsed", {V(passwordEnabled)}},
        {"password", {}},
        {"system1",
         {V(semiAuto), V(productCheck), V(syncCavityToProduct), V(motionCorrection), V(noClampWhenStopped),
          V(preCutTime), V(reDetectCount), V(okImageKeep), kScratch}},
        {"system2",
         {V(cutEjectorOnClamp), V(maxTemplateCount), V(minSpot), V(ngImageKeep), V(ejectorPulse), V(clampPulse),
          V(productNgEjectorPulse), V(timedClampCut), V(productNoEjector), V(noDetectPassword),
          V(addTemplatePassword), kScratch, kLanguage, V(spareOutputUse), V(maxOffset), V(screenOffTime),
          V(grabSpeed), V(inputTimeout)}},
        {"system3",
         {V(spareInputUse), V(doorClearsAlarm), V(diffMultiple), V(enableDefect), V(enableSpot), V(enableIgnore),
          V(enablePosition), V(showAllParams), V(autoLogoutTime), V(reserved171), V(doorTriggersDetect)}},
        {"system4", {V(templateAutoUpdate), V(filterSize), V(alarmArea)}},
        {"system5",
         {V(exposeTime) + 4, V(exposeTime) + 5, V(adjustPlus) + 4, V(adjustPlus) + 5, V(sharp) + 4, V(sharp) + 5,
          V(contrast) + 4, V(contrast) + 5, V(okNgPulse), V(rotationCorrection), V(productAlarmCutsEjector),
          V(externalTrigger), V(cavityAlarmCutsClamp)}},
        {"system6",
         {V(exposeTime) + 6, V(exposeTime) + 7, V(adjustPlus) + 6, V(adjustPlus) + 7, V(sharp) + 6, V(sharp) + 7,
          V(contrast) + 6, V(contrast) + 7, V(inputFilter), V(statisticsEnabled), V(reserved178),
          V(stopDetectPassword)}},
        {"system7",
         {V(ioComPort), kScratch, V(grayChannel), V(showManualCapture), V(outputInitial), V(outputInitial) + 1,
          V(outputInitial) + 2, V(noLensOptimization), V(outputInitial) + 3, V(showFactoryParams), V(templateIsNg),
          V(reserved234), V(liveRoiDisplay), kScratch, V(outputInitial) + 4, V(ngPulseTime), kScratch, kScratch,
          kScratch, V(enableWhiteCount)}},
        {"system8",
         joined({{V(ioRowCount)}, run(V(ioRowInput), 8), run(V(ioRowCutMode), 8),
                 {V(timedEjectorCut), V(logEnabled), V(matchBrightness)}})},
        {"system9",
         joined({run(V(ioCheckRow), 8), {kScratch, V(temperatureAlarm)}, run(V(distance), 8),
                 {kScratch, V(temperatureChartEnabled)}})},
        {"system10", joined({run(V(inputNameChoice), 8), run(V(outputNameChoice), 8), run(V(tempRange), 4)})},
        {"system11", joined({run(V(reserved314), 8), run(V(reserved314) + 16, 8), run(V(tempRange) + 4, 4)})},
        {"system12",
         joined({{V(angleCorrection)}, run(V(productSignalPulse), 2), run(V(reserved349), 6),
                 {V(separateDetectSignals), V(tempAlarmNoStop), V(regularTime)}, run(V(colorCamera), 8)})},
        {"mirror", joined({run(V(mirrorH), 8), run(V(mirrorV), 8)})},
    };
    return table;
}

// The loader reads the rows in this order; the last reserved position read
// is the one SysParam::scratch keeps.
const char *const kLoadOrder[] = {
    "trigInDelay", "exposeTime", "adjustPlus", "numFailDetect", "numAllDetect", "isPswUsed", "password",
    "system1",     "system2",    "system3",    "system4",       "sharp",        "contrast",  "system5",
    "system6",     "system7",    "system8",    "system9",       "system10",     "system11",  "system12",
    "mirror"};

// Rows the loader creates when they are missing, so that the next save
// updates them; the others come back with the next save.
bool createdWhenMissing(const QString &name)
{
    static const QStringList created = {"system7", "system8", "system9", "system10", "system11", "system12", "mirror"};
    return created.contains(name);
}

const Row *findRow(const char *name)
{
    for (const Row &row : rows()) {
        if (std::strcmp(row.name, name) == 0)
            return &row;
    }
    return nullptr;
}

QSqlDatabase openConnection(const char *name)
{
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(name), false);
    if (!db.isOpen())
        qCritical().noquote() << "settings store: connection" << name << "is not open";
    return db;
}

// Blank-separated decimal integers; a number that is missing or unreadable
// reads as 0, as does one that does not fit 32 bits.
QVector<int32_t> parseNumbers(const QString &text, int count)
{
    QVector<int32_t> out(count, 0);
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int i = 0; i < count && i < tokens.size(); ++i) {
        bool ok = false;
        const int value = tokens.at(i).trimmed().toInt(&ok);
        out[i] = ok ? value : 0;
    }
    return out;
}

constexpr const char *kWho = "settings store";

// Selects the value of row name; false when no row comes back.
bool selectRow(QSqlDatabase &db, const QString &name, QString *value)
{
    QSqlQuery query(db);
    if (!SqlHelper::exec(query, QStringLiteral("select value from sysparam where name=?"), {name}, kWho))
        return false;
    if (!query.next())
        return false;
    *value = query.value(0).toString();
    return true;
}

bool insertRow(QSqlDatabase &db, const QString &name, const QString &value)
{
    return SqlHelper::exec(db, QStringLiteral("insert into sysparam values(?, ?)"), {name, value}, kWho);
}

// Updates row name; a row that is missing is inserted, so that a save that
// reports success has really stored the value.
bool writeRow(QSqlDatabase &db, const QString &name, const QString &value)
{
    QSqlQuery query(db);
    if (!SqlHelper::exec(query, QStringLiteral("update sysparam set value=? where name=?"), {value, name}, kWho))
        return false;
    if (query.numRowsAffected() > 0)
        return true;
    return insertRow(db, name, value);
}

void loadGroupIndex(SysParam &record)
{
    record.paramGroupIndex = 0;
    QFile file(QLatin1String(SettingsStore::kGroupIndexFile));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        qlonglong index = 0;
        in >> index;
        if (in.status() != QTextStream::Ok)
            index = 0;
        if (index < 0 || index > SettingsStore::kMaxParamGroupIndex) {
            qWarning().noquote() << QStringLiteral("settings store: %1 holds group index %2 outside 0..%3, using 0")
                                        .arg(QLatin1String(SettingsStore::kGroupIndexFile))
                                        .arg(index)
                                        .arg(SettingsStore::kMaxParamGroupIndex);
            index = 0;
        }
        record.paramGroupIndex = static_cast<int32_t>(index);
        return;
    }
    QFile created(QLatin1String(SettingsStore::kGroupIndexFile));
    if (!created.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning().noquote() << "settings store: cannot create" << SettingsStore::kGroupIndexFile << ":"
                             << created.errorString();
        return;
    }
    created.write(QByteArray::number(record.paramGroupIndex));
}

// Reads the rows into the record; returns the rows that are missing and
// that the loader creates once the record is complete.
QVector<const Row *> loadRows(QSqlDatabase &db, SysParam &record)
{
    QVector<const Row *> toCreate;
    for (const char *name : kLoadOrder) {
        const Row *row = findRow(name);
        const QString rowName = QLatin1String(name);
        QString text;
        if (!selectRow(db, rowName, &text)) {
            if (createdWhenMissing(rowName))
                toCreate.append(row);
            continue;
        }
        if (row->positions.isEmpty()) {
            // Latin-1 both ways, so a password with accents reads back as saved.
            if (!record.setPasswordBytes(text.toLatin1()))
                qWarning() << "settings store: stored password is 100 characters or longer, not taken";
            continue;
        }
        const QVector<int32_t> numbers = parseNumbers(text, row->positions.size());
        for (int i = 0; i < row->positions.size(); ++i) {
            const int position = row->positions.at(i);
            if (position == kScratch)
                record.scratch = numbers.at(i);
            else if (position == kLanguage)
                CurrentLanguage = numbers.at(i);
            else if (position == kMachineMode)
                record.machineMode = numbers.at(i);
            else
                record.value(position) = numbers.at(i);
        }
    }
    return toCreate;
}

void clampOutside(int32_t &value, int32_t low, int32_t high, int32_t fallback)
{
    if (value < low || value > high)
        value = fallback;
}

void applyRangeChecks(SysParam &p)
{
    for (int c = 0; c < SysParam::kCameras; ++c) {
        clampOutside(p.exposeTime[c], 0, 10000, 30);
        clampOutside(p.adjustPlus[c], 0, 10000, 32);
        clampOutside(p.sharp[c], 0, 10000, 0);
        clampOutside(p.contrast[c], 0, 10000, 50);
        clampOutside(p.gamma[c], 0, 10000, 70);
        clampOutside(p.tempRange[c], 0, 2, 1);
    }
    clampOutside(p.ioRowCount, 2, 8, 2);
    p.machineMode = static_cast<int32_t>(machineModeOf(p.machineMode));
    p.machineModeNext = p.machineMode;
    clampOutside(p.preCutTime, 0, 10000, 0);
    clampOutside(p.reDetectCount, 0, 10000, 0);
    clampOutside(p.filterSize, 1, 100, 3);
    clampOutside(p.alarmArea, 1, 100000, 100);
    clampOutside(p.maxTemplateCount, 1, 100, 10);
    clampOutside(p.ngImageKeep, 0, 10000, 0);
    clampOutside(p.okImageKeep, 0, 10000, 0);
    clampOutside(p.ejectorPulse, 0, 10000, 0);
    clampOutside(p.clampPulse, 0, 10000, 0);
    if (p.motionCorrection != 0 && p.motionCorrection != -1)
        p.motionCorrection = -1;
    clampOutside(p.rotationCorrection, 0, 180, 0);
    clampOutside(p.autoLogoutTime, 0, 10000, 0);
    clampOutside(p.diffMultiple, 0, 4, 0);
    clampOutside(p.maxOffset, 1, 8000, 8000);
    if (p.screenOffTime != 0 && (p.screenOffTime < 30 || p.screenOffTime > 9999))
        p.screenOffTime = 600;
    clampOutside(p.grabSpeed, 0, 100, 12);
    clampOutside(p.inputTimeout, 0, 100000000, 60);
    if (CurrentLanguage < 0 || CurrentLanguage >= kLanguages)
        CurrentLanguage = 0;
    // The language read is the one in use; nothing is chosen yet.
    p.languageNext = 0;
    clampOutside(p.ioComPort, 0, 100, 0);
    clampOutside(p.minSpot, 1, 100, 3);
    clampOutside(p.scratch, 0, 100000000, 0);
}

void setSignalNames(const SysParam &p)
{
    QFile custom(QLatin1String(SettingsStore::kSignalNameFile));
    if (custom.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Custom names replace the defaults, but what they map to was never
        // settled: the lines are read and the lamps keep empty names.
        QTextStream in(&custom);
        for (int line = 0; line < 8 && !in.atEnd(); ++line)
            in.readLine();
        qInfo().noquote() << "settings store:" << SettingsStore::kSignalNameFile
                          << "present, IO signal names left empty";
        return;
    }
    static const int kInputs[3][5] = {{301, 302, 303, 304, 304}, {301, 302, 376, 377, 304}, {379, 380, 381, 382, 304}};
    static const int kOutputs[3][5] = {{305, 306, 307, 304, 304}, {305, 378, 307, 304, 304}, {378, 306, 307, 304, 304}};
    const int mode = static_cast<int>(machineModeOf(p.machineMode));
    for (int i = 0; i < 5; ++i) {
        gInputNames[i] = uiText(kInputs[mode][i]);
        gOutputNames[i] = uiText(kOutputs[mode][i]);
    }
}

bool fitsSerialSlot(const QByteArray &latin1)
{
    return latin1.size() < kCameraSerialBytes && !latin1.contains('\0');
}

// A serial that a slot of gCameraSerials can hold byte for byte: at most 99
// Latin-1 characters. Both the slot and the "SN.db" row take only such text,
// so what is saved reads back unchanged.
bool serialToSlotBytes(const QString &serial, QByteArray *latin1)
{
    for (const QChar ch : serial) {
        if (ch.unicode() > 0xff)
            return false;
    }
    *latin1 = serial.toLatin1();
    return fitsSerialSlot(*latin1);
}

void copySerialSlot(int slot, const QByteArray &latin1)
{
    std::memset(gCameraSerials[slot], 0, kCameraSerialBytes);
    std::memcpy(gCameraSerials[slot], latin1.constData(), static_cast<size_t>(latin1.size()));
}

QString rowTextOf(const SysParam &record, const Row &row)
{
    if (row.positions.isEmpty())
        return QString::fromLatin1(record.passwordBytes());
    QStringList numbers;
    numbers.reserve(row.positions.size());
    for (const int position : row.positions) {
        int32_t value;
        if (position == kScratch)
            value = record.scratch;
        else if (position == kLanguage)
            value = languageAtNextStart(record);
        else if (position == kMachineMode)
            value = record.machineModeNext;
        else
            value = record.value(position);
        numbers.append(QString::number(value));
    }
    return numbers.join(QLatin1Char(' '));
}

} // namespace

int languageAtNextStart(const SysParam &record)
{
    if (record.languageNext >= 1 && record.languageNext <= kLanguages)
        return record.languageNext - 1;
    return CurrentLanguage;
}

bool paramGroupIndexInRange(int index, int groupCount)
{
    return index >= 0 && index <= SettingsStore::kMaxParamGroupIndex && index < groupCount;
}

void deriveMachineModeValues(SysParam &p, MachineModeRules rules, int *firstSideActive)
{
    const bool atLoad = rules == MachineModeRules::Load;
    if (!isTwoSided(p.machineMode)) {
        if (atLoad)
            gDetectCount = 2;
        p.detectEnable[0] = p.productCheck;
        p.detectEnable[1] = 1;
        p.detectInput[0] = 0;
        p.detectInput[1] = p.semiAuto ? 2 : 0;
        if (!atLoad) {
            const int32_t idle = p.productNgEjectorPulse ? 0 : 1;
            p.outputInitial[5] = idle;
            p.outputInitial[6] = idle;
            p.outputInitial[7] = idle;
        }
        return;
    }

    if (atLoad)
        gDetectCount = 4;
    int side = p.sideMode;
    if (side < 0 || side > 3) {
        side = 0;
        if (atLoad)
            p.sideMode = 0;
        else
            side = 2; // the commit gives every other side the line of sides 2 and 3
    }
    const int32_t product = p.productCheck ? 1 : 0;
    const bool turntable = p.machineMode == MachineMode::Turntable;
    switch (side) {
    case 0:
        p.detectEnable[0] = product;
        p.detectEnable[1] = 1;
        p.detectEnable[2] = 0;
        p.detectEnable[3] = 0;
        if (firstSideActive)
            *firstSideActive = 1;
        p.detectInput[0] = 0;
        p.detectInput[1] = turntable ? (p.semiAuto ? 2 : 0) : 2;
        break;
    case 1:
        p.detectEnable[0] = 0;
        p.detectEnable[1] = 0;
        p.detectEnable[2] = product;
        p.detectEnable[3] = 1;
        if (firstSideActive)
            *firstSideActive = 0;
        p.detectInput[0] = turntable ? 3 : 0;
        p.detectInput[1] = turntable ? (p.semiAuto ? 2 : 3) : 3;
        break;
    default:
        p.detectEnable[0] = product;
        p.detectEnable[1] = 1;
        p.detectEnable[2] = product;
        p.detectEnable[3] = 1;
        p.detectInput[0] = turntable ? 255 : 0;
        p.detectInput[1] = turntable ? (p.semiAuto ? 2 : 255) : 255;
        break;
    }
}

bool loadCameraSerials(SysParam &record)
{
    record.cameraSerialCount = 0;
    QSqlDatabase db = openConnection(SettingsStore::kSerialConnection);
    if (!db.isOpen())
        return false;
    for (int slot = 0; slot < kCameraSerialSlots; ++slot) {
        const QString name = QStringLiteral("serialNB%1").arg(slot);
        QString text;
        if (!selectRow(db, name, &text)) {
            copySerialSlot(slot, QByteArrayLiteral("0"));
            insertRow(db, name, QStringLiteral("0"));
            continue;
        }
        const QByteArray latin1 = text.toLatin1();
        if (latin1.size() > 8 && fitsSerialSlot(latin1)) {
            copySerialSlot(slot, latin1);
            ++record.cameraSerialCount;
        }
    }
    return true;
}

QString cameraSerial(int slot)
{
    if (slot < 0 || slot >= kCameraSerialSlots)
        return QString();
    return QString::fromLatin1(gCameraSerials[slot], static_cast<int>(strnlen(gCameraSerials[slot], kCameraSerialBytes - 1)));
}

bool setCameraSerial(int slot, const QString &serial)
{
    if (slot < 0 || slot >= kCameraSerialSlots)
        return false;
    QByteArray latin1;
    if (!serialToSlotBytes(serial, &latin1))
        return false;
    copySerialSlot(slot, latin1);
    return true;
}

bool saveCameraSerial(int slot, const QString &serial)
{
    if (slot < 0 || slot >= kCameraSerialSlots) {
        qCritical() << "settings store: camera serial slot" << slot << "outside 0..7";
        return false;
    }
    QByteArray latin1;
    if (!serialToSlotBytes(serial, &latin1)) {
        qCritical() << "settings store: camera serial" << serial << "is not at most 99 Latin-1 characters";
        return false;
    }
    QSqlDatabase db = openConnection(SettingsStore::kSerialConnection);
    if (!db.isOpen())
        return false;
    return writeRow(db, QStringLiteral("serialNB%1").arg(slot), serial);
}

bool saveCameraSerials()
{
    QSqlDatabase db = openConnection(SettingsStore::kSerialConnection);
    if (!db.isOpen())
        return false;
    return SqlHelper::runInTransaction(db, [&db] {
        for (int slot = 0; slot < kCameraSerialSlots; ++slot) {
            if (!writeRow(db, QStringLiteral("serialNB%1").arg(slot), cameraSerial(slot)))
                return false;
        }
        return true;
    }, kWho);
}

bool loadSysParam(SysParam &record, int *firstSideActive)
{
    loadGroupIndex(record);
    QSqlDatabase db = openConnection(SettingsStore::kParamConnection);
    const bool paramsOpen = db.isOpen();
    QVector<const Row *> missingRows;
    if (paramsOpen)
        missingRows = loadRows(db, record);
    std::fill(record.outputInitial + 5, record.outputInitial + 10, record.outputInitial[4]);
    applyRangeChecks(record);
    if (!record.enableDefect && !record.enableSpot && !record.enableBlackArea && !record.enableWhiteArea
        && !record.enableSimilarity && !record.enableWhiteCount)
        record.enableDefect = 1;
    deriveMachineModeValues(record, MachineModeRules::Load, firstSideActive);
    // A created row holds the values this start runs with, not a fixed text:
    // otherwise the next start reads other idle levels and a regular time of
    // 0, and two starts in a row behave differently.
    for (const Row *row : missingRows)
        insertRow(db, QLatin1String(row->name), rowTextOf(record, *row));
    setSignalNames(record);
    const bool serialsOpen = loadCameraSerials(record);
    return paramsOpen && serialsOpen;
}

bool loadSysParam(SysParam *record, int *firstSideActive)
{
    if (!record)
        return false;
    return loadSysParam(*record, firstSideActive);
}

bool saveSysParam(const SysParam &record)
{
    QSqlDatabase db = openConnection(SettingsStore::kParamConnection);
    if (!db.isOpen())
        return false;
    return SqlHelper::runInTransaction(db, [&db, &record] {
        for (const Row &row : rows()) {
            if (!writeRow(db, QLatin1String(row.name), rowTextOf(record, row)))
                return false;
        }
        return true;
    }, kWho);
}

bool saveSysParam(const SysParam *record)
{
    if (!record)
        return false;
    return saveSysParam(*record);
}

bool saveParamGroupIndex(const SysParam &record)
{
    const int index = record.paramGroupIndex;
    if (index < 0 || index > SettingsStore::kMaxParamGroupIndex) {
        qCritical().noquote() << QStringLiteral("settings store: parameter group index %1 outside 0..%2, not saved")
                                     .arg(index)
                                     .arg(SettingsStore::kMaxParamGroupIndex);
        return false;
    }
    QFile file(QLatin1String(SettingsStore::kGroupIndexFile));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCritical().noquote() << "settings store: cannot write" << SettingsStore::kGroupIndexFile << ":"
                              << file.errorString();
        return false;
    }
    const QByteArray text = QByteArray::number(index) + '\n';
    if (file.write(text) != text.size() || !file.flush()) {
        qCritical().noquote() << "settings store: writing" << SettingsStore::kGroupIndexFile << "failed:"
                              << file.errorString();
        return false;
    }
    return true;
}

bool saveParamGroupIndex(const SysParam *record)
{
    if (!record)
        return false;
    return saveParamGroupIndex(*record);
}
