#include "records/cycletable.h"

#include "records/dayfiles.h"

#include <cmath>

namespace {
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

void finishTotals(HistogramCounts &counts, int cycles, int ngCycles)
{
    counts.totalCount = cycles;
    counts.totalNGCount = ngCycles;
    counts.totalNGRate = cycles > 0 ? ngCycles * 100.0 / cycles : 0.0;
}

} // namespace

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

void CycleTable::addRow(const QString &roundstart, int camera, int detect, const QList<int32_t> &results)
{
    if (results.isEmpty())
        return;
    const auto found = m_index.constFind(roundstart);
    addRow(roundstart, found == m_index.constEnd() ? parseResultTime(roundstart) : QDateTime(), camera, detect, results,
           LastRowWins);
}

void CycleTable::addRow(const QString &roundstartText, const QDateTime &roundstart, int camera, int detect,
                        const QList<int32_t> &results, Repeat repeat)
{
    if (results.isEmpty())
        return;
    auto found = m_index.constFind(roundstartText);
    int index;
    if (found == m_index.constEnd()) {
        CycleRecord cycle;
        cycle.roundstart = roundstart;
        if (cycle.roundstart.isValid())
            cycle.startMs = cycle.roundstart.toMSecsSinceEpoch();
        index = m_cycles.size();
        m_cycles.append(cycle);
        m_index.insert(roundstartText, index);
    } else {
        index = found.value();
    }
    CycleRecord &cycle = m_cycles[index];
    for (CycleRow &row : cycle.rows) {
        if (row.camera == camera && row.detect == detect) {
            for (int j = 0; j < results.size(); ++j) {
                if (j >= row.results.size())
                    row.results.append(static_cast<int8_t>(results.at(j)));
                else if (repeat == LastRowWins)
                    row.results[j] = static_cast<int8_t>(results.at(j));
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

CycleTable CycleTable::keepFrom(qint64 startMs, qint64 endMs)
{
    CycleTable kept;
    QVector<int> keptIndex(m_cycles.size(), -1);
    for (int i = 0; i < m_cycles.size(); ++i) {
        const CycleRecord &cycle = m_cycles.at(i);
        // A cycle without a valid start cannot belong to the new day.
        if (cycle.roundstart.isValid() && cycle.startMs >= startMs && cycle.startMs < endMs) {
            keptIndex[i] = kept.m_cycles.size();
            kept.m_cycles.append(cycle);
        }
    }
    if (!kept.m_cycles.isEmpty()) {
        for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it)
            if (keptIndex.at(it.value()) >= 0)
                kept.m_index.insert(it.key(), keptIndex.at(it.value()));
    }
    CycleTable before;
    std::swap(before, *this);
    std::swap(kept, *this);
    return before;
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
            if (query.region == -1) {
                any = any || !row.results.isEmpty();
                ng = ng || row.results.contains(0);
                continue;
            }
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

