#pragma once
// Searches over the day files of the result database for the statistics and
// temperature dialogs: the day-file walk (files and parsers:
// records/dayfiles.h; cycles, axis and counts: records/cycletable.h) and the
// reader thread dataThread that runs the searches outside the GUI thread.
//
// Threads: HistoryReads lives in the GUI thread. A search is a job with a
// generation number; the reader thread works on a copy of the query with
// connections it makes and removes itself, and hands its result back to the
// GUI thread, which keeps it only when no newer search (or a cancel) has
// come since. So a late result never lands in a closed or newer view.
#include "records/cycletable.h"
#include "records/dayfiles.h"
#include "records/temperaturechartdata.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantList>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>
#include <functional>

// What one search produced.
struct HistoryResult
{
    int kind = 0;
    quint64 generation = 0;
    SeriesMap series;
    CycleTable cycles;
    HistogramAxis axis;
    HistogramCounts counts;
    int filesRead = 0;
    // False when a file could not be opened (the walk then ended early).
    bool complete = true;
};

class HistoryReads;

// The reader thread: runs the searches one after the other until it is
// stopped. It has no data of its own.
class dataThread : public QThread
{
    Q_OBJECT
public:
    explicit dataThread(HistoryReads *owner);

signals:
    // The current search's curves (or counts) are in place; emitted in the
    // GUI thread.
    void readTempFinished();
    void readResFinished();

protected:
    void run() override;

private:
    HistoryReads *m_owner;
};

class HistoryReads : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit HistoryReads(TemperatureChartData *data, Clock clock = Clock(), QObject *parent = nullptr);
    ~HistoryReads() override;

    // 0 live, 1 paused, 2 history (temperature chart); 0 live, 1 history
    // (statistics). GUI thread; a search takes them when it starts.
    int temperatureMode = 0;
    int resultMode = 0;

    // The two kinds of search; each has its own generation, so a search of
    // one dialog never drops or re-runs the other's.
    enum Kind { Temperature = 0, Results = 1 };

    // Starts a search of kind over query: a search of that kind still
    // running is superseded and its result dropped. Returns its generation.
    quint64 startRead(Kind kind, const ResultQuery &query);
    // The searches the modes ask for (temperature history, statistics
    // history) over data's query; 0 when neither mode asks for one.
    quint64 startRead();
    // Drops the result of the search of kind running or waiting (its dialog
    // closed or went live again).
    void cancelRead(Kind kind);
    // A search has started and its result has not yet arrived.
    bool reading(Kind kind) const { return m_awaited[kind] != 0; }
    quint64 generation(Kind kind) const { return m_generation[kind].load(); }
    // The date the result database's clock gives.
    QDate today() const { return now().date(); }

    // Live statistics of today.
    void setDayAxis();
    // The axis of data's query range.
    void setRangeAxis();
    void computeHistogram();

    const HistogramAxis &axis() const { return m_axis; }
    const HistogramCounts &counts() const { return m_counts; }
    QList<QList<int>> histogramCounts() const { return {m_counts.okCounts, m_counts.ngCounts}; }
    QList<QStringList> axisLabels() const { return {m_axis.startLabels, m_axis.endLabels}; }
    const SeriesMap &historySeries() const { return m_historySeries; }
    const CycleTable &historyCycles() const { return m_historyCycles; }
    // live curves in mode 0, the last search's in mode 2.
    SeriesMap temperatureSeries() const;
    dataThread *readerThread() const { return m_thread; }
    // Results dropped because a newer search or a cancel came first.
    int droppedResults() const { return m_dropped; }

    // The searches themselves; any thread, with connections of their own.
    // stop() is asked between rows; true means give up.
    using StopCheck = std::function<bool()>;
    static bool readResultHistory(const ResultQuery &query, const QDate &today, CycleTable &cycles, int *filesRead,
                                  const StopCheck &stop = StopCheck());
    static bool readTemperatureHistory(const ResultQuery &query, const QDate &today, SeriesMap &series,
                                       int *filesRead, const StopCheck &stop = StopCheck());

private:
    friend class dataThread;
    struct Job
    {
        Kind kind = Results;
        quint64 generation = 0;
        ResultQuery query;
        QDate today;
    };
    QDateTime now() const;
    // Reader thread: waits for the next job; false when stopped.
    bool takeJob(Job &job);
    void runJob(const Job &job);
    void deliver(const HistoryResult &result);
    void discard(CycleTable &table);

    TemperatureChartData *m_data;
    Clock m_clock;
    dataThread *m_thread;
    std::atomic<quint64> m_generation[2] = {{0}, {0}};
    quint64 m_awaited[2] = {0, 0};
    int m_dropped = 0;

    // Guards m_pending, m_hasPending and m_stop.
    QMutex m_jobMutex;
    QWaitCondition m_jobReady;
    Job m_pending[2];
    bool m_hasPending[2] = {false, false};
    // Results no longer shown, freed by the reader thread: freeing a
    // month of cycles takes the GUI thread tens of milliseconds.
    QList<CycleTable> m_garbage;
    bool m_stop = false;

    // GUI thread only.
    HistogramAxis m_axis;
    HistogramCounts m_counts;
    SeriesMap m_historySeries;
    CycleTable m_historyCycles;
};
