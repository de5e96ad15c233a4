#include "records/temperaturechartdata.h"

#include "foundation/globals.h"
#include "foundation/sqlhelper.h"
#include "records/historyreads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QReadLocker>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThreadPool>

#include <algorithm>
#include <climits>

QMutex gResultMutex;

namespace {
constexpr const char *kWho = "result database";
const char *const kReadToday = "select * from res_report where roundstart between datetime(?) and datetime (?)";
// A failed write is tried again after this pause even when no new row comes.
constexpr int kRetryMs = 2000;
} // namespace

TemperatureChartData *TemperatureChartData::instance()
{
    if (!gTemperatureChartData)
        gTemperatureChartData = new TemperatureChartData;
    return gTemperatureChartData;
}

TemperatureChartData::TemperatureChartData(Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_writer(std::make_unique<ResultWriter>())
{
    query.from = now();
    query.to = query.from;
    connect(&periodicTimer, &QTimer::timeout, this, [this] { periodicFlag = true; });
    m_retryTimer.setSingleShot(true);
    connect(&m_retryTimer, &QTimer::timeout, this, [this] { flushQueue(); });
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] { flushQueue(); });
    // Rows still waiting for the idle loop go out before the program ends.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] { flushQueue(); });
}

TemperatureChartData::~TemperatureChartData()
{
    // The first read works on this object's maps: it must end first.
    waitForFirstRead();
    flushQueue();
    if (gTemperatureChartData == this)
        gTemperatureChartData = nullptr;
}

QDateTime TemperatureChartData::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void TemperatureChartData::openDatabases()
{
    if (m_firstReadStarted)
        return;
    // A fresh install has no file yet: the tables are made now, so the first
    // day's rows have a table to go into.
    createResultTables();
    const QDate today = now().date();
    query.from = QDateTime(today, QTime(0, 0, 0, 0));
    query.to = QDateTime(today, QTime(23, 59, 59, 999));
    m_firstReadStarted = true;
    QThreadPool::globalInstance()->start([this] {
        readToday();
        m_writesAllowed.store(true, std::memory_order_release);
        // Rows that waited for the read go out now, not with the next run.
        QMetaObject::invokeMethod(this, [this] { flushQueue(); }, Qt::QueuedConnection);
        std::lock_guard<std::mutex> lock(m_firstReadMutex);
        m_firstReadFinished = true;
        m_firstReadEnded.notify_all();
    });
}

bool TemperatureChartData::waitForFirstRead(int timeoutMs)
{
    if (!m_firstReadStarted)
        return true;
    std::unique_lock<std::mutex> lock(m_firstReadMutex);
    const auto ended = [this] { return m_firstReadFinished; };
    if (timeoutMs < 0) {
        m_firstReadEnded.wait(lock, ended);
        return true;
    }
    return m_firstReadEnded.wait_for(lock, std::chrono::milliseconds(timeoutMs), ended);
}

bool TemperatureChartData::readToday()
{
    const QDate today = now().date();
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    const QString from = QDateTime(today, QTime(0, 0, 0)).toString(format);
    const QString to = QDateTime(today, QTime(23, 59, 59)).toString(format);
    const QString name = threadConnectionName(QString::fromLatin1(ResultFiles::kReaderConnection));
    bool opened = false;
    {
        // The file stays where it is while it is open here.
        QReadLocker fileLock(&resultFileLock());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QString::fromLatin1(ResultFiles::kResultFile));
        opened = db.open();
        if (!opened) {
            qCritical().noquote() << "result database: cannot open" << ResultFiles::kResultFile
                                  << "for the first read; rows are written all the same --" << db.lastError().text();
        } else {
            QSqlQuery rows(db);
            if (SqlHelper::exec(rows, QString::fromLatin1(kReadToday), {from, to}, kWho)) {
                while (rows.next()) {
                    const QDateTime roundstart = QDateTime::fromString(rows.value(1).toString(), format);
                    const QDateTime detectstart = QDateTime::fromString(rows.value(2).toString(), format);
                    const QList<QList<int32_t>> detail = roiDetailFromJson(rows.value(5).toByteArray());
                    const QList<int32_t> result = roiResultFromJson(rows.value(6).toByteArray());
                    QMutexLocker lock(&gResultMutex);
                    addRowLocked(rows.value(3).toInt(), rows.value(4).toInt(), detectstart, roundstart, detail,
                                 result, true);
                }
            }
            rows.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    qInfo() << "finish read";
    // Without the file the dialogs would show an empty day as if it were
    // complete: they stay closed, while rows are still written.
    if (opened)
        m_firstReadDone.store(true, std::memory_order_release);
    return opened;
}

void TemperatureChartData::addRowLocked(int camera, int detect, const QDateTime &detectstart,
                                        const QDateTime &roundstart, const QList<QList<int32_t>> &detail,
                                        const QList<int32_t> &result, bool fromFile)
{
    const double seconds = static_cast<double>(detectstart.toSecsSinceEpoch());
    const QString round = roundstart.toString(QString::fromLatin1(ResultFiles::kTimeFormat));
    if (fromFile) {
        for (int i = 0; i < detail.size(); ++i) {
            const QList<int32_t> &entry = detail.at(i);
            if (entry.size() >= 2 && entry.at(0) == 9)
                liveSeries[seriesKey(camera, detect, i)].append({seconds, static_cast<double>(entry.at(1))});
        }
        for (int j = 0; j < result.size(); ++j)
            liveResults[resultKey(round, camera, detect, j)] = {result.at(j), detectstart, roundstart};
        return;
    }
    const int n = std::min(detail.size(), result.size());
    for (int i = 0; i < n; ++i) {
        const QList<int32_t> &entry = detail.at(i);
        if (entry.size() >= 2 && entry.at(0) == 9) {
            const SeriesPoint point{seconds, static_cast<double>(entry.at(1))};
            const QString key = seriesKey(camera, detect, i);
            liveSeries[key].append(point);
            pendingPoints[key].append(point);
        }
        const QString key = resultKey(round, camera, detect, i);
        if (!liveResults.contains(key))
            liveResults.insert(key, {result.at(i), detectstart, roundstart});
    }
}

void TemperatureChartData::setRegularInterval(int minutes)
{
    periodicMinutes = minutes;
    if (minutes <= 0) {
        // Every row is a periodic sample; a 0 ms timer would only spin the
        // GUI thread to say so.
        periodicTimer.stop();
        periodicFlag = true;
        return;
    }
    periodicTimer.start(static_cast<int>(std::min<qint64>(qint64(minutes) * 60000, INT_MAX)));
}

void TemperatureChartData::setCurrentRecord(const ResultRecord &record)
{
    currentRecord = record;
}

void TemperatureChartData::appendLiveSeries()
{
    QMutexLocker lock(&gResultMutex);
    addRowLocked(currentRecord.cameraIndex, currentRecord.detectIndex, currentRecord.detectstart,
                 currentRecord.roundstart, currentRecord.roi_detail, currentRecord.roi_result, false);
}

void TemperatureChartData::insertResult()
{
    ++m_insertCalls;
    // A run that evaluated no region has nothing to store.
    if (currentRecord.roi_detail.isEmpty() && currentRecord.roi_result.isEmpty())
        return;
    m_writer->enqueue(resultRowFrom(currentRecord, periodicFlag));
    currentRecord.description = periodicFlag ? QStringLiteral("\"%1\"").arg(QLatin1String(ResultFiles::kRegularDescription))
                                             : QStringLiteral("''");
    // The sample is taken by this row; a failed write keeps the row with its
    // mark, so the next row is an ordinary one.
    if (writesAllowed() && periodicMinutes > 0)
        periodicFlag = false;
    // The write waits until the event loop is idle again: the runs of every
    // camera and the interlock outputs of the cycle come first, and the rows
    // of one detection run go out in one transaction.
    if (!m_flushTimer.isActive())
        m_flushTimer.start(0);
}

bool TemperatureChartData::flushQueue()
{
    if (!writesAllowed())
        return m_writer->queued() == 0;
    m_flushTimer.stop();
    if (m_writer->flush()) {
        m_retryTimer.stop();
        return true;
    }
    scheduleRetry();
    return false;
}

void TemperatureChartData::scheduleRetry()
{
    if (m_writer->queued() > 0 && !m_retryTimer.isActive())
        m_retryTimer.start(kRetryMs);
}

int TemperatureChartData::queuedStatements() const
{
    return m_writer->queued();
}

bool TemperatureChartData::releaseFile(int timeoutMs)
{
    if (!waitForFirstRead(timeoutMs))
        return false;
    // Rows of the ending day still waiting for the idle loop belong in its file.
    flushQueue();
    m_writer->closeConnection();
    return true;
}

void TemperatureChartData::clearLiveResults()
{
    QMutexLocker lock(&gResultMutex);
    liveResults.clear();
}

void TemperatureChartData::clearLiveSeries()
{
    QMutexLocker lock(&gResultMutex);
    liveSeries.clear();
}

void TemperatureChartData::clearPendingPoints()
{
    QMutexLocker lock(&gResultMutex);
    pendingPoints.clear();
}

SeriesMap TemperatureChartData::liveSeriesCopy() const
{
    QMutexLocker lock(&gResultMutex);
    return liveSeries;
}

SeriesMap TemperatureChartData::pendingPointsCopy() const
{
    QMutexLocker lock(&gResultMutex);
    return pendingPoints;
}

ResultMap TemperatureChartData::liveResultsCopy() const
{
    QMutexLocker lock(&gResultMutex);
    return liveResults;
}

HistoryReads &TemperatureChartData::history()
{
    if (!m_history)
        m_history = new HistoryReads(this, [this] { return now(); }, this);
    return *m_history;
}

void TemperatureChartData::startRead()
{
    history().startRead();
}

void TemperatureChartData::setDayAxis()
{
    history().setDayAxis();
}

void TemperatureChartData::computeHistogram()
{
    history().computeHistogram();
}

QList<QList<int>> TemperatureChartData::histogramCounts() const
{
    return m_history ? m_history->histogramCounts() : QList<QList<int>>{{}, {}};
}

SeriesMap TemperatureChartData::temperatureSeries() const
{
    return m_history ? m_history->temperatureSeries() : liveSeriesCopy();
}

SeriesMap TemperatureChartData::takePendingPoints()
{
    QMutexLocker lock(&gResultMutex);
    SeriesMap taken;
    taken.swap(pendingPoints);
    return taken;
}
