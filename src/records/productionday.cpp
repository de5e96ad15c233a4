#include "records/productionday.h"

#include "foundation/dialogseam.h"
#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"
#include "platform/syscmd/syscmd.h"
#include "records/dayfilecheck.h"
#include "records/dayfiles.h"
#include "records/resultdatabase.h"
#include "records/temperaturechartdata.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWriteLocker>

#include <algorithm>

StatisticsData *gStatisticsData = nullptr;

namespace {

constexpr const char *kWho = "hourly counter store";
constexpr int kTextStoreBroken = 544;
const char *const kSelectRow = "select value1 ,value2 from resstatistics where name=?";
const char *const kUpdateRow = "update resstatistics set value1 = ?,value2 = ? where name =?";
const char *const kInsertRow = "insert into resstatistics(name, value1, value2) values(?, ?, ?)";

QString rowName(int camera, int detection)
{
    return QStringLiteral("C%1_D%2").arg(camera).arg(detection);
}

void readCounts(const QString &text, int32_t (&hours)[24])
{
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    for (int h = 0; h < 24; ++h) {
        qint64 value = 0;
        stream >> value;
        if (stream.status() != QTextStream::Ok)
            break;
        hours[h] = static_cast<int32_t>(value);
    }
}

QString countsText(const int32_t (&hours)[24])
{
    QString text;
    for (int32_t v : hours)
        text += QStringLiteral("%1 ").arg(v);
    return text;
}

QSqlDatabase storeConnection()
{
    return SqlHelper::sqliteConnection({ProductionDayFiles::kConnection, QString::fromLatin1(ResultFiles::kResultFile)});
}

// Saves of the ended day's counts before its file moves, each waiting up
// to the busy timeout for another writer.
constexpr int kDayEndSaveTries = 10;

} // namespace

StatisticsData::StatisticsData(const Options &options) : m_options(options)
{
    m_options.cameraCount = std::max(0, std::min(m_options.cameraCount, ProductionDayFiles::kAll));
    m_options.detectCount = std::max(0, std::min(m_options.detectCount, ProductionDayFiles::kAll));
    m_retryTimer = std::make_unique<QTimer>();
    m_retryTimer->setSingleShot(true);
    QObject::connect(m_retryTimer.get(), &QTimer::timeout, [this] { saveCounts(); });
    // A file SQLite cannot read would take no count all day: it goes aside.
    DayFileCheck::recoverUnreadable(QString::fromLatin1(ResultFiles::kResultFile), now());
    // Both tables and every counter row exist before anything reads them, in
    // a new file as in one from an older installation.
    createResultTables();
    if (!openConnection()) {
        DialogSeam::warn(uiText(kTextStoreBroken));
        SysCmd::run(QStringLiteral("reboot"));
    }
    loadCounts();
    closeConnection();
    loadDayStart();
}

StatisticsData::~StatisticsData()
{
    if (m_countsPending)
        saveCounts();
    if (gStatisticsData == this)
        gStatisticsData = nullptr;
    SqlHelper::removeConnection(ProductionDayFiles::kConnection);
}

QDateTime StatisticsData::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

TemperatureChartData *StatisticsData::results() const
{
    return m_options.results ? m_options.results : TemperatureChartData::instance();
}

bool StatisticsData::openConnection()
{
    if (storeConnection().isOpen())
        return true;
    QString error;
    QSqlDatabase db = SqlHelper::openSqlite(
        {ProductionDayFiles::kConnection, QString::fromLatin1(ResultFiles::kResultFile),
         QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(m_options.busyTimeoutMs, 0))},
        &error);
    if (!db.isOpen()) {
        qCritical().noquote() << "hourly counter store: cannot open" << ResultFiles::kResultFile << "--" << error;
        return false;
    }
    // With write-ahead logging a commit survives a crash of the program
    // without an fsync per counted detection on the GUI thread.
    SqlHelper::exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"), {}, kWho);
    return true;
}

void StatisticsData::closeConnection()
{
    if (QSqlDatabase::contains(ProductionDayFiles::kConnection))
        QSqlDatabase::database(ProductionDayFiles::kConnection, false).close();
}

CountRow *StatisticsData::rowFor(int camera, int detection)
{
    if (camera < 0 || camera > ProductionDayFiles::kAll || detection < 0 || detection > ProductionDayFiles::kAll)
        return nullptr;
    return &m_rows[camera][detection];
}

const CountRow &StatisticsData::row(int camera, int detection) const
{
    static const CountRow none;
    if (camera < 0 || camera > ProductionDayFiles::kAll || detection < 0 || detection > ProductionDayFiles::kAll)
        return none;
    return m_rows[camera][detection];
}

bool StatisticsData::loadCounts()
{
    QSqlDatabase db = storeConnection();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    bool all = true;
    auto readRow = [&](int camera, int detection) {
        if (!SqlHelper::exec(query, QString::fromLatin1(kSelectRow), {rowName(camera, detection)}, kWho)
            || !query.next()) {
            all = false;
            return;
        }
        CountRow &row = m_rows[camera][detection];
        readCounts(query.value(0).toString(), row.value1);
        readCounts(query.value(1).toString(), row.value2);
    };
    for (int c = 0; c < m_options.cameraCount; ++c) {
        for (int d = 0; d < m_options.detectCount; ++d)
            readRow(c, d);
        readRow(c, ProductionDayFiles::kAll);
    }
    for (int d = 0; d < m_options.detectCount; ++d)
        readRow(ProductionDayFiles::kAll, d);
    readRow(ProductionDayFiles::kAll, ProductionDayFiles::kAll);
    return all;
}

bool StatisticsData::saveCounts()
{
    const bool saved = writeCounts();
    m_countsPending = !saved;
    if (saved)
        m_retryTimer->stop();
    else if (!m_retryTimer->isActive())
        m_retryTimer->start(std::max(m_options.retryMs, 0));
    return saved;
}

bool StatisticsData::writeCounts()
{
    if (!openConnection())
        return false;
    QSqlDatabase db = storeConnection();
    auto saveRow = [&](QSqlQuery &query, int camera, int detection) {
        const CountRow &row = m_rows[camera][detection];
        const QString name = rowName(camera, detection);
        const QString ok = countsText(row.value1);
        const QString ng = countsText(row.value2);
        if (!SqlHelper::exec(query, QString::fromLatin1(kUpdateRow), {ok, ng, name}, kWho))
            return false;
        // A row that is not there yet is added, so no count is lost.
        return query.numRowsAffected() > 0
               || SqlHelper::exec(query, QString::fromLatin1(kInsertRow), {name, ok, ng}, kWho);
    };
    // One transaction: one write to the disk per counted detection, and the
    // rows of one count are never half saved.
    return SqlHelper::runInTransaction(
        db,
        [&] {
            QSqlQuery query(db);
            for (int c = 0; c < m_options.cameraCount; ++c) {
                for (int d = 0; d < m_options.detectCount; ++d)
                    if (!saveRow(query, c, d))
                        return false;
                if (!saveRow(query, c, ProductionDayFiles::kAll))
                    return false;
            }
            for (int d = 0; d < m_options.detectCount; ++d)
                if (!saveRow(query, ProductionDayFiles::kAll, d))
                    return false;
            return saveRow(query, ProductionDayFiles::kAll, ProductionDayFiles::kAll);
        },
        kWho);
}

bool StatisticsData::writeDayStart(uint32_t value)
{
    // Written whole or not at all: a cut-off file would read as the epoch.
    QSaveFile file(QString::fromLatin1(ProductionDayFiles::kDayStartFile));
    const QByteArray text = QByteArray::number(value);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        qCritical().noquote() << "hourly counter store: cannot write" << ProductionDayFiles::kDayStartFile;
        return false;
    }
    return true;
}

void StatisticsData::loadDayStart()
{
    bool known = false;
    QFile file(QString::fromLatin1(ProductionDayFiles::kDayStartFile));
    if (file.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const qulonglong value = file.readAll().trimmed().toULongLong(&ok);
        known = ok && value > 0 && value <= 0xFFFFFFFFull;
        if (known)
            dayStart = static_cast<uint32_t>(value);
        else
            qWarning().noquote() << "hourly counter store:" << ProductionDayFiles::kDayStartFile
                                 << "holds no day start; the day is taken from the clock";
    }
    // Without a readable day start the file is taken as the current
    // production day's: a day start of 0 would archive it under 1970.
    if (!known) {
        QDateTime start = now();
        if (start.time().hour() < 8)
            start = start.addDays(-1);
        start.setTime(QTime(8, 0, 0, 0));
        dayStart = static_cast<uint32_t>(start.toSecsSinceEpoch());
        writeDayStart(dayStart);
    }
    dayName = QDateTime::fromSecsSinceEpoch(dayStart).date().toString(QString::fromLatin1(ProductionDayFiles::kDateFormat));
}

bool StatisticsData::checkDayChange()
{
    const QDate dayDate = QDateTime::fromSecsSinceEpoch(dayStart).date();
    const QDateTime current = now();
    if (dayDate == current.date())
        return false;
    const uint32_t newDayStart = static_cast<uint32_t>(QDateTime(current.date(), QTime(8, 0, 0, 0)).toSecsSinceEpoch());
    // The day start moves on only with its file: a failed move is tried
    // again at the next check, and the archive keeps the ended day's date.
    // It moves before a reader may look again, so a reader never sees the
    // new file as the ended day's.
    if (!moveDay(dayDate.toString(QString::fromLatin1(ProductionDayFiles::kDateFormat)), [this, newDayStart] {
            dayStart = newDayStart;
            writeDayStart(dayStart);
        }))
        return false;
    dayName = current.date().toString(QString::fromLatin1(ProductionDayFiles::kDateFormat));
    if (m_options.dayChangePauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_options.dayChangePauseMs));
    return true;
}

bool StatisticsData::archiveDay(const QString &date)
{
    return moveDay(date, std::function<void()>());
}

bool StatisticsData::moveDay(const QString &date, const std::function<void()> &beforeReaders)
{
    const QString file = QString::fromLatin1(ResultFiles::kResultFile);
    // Counts a busy file refused belong to the day that ends: they go into
    // its file before it is archived. A file that stays busy does not keep
    // the move back (a broken one must still go aside); then they are lost.
    for (int tries = 0; m_countsPending && tries < kDayEndSaveTries; ++tries)
        saveCounts();
    if (m_countsPending)
        qCritical().noquote() << "hourly counter store: the last counts of" << date << "could not be saved";
    closeConnection();
    TemperatureChartData *data = results();
    if (!data->releaseFile(m_options.releaseTimeoutMs)) {
        ++m_failedMoves;
        qCritical().noquote() << "fail rename: the first read of" << file << "still runs; tried again later";
        return false;
    }
    // No reader may have the file open while it moves, nor look before the
    // new file has its tables and the day start is the new day's.
    QReadWriteLock &lock = resultFileLock();
    if (!lock.tryLockForWrite(std::max(m_options.releaseTimeoutMs, 0))) {
        ++m_failedMoves;
        qCritical().noquote() << "fail rename: a reader holds" << file << "; tried again later";
        return false;
    }
    bool moved = false;
    QString target;
    if (!QFileInfo::exists(file)) {
        moved = true; // nothing to move: the new day starts with a new file
    } else if (DayFileCheck::recoverUnreadable(file, now())) {
        moved = true; // set aside: no archive to keep, the new day starts anew
    } else {
        const QString folder = QDir(QString::fromLatin1(ResultFiles::kArchiveFolder)).absolutePath();
        QDir().mkpath(folder);
        target = freeArchiveName(folder, date);
        qInfo().noquote() << target;
        // The archive is one plain file; a log left beside it would be lost.
        moved = closeWriteAheadLog(file) && QFile::rename(file, target);
        if (moved) {
            m_lastArchivedFile = target;
            qInfo().noquote() << QStringLiteral("rename %1.db success").arg(QFileInfo(target).completeBaseName());
        } else {
            qCritical().noquote() << "fail rename:" << file << "to" << target << "; tried again later";
        }
    }
    if (moved) {
        createResultTables();
        if (!target.isEmpty())
            carryLaterRows(target, QDate::fromString(date, QString::fromLatin1(ProductionDayFiles::kDateFormat)),
                           now().date());
        if (beforeReaders)
            beforeReaders();
    }
    lock.unlock();
    if (!moved) {
        ++m_failedMoves;
        return false;
    }
    m_failedMoves = 0;
    // The new day counts from zero; the ended day's counts are in its archive.
    for (auto &cameraRows : m_rows)
        for (CountRow &row : cameraRows)
            row = CountRow();
    m_countsPending = false;
    m_retryTimer->stop();
    // Rows of the new day stored while the move was put off stay live.
    data->keepLiveDay(now().date());
    if (m_options.movePauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_options.movePauseMs));
    return true;
}

bool StatisticsData::addResult(int hour, bool ok, int camera, int detection)
{
    checkDayChange();
    CountRow *row = rowFor(camera, detection);
    if (!row || hour < 0 || hour > 23) {
        qWarning("hourly counter store: no row for hour %d camera %d position %d", hour, camera, detection);
        return false;
    }
    (ok ? row->value1 : row->value2)[hour] += 1;
    // While the file refuses, the counts gather in memory and go out with
    // the retry, not with every detection of the cycle.
    if (m_countsPending && m_retryTimer->isActive())
        return true;
    saveCounts();
    return true;
}
