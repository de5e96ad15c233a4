#include "records/historyreads.h"

#include "foundation/sqlhelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cmath>

namespace {
constexpr const char *kWho = "history read";
// How many rows a read goes between two looks at whether it is superseded.
constexpr int kStopCheckRows = 512;

// Runs body on every row of every file of every window, each file on a
// connection made and removed here. The current day's file is read under
// the file lock, so the day change never moves it while it is open.
bool walkDayFiles(const ResultQuery &query, const QDate &today, const QString &columns, int *filesRead,
                  const HistoryReads::StopCheck &stop, const std::function<void(QSqlQuery &)> &body)
{
    static std::atomic<quint64> serial{0};
    const QString name = QStringLiteral("%1-history-%2").arg(QLatin1String(ResultFiles::kReaderConnection)).arg(++serial);
    bool complete = true;
    for (const DayWindow &window : dayWindows(query.from, query.to)) {
        if (stop && stop()) {
            complete = false;
            break;
        }
        // The lock first: which file holds the current day is decided
        // and read without a move in between.
        QReadLocker fileLock(&resultFileLock());
        const QStringList files = dayFiles(window.date, currentProductionDay(today));
        for (const QString &file : files) {
            QString error;
            QSqlDatabase db = SqlHelper::openSqlite(
                {name, file, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"), SqlHelper::IfOpen::Reopen},
                &error);
            if (!db.isOpen()) {
                qCritical().noquote() << "history read: cannot open" << file << "--" << error;
                complete = false;
                break;
            }
            if (filesRead)
                ++*filesRead;
            {
                QSqlQuery rows(db);
                rows.setForwardOnly(true);
                const BoundStatement statement =
                    buildHistoryStatement(columns, query.camera, query.detect, window.from, window.to);
                if (SqlHelper::exec(rows, statement.sql, statement.values, kWho)) {
                    int counter = 0;
                    while (rows.next()) {
                        if (++counter % kStopCheckRows == 0 && stop && stop()) {
                            complete = false;
                            break;
                        }
                        body(rows);
                    }
                }
                rows.finish();
            }
            db.close();
            if (!complete)
                break;
        }
        if (!complete)
            break;
    }
    QSqlDatabase::removeDatabase(name);
    return complete;
}
} // namespace


bool HistoryReads::readResultHistory(const ResultQuery &query, const QDate &today, CycleTable &cycles, int *filesRead,
                                     const StopCheck &stop)
{
    return walkDayFiles(query, today, QStringLiteral("roundstart, idx_camera, idx_detect, roi_result"), filesRead, stop,
                        [&](QSqlQuery &row) {
                            cycles.addRow(row.value(0).toString(), row.value(1).toInt(), row.value(2).toInt(),
                                          parseIntArray(row.value(3).toString()));
                        });
}

bool HistoryReads::readTemperatureHistory(const ResultQuery &query, const QDate &today, SeriesMap &series,
                                          int *filesRead, const StopCheck &stop)
{
    return walkDayFiles(
        query, today, QStringLiteral("detectstart, idx_camera, idx_detect, roi_detail"), filesRead, stop,
        [&](QSqlQuery &row) {
            const QString detail = row.value(3).toString();
            // Most rows hold no temperature region: no need to parse them
            // (the column is always written as compact JSON).
            if (!detail.contains(QLatin1String("[9,")))
                return;
            const QList<QList<int32_t>> entries = roiDetailFromJson(detail.toUtf8());
            const QDateTime detectstart = parseResultTime(row.value(0).toString());
            const int camera = row.value(1).toInt();
            const int detect = row.value(2).toInt();
            for (int i = 0; i < entries.size(); ++i) {
                const QList<int32_t> &entry = entries.at(i);
                if (query.region != -1 && query.region != i)
                    continue;
                if (entry.size() < 2 || entry.at(0) != 9 || !detectstart.isValid())
                    continue;
                series[seriesKey(camera, detect, i)].append(
                    {static_cast<double>(detectstart.toSecsSinceEpoch()), static_cast<double>(entry.at(1))});
            }
        });
}

dataThread::dataThread(HistoryReads *owner)
    : m_owner(owner)
{
    setObjectName(QStringLiteral("dataThread"));
}

void dataThread::run()
{
    HistoryReads::Job job;
    while (m_owner->takeJob(job))
        m_owner->runJob(job);
}

HistoryReads::HistoryReads(TemperatureChartData *data, Clock clock, QObject *parent)
    : QObject(parent), m_data(data), m_clock(std::move(clock)), m_thread(new dataThread(this))
{
    m_thread->setParent(this);
}

HistoryReads::~HistoryReads()
{
    {
        QMutexLocker lock(&m_jobMutex);
        m_stop = true;
        m_hasPending[Temperature] = m_hasPending[Results] = false;
    }
    ++m_generation[Temperature];
    ++m_generation[Results];
    m_jobReady.wakeAll();
    m_thread->wait();
}

QDateTime HistoryReads::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

quint64 HistoryReads::startRead(Kind kind, const ResultQuery &query)
{
    Job job;
    job.kind = kind;
    job.generation = ++m_generation[kind];
    job.query = query;
    job.today = now().date();
    if (kind == Temperature)
        m_historySeries.clear();
    else
        discard(m_historyCycles);
    m_awaited[kind] = job.generation;
    {
        QMutexLocker lock(&m_jobMutex);
        m_pending[kind] = job;
        m_hasPending[kind] = true;
    }
    m_jobReady.wakeOne();
    if (!m_thread->isRunning())
        m_thread->start();
    return job.generation;
}

quint64 HistoryReads::startRead()
{
    const ResultQuery query = m_data ? m_data->query : ResultQuery();
    quint64 generation = 0;
    if (temperatureMode == 2)
        generation = startRead(Temperature, query);
    if (resultMode == 1)
        generation = startRead(Results, query);
    return generation;
}

void HistoryReads::cancelRead(Kind kind)
{
    {
        QMutexLocker lock(&m_jobMutex);
        m_hasPending[kind] = false;
    }
    ++m_generation[kind];
    m_awaited[kind] = 0;
}

void HistoryReads::discard(CycleTable &table)
{
    {
        QMutexLocker lock(&m_jobMutex);
        m_garbage.append(CycleTable());
        std::swap(m_garbage.last(), table);
    }
    m_jobReady.wakeOne();
    if (!m_thread->isRunning())
        m_thread->start();
}

bool HistoryReads::takeJob(Job &job)
{
    QMutexLocker lock(&m_jobMutex);
    for (;;) {
        if (!m_garbage.isEmpty()) {
            QList<CycleTable> garbage;
            garbage.swap(m_garbage);
            lock.unlock();
            garbage.clear();
            lock.relock();
            continue;
        }
        if (m_hasPending[Temperature] || m_hasPending[Results] || m_stop)
            break;
        m_jobReady.wait(&m_jobMutex);
    }
    if (m_stop)
        return false;
    const Kind kind = m_hasPending[Temperature] ? Temperature : Results;
    job = m_pending[kind];
    m_hasPending[kind] = false;
    return true;
}

void HistoryReads::runJob(const Job &job)
{
    const StopCheck superseded = [this, kind = job.kind, generation = job.generation] {
        return m_generation[kind].load() != generation;
    };
    HistoryResult result;
    result.kind = job.kind;
    result.generation = job.generation;
    if (job.kind == Temperature) {
        result.complete = readTemperatureHistory(job.query, job.today, result.series, &result.filesRead, superseded);
    } else {
        result.complete = readResultHistory(job.query, job.today, result.cycles, &result.filesRead, superseded);
        result.cycles.seal();
        result.axis = rangeAxis(job.query.from, job.query.to);
        result.counts = histogramFromCycles(result.cycles, job.query, result.axis);
    }
    if (superseded())
        return;
    QMetaObject::invokeMethod(
        this, [this, result] { deliver(result); }, Qt::QueuedConnection);
}

void HistoryReads::deliver(const HistoryResult &result)
{
    const int kind = result.kind;
    if (result.generation != m_generation[kind].load() || result.generation != m_awaited[kind]) {
        ++m_dropped;
        qInfo() << "history read: a superseded result was dropped";
        return;
    }
    m_awaited[kind] = 0;
    if (kind == Temperature) {
        m_historySeries = result.series;
        emit m_thread->readTempFinished();
    } else {
        discard(m_historyCycles);
        m_historyCycles = result.cycles;
        m_axis = result.axis;
        m_counts = result.counts;
        emit m_thread->readResFinished();
    }
}

void HistoryReads::setDayAxis()
{
    m_axis = dayAxis(now().date());
}

void HistoryReads::setRangeAxis()
{
    const ResultQuery query = m_data ? m_data->query : ResultQuery();
    m_axis = rangeAxis(query.from, query.to);
}

void HistoryReads::computeHistogram()
{
    const ResultQuery query = m_data ? m_data->query : ResultQuery();
    if (resultMode == 0 && m_data)
        m_counts = m_data->countLive(query, m_axis);
    else if (resultMode == 1)
        m_counts = histogramFromCycles(m_historyCycles, query, m_axis);
    else
        m_counts = emptyCounts(query);
}

SeriesMap HistoryReads::temperatureSeries() const
{
    if (temperatureMode == 2)
        return m_historySeries;
    return m_data ? m_data->liveSeriesCopy() : SeriesMap();
}

