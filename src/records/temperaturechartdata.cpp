#include "records/temperaturechartdata.h"

#include "foundation/globals.h"
#include "foundation/sqlhelper.h"
#include "records/dayfilecheck.h"
#include "records/historyreads.h"

#include <QCoreApplication>
#include <QDebug>
#include <QReadLocker>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <memory>

QMutex gResultMutex;

namespace {
constexpr const char *kWho = "result database";
const char *const kReadToday = "select * from res_report where roundstart between datetime(?) and datetime (?)";
// A failed write is tried again after this pause even when no new row comes.
constexpr int kRetryMs = 2000;

// "T:<roundstart>_C:<camera>_D:<detect>_F:" (resultKey without the region).
QString resultKeyPrefix(const QString &roundstart, int camera, int detect)
{
    QString prefix;
    prefix.reserve(roundstart.size() + 16);
    prefix += QLatin1String("T:");
    prefix += roundstart;
    prefix += QLatin1String("_C:");
    prefix += QString::number(camera);
    prefix += QLatin1String("_D:");
    prefix += QString::number(detect);
    prefix += QLatin1String("_F:");
    return prefix;
}

// The rows of one cycle of the first read, put into the live maps together:
// sorted by key, the entries go in at the end of the map without a search.
struct FirstReadCycle
{
    QString roundstartText;
    QDateTime roundstart;
    struct Row
    {
        int camera;
        int detect;
        QList<int32_t> result;
    };
    QVector<Row> rows;
    QVector<QPair<QString, ResultEntry>> entries;
    QVector<QPair<QString, SeriesPoint>> points;

    void clear()
    {
        rows.clear();
        entries.clear();
        points.clear();
    }
};

// Frees a large value on a pool thread: a production day of live results
// takes the thread that frees it more than a second.
template <class T>
void releaseElsewhere(T &&value)
{
    auto holder = std::make_shared<T>(std::move(value));
    QThreadPool::globalInstance()->start([holder] { *holder = T(); });
}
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
    // A file SQLite cannot read would lose every row of the day: it goes
    // aside and a new one is made. At start-up every page is looked at once;
    // the later checks read the schema only.
    DayFileCheck::recoverUnreadable(QString::fromLatin1(ResultFiles::kResultFile), now(), true);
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
        // Rows that waited for the read go out now, not with the next run;
        // a live view opened meanwhile shows the whole day without a new run.
        QMetaObject::invokeMethod(
            this,
            [this] {
                flushQueue();
                emit liveResultsChanged();
            },
            Qt::QueuedConnection);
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
    FirstReadCycle cycle;
    // The last row of a key wins, as the rows come from the file.
    const auto flush = [this, &cycle] {
        std::stable_sort(cycle.entries.begin(), cycle.entries.end(),
                         [](const QPair<QString, ResultEntry> &a, const QPair<QString, ResultEntry> &b) {
                             return a.first < b.first;
                         });
        QMutexLocker lock(&gResultMutex);
        for (const auto &point : qAsConst(cycle.points))
            liveSeries[point.first].append(point.second);
        for (const auto &entry : qAsConst(cycle.entries))
            liveResults.insert(liveResults.constEnd(), entry.first, entry.second);
        for (const FirstReadCycle::Row &row : qAsConst(cycle.rows))
            liveCycles.addRow(cycle.roundstartText, cycle.roundstart, row.camera, row.detect, row.result,
                              CycleTable::LastRowWins);
        cycle.clear();
    };
    bool opened = false;
    {
        // The file stays where it is while it is open here.
        QReadLocker fileLock(&resultFileLock());
        QString error;
        QSqlDatabase db = SqlHelper::openSqlite(
            {name, QString::fromLatin1(ResultFiles::kResultFile), QString(), SqlHelper::IfOpen::Reopen}, &error);
        opened = db.isOpen();
        if (!opened) {
            qCritical().noquote() << "result database: cannot open" << ResultFiles::kResultFile
                                  << "for the first read; rows are written all the same --" << error;
        } else {
            QSqlQuery rows(db);
            rows.setForwardOnly(true);
            if (SqlHelper::exec(rows, QString::fromLatin1(kReadToday), {from, to}, kWho)) {
                while (rows.next()) {
                    const QString roundText = rows.value(1).toString();
                    if (roundText != cycle.roundstartText) {
                        flush();
                        cycle.roundstartText = roundText;
                        cycle.roundstart = parseResultTime(roundText);
                    }
                    const QDateTime detectstart = parseResultTime(rows.value(2).toString());
                    const int camera = rows.value(3).toInt();
                    const int detect = rows.value(4).toInt();
                    const QList<QList<int32_t>> detail = parseIntArrays(rows.value(5).toString());
                    const QList<int32_t> result = parseIntArray(rows.value(6).toString());
                    const double seconds = static_cast<double>(detectstart.toSecsSinceEpoch());
                    for (int i = 0; i < detail.size(); ++i) {
                        const QList<int32_t> &entry = detail.at(i);
                        if (entry.size() >= 2 && entry.at(0) == 9)
                            cycle.points.append(
                                {seriesKey(camera, detect, i), {seconds, static_cast<double>(entry.at(1))}});
                    }
                    const QString prefix = resultKeyPrefix(roundText, camera, detect);
                    for (int j = 0; j < result.size(); ++j)
                        cycle.entries.append(
                            {prefix + QString::number(j), ResultEntry{result.at(j), detectstart, cycle.roundstart}});
                    cycle.rows.append({camera, detect, result});
                }
                flush();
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

void TemperatureChartData::addLiveRunLocked(const ResultRecord &record)
{
    const double seconds = static_cast<double>(record.detectstart.toSecsSinceEpoch());
    const QString round = record.roundstart.toString(QString::fromLatin1(ResultFiles::kTimeFormat));
    const QString prefix = resultKeyPrefix(round, record.cameraIndex, record.detectIndex);
    const int n = std::min(record.roi_detail.size(), record.roi_result.size());
    for (int i = 0; i < n; ++i) {
        const QList<int32_t> &entry = record.roi_detail.at(i);
        if (entry.size() >= 2 && entry.at(0) == 9) {
            const SeriesPoint point{seconds, static_cast<double>(entry.at(1))};
            const QString key = seriesKey(record.cameraIndex, record.detectIndex, i);
            liveSeries[key].append(point);
            pendingPoints[key].append(point);
        }
        // A re-run in the same cycle keeps the first run's region results.
        const QString key = prefix + QString::number(i);
        if (!liveResults.contains(key))
            liveResults.insert(key, {record.roi_result.at(i), record.detectstart, record.roundstart});
    }
    liveCycles.addRow(round, record.roundstart, record.cameraIndex, record.detectIndex, record.roi_result.mid(0, n),
                      CycleTable::FirstRunWins);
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
    {
        QMutexLocker lock(&gResultMutex);
        addLiveRunLocked(currentRecord);
    }
    emit liveResultsChanged();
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
    ResultMap results;
    CycleTable cycles;
    {
        QMutexLocker lock(&gResultMutex);
        results.swap(liveResults);
        std::swap(cycles, liveCycles);
    }
    releaseElsewhere(std::move(results));
    releaseElsewhere(std::move(cycles));
    emit liveResultsChanged();
}

void TemperatureChartData::clearLiveSeries()
{
    SeriesMap series;
    {
        QMutexLocker lock(&gResultMutex);
        series.swap(liveSeries);
    }
    releaseElsewhere(std::move(series));
}

void TemperatureChartData::keepLiveDay(const QDate &day)
{
    const QDateTime start(day, QTime(0, 0));
    const QDateTime end(day.addDays(1), QTime(0, 0));
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    const QString firstKey = QStringLiteral("T:") + start.toString(format);
    const QString endKey = QStringLiteral("T:") + end.toString(format);
    const double firstSecond = static_cast<double>(start.toSecsSinceEpoch());
    const double endSecond = static_cast<double>(end.toSecsSinceEpoch());
    ResultMap oldResults;
    SeriesMap oldSeries;
    CycleTable oldCycles;
    {
        QMutexLocker lock(&gResultMutex);
        ResultMap keptResults;
        for (auto it = liveResults.lowerBound(firstKey); it != liveResults.end() && it.key() < endKey; ++it)
            keptResults.insert(keptResults.constEnd(), it.key(), it.value());
        oldResults.swap(liveResults);
        liveResults.swap(keptResults);
        SeriesMap keptSeries;
        for (auto it = liveSeries.cbegin(); it != liveSeries.cend(); ++it) {
            // Points come in time order: the day's are at the end.
            const QList<SeriesPoint> &points = it.value();
            int first = points.size();
            while (first > 0 && points.at(first - 1).time >= firstSecond)
                --first;
            QList<SeriesPoint> kept;
            for (int i = first; i < points.size(); ++i)
                if (points.at(i).time < endSecond)
                    kept.append(points.at(i));
            if (!kept.isEmpty())
                keptSeries.insert(it.key(), kept);
        }
        oldSeries.swap(liveSeries);
        liveSeries.swap(keptSeries);
        oldCycles = liveCycles.keepFrom(start.toMSecsSinceEpoch(), end.toMSecsSinceEpoch());
    }
    releaseElsewhere(std::move(oldResults));
    releaseElsewhere(std::move(oldSeries));
    releaseElsewhere(std::move(oldCycles));
    emit liveResultsChanged();
}

HistogramCounts TemperatureChartData::countLive(const ResultQuery &filter, const HistogramAxis &axis) const
{
    QMutexLocker lock(&gResultMutex);
    return histogramFromCycles(liveCycles, filter, axis);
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

BoundStatement TemperatureChartData::buildQuery(const QDateTime &from, const QDateTime &to) const
{
    if (query.camera < -1 || query.detect < -1)
        return BoundStatement();
    return buildHistoryStatement(QStringLiteral("*"), query.camera, query.detect, from, to);
}

void TemperatureChartData::setRangeAxis()
{
    history().setRangeAxis();
}

QDateTime TemperatureChartData::axisStart() const
{
    return m_history ? m_history->axis().start : QDateTime();
}

QDateTime TemperatureChartData::axisEnd() const
{
    return m_history ? m_history->axis().end : QDateTime();
}

ResultMap TemperatureChartData::historyResults() const
{
    return m_history ? m_history->historyCycles().toResultMap() : ResultMap();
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
