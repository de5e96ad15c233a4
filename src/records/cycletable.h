#pragma once
// The machine cycles of a day or a searched range in a compact table, the
// time axis of the statistics histogram and the OK/NG cycle count per time
// bucket, from the table or from a map of region results.
#include "records/resultdatabase.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace HistoryFiles {
constexpr const char *kLabelFormat = "MM-dd hh:mm:ss";
constexpr int kMaxBuckets = 24;
} // namespace HistoryFiles

// The region results of one machine cycle, grouped by row (camera and
// position). A later row of the same camera and position in one cycle (a
// re-detection) replaces the region results it repeats when read from a
// file (the last row wins); live, the first run's results stay and only
// regions it did not have are added, as in the live result map.
struct CycleRow
{
    int camera = 0;
    int detect = 0;
    QVector<int8_t> results;
};
struct CycleRecord
{
    QDateTime roundstart;
    qint64 startMs = 0; // roundstart in ms since the epoch (when valid)
    QVector<CycleRow> rows;
};
class CycleTable
{
public:
    enum Repeat { LastRowWins, FirstRunWins };
    void addRow(const QString &roundstart, int camera, int detect, const QList<int32_t> &results);
    // roundstart: the cycle start the text stands for (not parsed again).
    void addRow(const QString &roundstartText, const QDateTime &roundstart, int camera, int detect,
                const QList<int32_t> &results, Repeat repeat);
    const QVector<CycleRecord> &cycles() const { return m_cycles; }
    int entryCount() const;
    bool isEmpty() const { return m_cycles.isEmpty(); }
    // Keeps only the cycles that start in [startMs, endMs) (ms since the
    // epoch), still open for rows, and returns the table as it was: freeing
    // a whole day of cycles is left to the caller's choice of thread.
    CycleTable keepFrom(qint64 startMs, qint64 endMs);
    // Drops the lookup the reading needed; later rows start new cycles.
    void seal() { m_index = QHash<QString, int>(); }
    // The same content as the result map of the file reads.
    ResultMap toResultMap() const;

private:
    QVector<CycleRecord> m_cycles;
    QHash<QString, int> m_index;
};

struct HistogramAxis
{
    QDateTime start;
    QDateTime end;
    double bucketSeconds = 0;
    QStringList startLabels;
    QStringList endLabels;
};
// Today: 24 buckets from 00:00 of date.
HistogramAxis dayAxis(const QDate &date);
// A searched range: hour buckets up to 24 hours, else 24 equal buckets.
HistogramAxis rangeAxis(const QDateTime &from, const QDateTime &to);

struct HistogramCounts
{
    QList<int> okCounts;
    QList<int> ngCounts;
    int totalCount = 0;
    int totalNGCount = 0;
    // Percent; 0 when no cycle was counted.
    double totalNGRate = 0;
};
// Zero counts in as many buckets as the query's range needs (at most 24).
HistogramCounts emptyCounts(const ResultQuery &query);
// A cycle counts once, in the bucket of its start; NG when any region
// result of it that passes the filter is 0. Entries without a valid cycle
// start are not counted.
HistogramCounts histogramFromMap(const ResultMap &results, const ResultQuery &query, const HistogramAxis &axis);
HistogramCounts histogramFromCycles(const CycleTable &cycles, const ResultQuery &query, const HistogramAxis &axis);
// "25%", "33.33%": 'g' with 4 significant digits.
QString ngRateText(double rate);
