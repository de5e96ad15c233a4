#include "records/historyreads.h"

#include "foundation/sqlhelper.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QReadLocker>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace {
constexpr const char *kWho = "history read";
constexpr const char *kCurrentFile = "./ResStatistics.db";
constexpr const char *kDateFormat = "yyyy-MM-dd";
// How many rows a read goes between two looks at whether it is superseded.
constexpr int kStopCheckRows = 512;

QDateTime endOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59, 999));
}

// Parses digits at text[pos..pos+count); -1 when one is no digit.
int digits(const QChar *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

struct ParsedKey
{
    int camera = 0;
    int detect = 0;
    int region = 0;
};
// camera, position and region from "T:<time>_C:%1_D:%2_F:%3".
bool parseKey(const QString &key, ParsedKey &out)
{
    const int f = key.lastIndexOf(QLatin1String("_F:"));
    const int d = key.lastIndexOf(QLatin1String("_D:"), f);
    const int c = key.lastIndexOf(QLatin1String("_C:"), d);
    if (f < 0 || d < 0 || c < 0)
        return false;
    bool okC = false, okD = false, okF = false;
    out.camera = key.midRef(c + 3, d - c - 3).toInt(&okC);
    out.detect = key.midRef(d + 3, f - d - 3).toInt(&okD);
    out.region = key.midRef(f + 3).toInt(&okF);
    return okC && okD && okF;
}

bool passes(int filter, int value)
{
    return filter == -1 || filter == value;
}

// The bucket of a cycle start (ms since the epoch), or -1 outside [0, nb):
// whole seconds from the axis start, as QDateTime::secsTo counts them.
int bucketOf(qint64 startMs, qint64 axisStartMs, const HistogramAxis &axis, int nb)
{
    if (axis.bucketSeconds <= 0)
        return -1;
    const double seconds = static_cast<double>((startMs - axisStartMs) / 1000);
    const double b = std::floor(seconds / axis.bucketSeconds);
    if (b < 0 || b >= nb)
        return -1;
    return static_cast<int>(b);
}

HistogramCounts emptyCounts(const ResultQuery &query)
{
    HistogramCounts counts;
    const qint64 seconds = query.from.isValid() && query.to.isValid() ? query.from.secsTo(query.to) : 0;
    int nb = static_cast<int>(std::ceil(seconds / 3600.0));
    nb = std::min(std::max(nb, 0), HistoryFiles::kMaxBuckets);
    for (int i = 0; i < nb; ++i) {
        counts.okCounts.append(0);
        counts.ngCounts.append(0);
    }
    return counts;
}

void finishTotals(HistogramCounts &counts, int cycles, int ngCycles)
{
    counts.totalCount = cycles;
    counts.totalNGCount = ngCycles;
    counts.totalNGRate = cycles > 0 ? ngCycles * 100.0 / cycles : 0.0;
}

// Runs body on every row of every file of every window, each file on a
// connection made and removed here. The current day's file is read under
// the file lock, so the day change never moves it while it is open.
bool walkDayFiles(const ResultQuery &query, const QDate &today, const QString &columns, int *filesRead,
                  const HistoryReads::StopCheck &stop, const std::function<void(QSqlQuery &)> &body)
{
    static std::atomic<quint64> serial{0};
    const QString name = QStringLiteral("%1-history-%2").arg(QLatin1String(ResultFiles::kReaderConnection)).arg(++serial);
    bool complete = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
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
                db.setDatabaseName(file);
                if (!db.open()) {
                    qCritical().noquote() << "history read: cannot open" << file << "--" << db.lastError().text();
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
                            if (++counter % kStopCheckRows == 0 && stop && stop())
                                break;
                            body(rows);
                        }
                    }
                    rows.finish();
                }
                db.close();
            }
            if (!complete)
                break;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return complete;
}
} // namespace

QList<DayWindow> dayWindows(const QDateTime &from, const QDateTime &to)
{
    QList<DayWindow> windows;
    if (!from.isValid() || !to.isValid())
        return windows;
    QDateTime d = from;
    while (d <= to) {
        DayWindow window;
        window.date = d.date();
        window.from = d;
        window.to = d.date() == to.date() ? to : endOfDay(d.date());
        windows.append(window);
        d = QDateTime(d.date().addDays(1), QTime(0, 0, 0, 0));
    }
    return windows;
}

QStringList dayFiles(const QDate &date, const QDate &currentDay)
{
    QStringList files;
    const QString day = date.toString(QLatin1String(kDateFormat));
    const QString base = QStringLiteral("%1/%2").arg(QLatin1String(ResultFiles::kArchiveFolder), day);
    if (QFileInfo::exists(base + QLatin1String(".db")))
        files.append(base + QLatin1String(".db"));
    // A move onto a taken name adds "_1", "_2" ...
    for (int i = 1; QFileInfo::exists(QStringLiteral("%1_%2.db").arg(base).arg(i)); ++i)
        files.append(QStringLiteral("%1_%2.db").arg(base).arg(i));
    if (date == currentDay && QFileInfo::exists(QLatin1String(kCurrentFile)))
        files.append(QLatin1String(kCurrentFile));
    return files;
}

QDate currentProductionDay(const QDate &fallback)
{
    QFile file(QStringLiteral("restime.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const qint64 seconds = file.readAll().trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return fallback;
    return QDateTime::fromSecsSinceEpoch(seconds).date();
}

BoundStatement buildHistoryStatement(const QString &columns, int camera, int detect, const QDateTime &from,
                                     const QDateTime &to)
{
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    BoundStatement statement;
    statement.sql = QStringLiteral("select %1 from res_report where roundstart between datetime(?) and datetime(?)")
                        .arg(columns);
    statement.values = {from.toString(format), to.toString(format)};
    if (detect >= 0) {
        statement.sql += QLatin1String(" and idx_detect = ?");
        statement.values.append(detect);
    }
    if (camera >= 0) {
        statement.sql += QLatin1String(" and idx_camera = ?");
        statement.values.append(camera);
    }
    return statement;
}

QDateTime parseResultTime(const QString &text)
{
    // yyyy-MM-dd hh:mm:ss.zzz
    if (text.size() != 23)
        return QDateTime();
    const QChar *s = text.constData();
    if (s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':')
        || s[16] != QLatin1Char(':') || s[19] != QLatin1Char('.'))
        return QDateTime();
    const int year = digits(s, 4), month = digits(s + 5, 2), day = digits(s + 8, 2);
    const int hour = digits(s + 11, 2), minute = digits(s + 14, 2), second = digits(s + 17, 2);
    const int ms = digits(s + 20, 3);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QList<int32_t> parseIntArray(const QString &text)
{
    QList<int32_t> values;
    const QChar *s = text.constData();
    const int n = text.size();
    int i = 0;
    if (n < 2 || s[0] != QLatin1Char('[') || s[n - 1] != QLatin1Char(']'))
        return roiResultFromJson(text.toUtf8());
    i = 1;
    if (n == 2)
        return values;
    values.reserve(16);
    while (i < n - 1) {
        bool negative = false;
        if (s[i] == QLatin1Char('-')) {
            negative = true;
            ++i;
        }
        qint64 value = 0;
        int start = i;
        while (i < n - 1 && s[i].unicode() >= '0' && s[i].unicode() <= '9' && i - start < 10)
            value = value * 10 + (s[i++].unicode() - '0');
        if (i == start || (s[i] != QLatin1Char(',') && i != n - 1))
            return roiResultFromJson(text.toUtf8());
        values.append(static_cast<int32_t>(negative ? -value : value));
        if (s[i] == QLatin1Char(','))
            ++i;
    }
    return values;
}

void CycleTable::addRow(const QString &roundstart, int camera, int detect, const QList<int32_t> &results)
{
    if (results.isEmpty())
        return;
    auto found = m_index.constFind(roundstart);
    int index;
    if (found == m_index.constEnd()) {
        CycleRecord cycle;
        cycle.roundstart = parseResultTime(roundstart);
        if (cycle.roundstart.isValid())
            cycle.startMs = cycle.roundstart.toMSecsSinceEpoch();
        index = m_cycles.size();
        m_cycles.append(cycle);
        m_index.insert(roundstart, index);
    } else {
        index = found.value();
    }
    CycleRecord &cycle = m_cycles[index];
    for (CycleRow &row : cycle.rows) {
        if (row.camera == camera && row.detect == detect) {
            // A re-detection: the later row's result of a region wins.
            for (int j = 0; j < results.size(); ++j) {
                if (j < row.results.size())
                    row.results[j] = static_cast<int8_t>(results.at(j));
                else
                    row.results.append(static_cast<int8_t>(results.at(j)));
            }
            return;
        }
    }
    CycleRow row;
    row.camera = camera;
    row.detect = detect;
    row.results.reserve(results.size());
    for (int32_t value : results)
        row.results.append(static_cast<int8_t>(value));
    cycle.rows.append(row);
}

int CycleTable::entryCount() const
{
    int count = 0;
    for (const CycleRecord &cycle : m_cycles)
        for (const CycleRow &row : cycle.rows)
            count += row.results.size();
    return count;
}

ResultMap CycleTable::toResultMap() const
{
    ResultMap map;
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    for (const CycleRecord &cycle : m_cycles) {
        const QString round = cycle.roundstart.toString(format);
        for (const CycleRow &row : cycle.rows)
            for (int j = 0; j < row.results.size(); ++j)
                map.insert(resultKey(round, row.camera, row.detect, j), {row.results.at(j), QDateTime(), cycle.roundstart});
    }
    return map;
}

HistogramAxis dayAxis(const QDate &date)
{
    HistogramAxis axis;
    axis.start = QDateTime(date, QTime(0, 0, 0));
    axis.end = QDateTime(date.addDays(1), QTime(0, 0, 0));
    axis.bucketSeconds = static_cast<double>(axis.start.secsTo(axis.end) / HistoryFiles::kMaxBuckets);
    const QString format = QString::fromLatin1(HistoryFiles::kLabelFormat);
    for (int k = 0; k < HistoryFiles::kMaxBuckets; ++k) {
        const QDateTime t = axis.start.addSecs(static_cast<qint64>(k * axis.bucketSeconds));
        axis.startLabels.append(t.toString(format));
        axis.endLabels.append(t.addSecs(3600).toString(format));
    }
    return axis;
}

HistogramAxis rangeAxis(const QDateTime &from, const QDateTime &to)
{
    HistogramAxis axis;
    axis.start = from;
    axis.end = to;
    const QString format = QString::fromLatin1(HistoryFiles::kLabelFormat);
    const qint64 e = from.secsTo(to);
    const int n = static_cast<int>(std::ceil(e / 3600.0));
    if (n <= HistoryFiles::kMaxBuckets) {
        axis.bucketSeconds = 3600;
        if (n <= 1) {
            axis.startLabels.append(from.toString(format));
            axis.endLabels.append(to.toString(format));
            return axis;
        }
        for (int k = 0; k < n; ++k) {
            axis.startLabels.append(from.addSecs(k * 3600).toString(format));
            axis.endLabels.append((k == n - 1 ? to : from.addSecs((k + 1) * 3600)).toString(format));
        }
        return axis;
    }
    axis.bucketSeconds = e / static_cast<double>(HistoryFiles::kMaxBuckets);
    for (int k = 0; k < HistoryFiles::kMaxBuckets; ++k) {
        axis.startLabels.append(from.addSecs(static_cast<qint64>(k * axis.bucketSeconds)).toString(format));
        const QDateTime end = k == HistoryFiles::kMaxBuckets - 1 ? to : from.addSecs(static_cast<qint64>((k + 1) * axis.bucketSeconds));
        axis.endLabels.append(end.toString(format));
    }
    return axis;
}

HistogramCounts histogramFromMap(const ResultMap &results, const ResultQuery &query, const HistogramAxis &axis)
{
    HistogramCounts counts = emptyCounts(query);
    const int nb = counts.okCounts.size();
    const qint64 axisStartMs = axis.start.toMSecsSinceEpoch();
    // The entries of one cycle are adjacent and share the time text at the
    // start of their key; comparing that text is much cheaper than
    // comparing local date-times, and the bucket is found once per cycle.
    QStringRef lastCycleText;
    int lastBucket = -1;
    bool cycleCountedNg = false;
    int cycles = 0, ngCycles = 0;
    for (auto it = results.constBegin(); it != results.constEnd(); ++it) {
        ParsedKey key;
        if (!parseKey(it.key(), key))
            continue;
        if (!passes(query.camera, key.camera) || !passes(query.detect, key.detect) || !passes(query.region, key.region))
            continue;
        const ResultEntry &entry = it.value();
        const int cEnd = it.key().lastIndexOf(QLatin1String("_C:"));
        const QStringRef cycleText = it.key().leftRef(cEnd);
        const bool sameCycle = !lastCycleText.isNull() && cycleText == lastCycleText;
        int b = lastBucket;
        if (!sameCycle) {
            if (!entry.roundstart.isValid())
                continue;
            b = bucketOf(entry.roundstart.toMSecsSinceEpoch(), axisStartMs, axis, nb);
        }
        if (b < 0)
            continue;
        if (sameCycle) {
            if (entry.result == 0 && !cycleCountedNg) {
                counts.okCounts[b] -= 1;
                counts.ngCounts[b] += 1;
                ++ngCycles;
                cycleCountedNg = true;
            }
            continue;
        }
        ++cycles;
        lastCycleText = cycleText;
        lastBucket = b;
        if (entry.result == 0) {
            counts.ngCounts[b] += 1;
            ++ngCycles;
            cycleCountedNg = true;
        } else {
            counts.okCounts[b] += 1;
            cycleCountedNg = false;
        }
    }
    finishTotals(counts, cycles, ngCycles);
    return counts;
}

HistogramCounts histogramFromCycles(const CycleTable &table, const ResultQuery &query, const HistogramAxis &axis)
{
    HistogramCounts counts = emptyCounts(query);
    const int nb = counts.okCounts.size();
    int cycles = 0, ngCycles = 0;
    const qint64 axisStartMs = axis.start.toMSecsSinceEpoch();
    for (const CycleRecord &cycle : table.cycles()) {
        if (!cycle.roundstart.isValid())
            continue;
        const int b = bucketOf(cycle.startMs, axisStartMs, axis, nb);
        if (b < 0)
            continue;
        bool any = false, ng = false;
        for (const CycleRow &row : cycle.rows) {
            if (!passes(query.camera, row.camera) || !passes(query.detect, row.detect))
                continue;
            for (int j = 0; j < row.results.size(); ++j) {
                if (!passes(query.region, j))
                    continue;
                any = true;
                if (row.results.at(j) == 0)
                    ng = true;
            }
        }
        if (!any)
            continue;
        ++cycles;
        if (ng) {
            ++ngCycles;
            counts.ngCounts[b] += 1;
        } else {
            counts.okCounts[b] += 1;
        }
    }
    finishTotals(counts, cycles, ngCycles);
    return counts;
}

QString ngRateText(double rate)
{
    if (!std::isfinite(rate))
        rate = 0;
    return QString::number(rate, 'g', 4) + QLatin1Char('%');
}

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

void HistoryReads::computeHistogram()
{
    const ResultQuery query = m_data ? m_data->query : ResultQuery();
    if (resultMode == 0 && m_data)
        m_counts = histogramFromMap(m_data->liveResultsCopy(), query, m_axis);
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
