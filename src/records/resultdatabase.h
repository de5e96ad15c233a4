#pragma once
// The result database's file-level pieces: "ResStatistics.db" and its two
// tables, the JSON forms of a record's region lists, the keys of the live
// maps, the queue of rows waiting to be written, and the lock that keeps the
// day's file in place while a reader has it open.
//
// Threads: every thread talks to the file through a connection of its own,
// created in that thread (threadConnectionName); a connection is never
// handed to another thread.
#include "detect/resultrecord.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QReadWriteLock>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <deque>

namespace ResultFiles {
constexpr const char *kResultFile = "ResStatistics.db";
constexpr const char *kArchiveFolder = "./ResStatistics";
constexpr const char *kTimeFormat = "yyyy-MM-dd hh:mm:ss.zzz";
constexpr const char *kWriterConnection = "ResInsertDB";
constexpr const char *kReaderConnection = "ResDB";
constexpr const char *kCreateConnection = "createResDB";
// The description column of a periodic sample and of every other row.
constexpr const char *kRegularDescription = "Regular recording";
} // namespace ResultFiles

// One temperature point: time in whole seconds since the epoch, value.
struct SeriesPoint
{
    double time = 0;
    double value = 0;
};

// One region result of one run.
struct ResultEntry
{
    int32_t result = 1;
    QDateTime detectstart;
    QDateTime roundstart;
};

using SeriesMap = QMap<QString, QList<SeriesPoint>>;
using ResultMap = QMap<QString, ResultEntry>;

// Filter and range of a history read or an export; -1 = all.
struct ResultQuery
{
    int32_t camera = -1;
    int32_t detect = -1;
    int32_t region = -1;
    QDateTime from;
    QDateTime to;
};

// Compact JSON arrays ("[[0,121,0,800],[1,121,0,1600]]", "[0,1]"); an empty
// list gives "[]".
QString roiDetailToJson(const QList<QList<int32_t>> &detail);
QString roiResultToJson(const QList<int32_t> &result);
// The reverse; anything that is not a JSON array reads as an empty list, and
// an entry of roi_detail that is not an array as an empty entry.
QList<QList<int32_t>> roiDetailFromJson(const QByteArray &json);
QList<int32_t> roiResultFromJson(const QByteArray &json);

// "C:%1_D:%2_F:%3" and "T:%1_C:%2_D:%3_F:%4" (roundstart text first).
QString seriesKey(int camera, int detect, int region);
QString resultKey(const QString &roundstart, int camera, int detect, int region);

// Creates, when missing, table res_report and table resstatistics with its
// 81 rows 'C0_D0' .. 'C8_D8' of 24 zeros each, on a connection made and
// removed in the calling thread. Rows that exist keep their counts. True
// when both tables and every row exist afterwards.
bool createResultTables(const QString &file = QString::fromLatin1(ResultFiles::kResultFile));
// Only table res_report (the CREATE statement of the file's definition).
bool createResultTable(const QString &file = QString::fromLatin1(ResultFiles::kResultFile));

// Writes the file's write-ahead log back into it and turns the log off, so
// the file can move as one file; false when another connection still has it
// open. Called with every connection of the program closed.
bool closeWriteAheadLog(const QString &file = QString::fromLatin1(ResultFiles::kResultFile));

// base, followed by the calling thread's identity when the thread is not
// the application's main thread: each thread gets its own connection.
QString threadConnectionName(const QString &base);

// Held shared by every reader while it has the day's file open (the first
// read, the history reads); the day change takes it exclusively before it
// moves the file, so a file is never moved under an open reader.
QReadWriteLock &resultFileLock();

// One res_report row, its values ready to bind, in column order. No value is
// a null string (the columns are NOT NULL).
struct ResultRow
{
    QString roundstart;
    QString detectstart;
    int32_t camera = 0;
    int32_t detect = 0;
    QString roiDetail;
    QString roiResult;
    int32_t result = 0;
    QString description; // kRegularDescription or empty
    int failedAttempts = 0;

    QVariantList values() const;
};
ResultRow resultRowFrom(const ResultRecord &record, bool periodic);

// The rows waiting to be written and the writer connection. The connection
// stays open between writes; the day change closes it (closeConnection)
// before the file moves. Use from one thread (the GUI thread).
class ResultWriter
{
public:
    struct Limits
    {
        // Rows kept at most; beyond it the oldest row is dropped, logged.
        int maxQueuedRows = 20000;
        // Failed writes a row lives through before it is dropped, logged.
        int maxAttempts = 200;
        // How long one write waits for a reader to let go of the file
        // before it gives up for this time (the cycle must not stall).
        int busyTimeoutMs = 50;
    };

    explicit ResultWriter(const QString &file = QString::fromLatin1(ResultFiles::kResultFile));
    ~ResultWriter();
    ResultWriter(const ResultWriter &) = delete;
    ResultWriter &operator=(const ResultWriter &) = delete;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Appends a row; when the queue is full the oldest row is dropped with
    // an error line.
    void enqueue(const ResultRow &row);
    // Writes every queued row in queue order in one transaction: all or
    // none. On failure every row stays queued and counts one failed
    // attempt; rows past maxAttempts are dropped with an error line each.
    // True when every queued row was written (or none was queued).
    bool flush();
    // Closes the writer connection (the day change).
    void closeConnection();

    int queued() const { return static_cast<int>(m_queue.size()); }
    const std::deque<ResultRow> &queue() const { return m_queue; }
    // Rows given up so far (queue overflow or too many failed attempts).
    int droppedRows() const { return m_dropped; }
    int writtenRows() const { return m_written; }
    // The driver's text of the last failed write; empty after a success.
    QString lastError() const { return m_lastError; }

private:
    void drop(const ResultRow &row, const char *why);

    QString m_file;
    QString m_connection;
    Limits m_limits;
    std::deque<ResultRow> m_queue;
    int m_dropped = 0;
    int m_written = 0;
    QString m_lastError;
};
