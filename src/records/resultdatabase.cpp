#include "records/resultdatabase.h"

#include "foundation/sqlhelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

constexpr const char *kWho = "result database";

const char *const kCreateResReport =
    "CREATE TABLE IF NOT EXISTS res_report(idx                INTEGER PRIMARY KEY,"
    "roundstart         VARCHAR(32) NOT NULL,detectstart        VARCHAR(32) NOT NULL,"
    "idx_camera         INT NOT NULL,idx_detect         INT NOT NULL,roi_detail         TEXT NOT NULL,"
    "roi_result         TEXT NOT NULL,result             tinyint NOT NULL,description        TEXT)";
const char *const kCreateStatistics =
    "CREATE TABLE IF NOT EXISTS resstatistics(name TEXT PRIMARY KEY NOT NULL, value1 TEXT, value2 TEXT)";
const char *const kAddStatisticsRow =
    "INSERT OR IGNORE INTO resstatistics(name, value1, value2) VALUES(?, ?, ?)";
const char *const kInsertRow = "INSERT INTO res_report (roundstart, detectstart, idx_camera, idx_detect, roi_detail, "
                               "roi_result, result, description) values(?, ?, ?, ?, ?, ?, ?, ?)";

QString zeroCounts()
{
    QString text;
    for (int h = 0; h < 24; ++h)
        text += QStringLiteral("0 ");
    return text;
}

// Runs body on a connection of its own to file, made and removed here.
bool withOwnConnection(const QString &file, const std::function<bool(QSqlDatabase &)> &body)
{
    const QString name = threadConnectionName(QString::fromLatin1(ResultFiles::kCreateConnection));
    bool ok = false;
    {
        QString error;
        QSqlDatabase db = SqlHelper::openSqlite(
            {name, file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"), SqlHelper::IfOpen::Reopen}, &error);
        if (db.isOpen()) {
            ok = body(db);
            db.close();
        } else {
            qCritical().noquote() << "result database: cannot open" << file << "--" << error;
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

QString roiDetailToJson(const QList<QList<int32_t>> &detail)
{
    QJsonArray outer;
    for (const QList<int32_t> &entry : detail) {
        QJsonArray inner;
        for (int32_t v : entry)
            inner.append(static_cast<qint64>(v));
        outer.append(inner);
    }
    return QString::fromUtf8(QJsonDocument(outer).toJson(QJsonDocument::Compact));
}

QString roiResultToJson(const QList<int32_t> &result)
{
    QJsonArray array;
    for (int32_t v : result)
        array.append(static_cast<qint64>(v));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<QList<int32_t>> roiDetailFromJson(const QByteArray &json)
{
    QList<QList<int32_t>> detail;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return detail;
    for (const QJsonValue &entry : doc.array()) {
        QList<int32_t> values;
        for (const QJsonValue &v : entry.toArray())
            values.append(v.toInt());
        detail.append(values);
    }
    return detail;
}

QList<int32_t> roiResultFromJson(const QByteArray &json)
{
    QList<int32_t> result;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (!doc.isArray())
        return result;
    for (const QJsonValue &v : doc.array())
        result.append(v.toInt());
    return result;
}

QString seriesKey(int camera, int detect, int region)
{
    return QStringLiteral("C:%1_D:%2_F:%3").arg(camera).arg(detect).arg(region);
}

QString resultKey(const QString &roundstart, int camera, int detect, int region)
{
    return QStringLiteral("T:%1_C:%2_D:%3_F:%4").arg(roundstart).arg(camera).arg(detect).arg(region);
}

bool createResultTable(const QString &file)
{
    return withOwnConnection(file, [](QSqlDatabase &db) { return SqlHelper::exec(db, kCreateResReport, {}, kWho); });
}

bool createResultTables(const QString &file)
{
    return withOwnConnection(file, [](QSqlDatabase &db) {
        // Write-ahead logging: a history read and a write no longer wait for
        // each other, and a write costs no sync of the whole file. The mode
        // is kept in the file; the day change turns it off before the move.
        SqlHelper::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), {}, kWho);
        return SqlHelper::runInTransaction(
            db,
            [&db] {
                if (!SqlHelper::exec(db, kCreateResReport, {}, kWho)
                    || !SqlHelper::exec(db, kCreateStatistics, {}, kWho))
                    return false;
                const QString zeros = zeroCounts();
                for (int c = 0; c <= 8; ++c) {
                    for (int d = 0; d <= 8; ++d) {
                        const QString name = QStringLiteral("C%1_D%2").arg(c).arg(d);
                        if (!SqlHelper::exec(db, kAddStatisticsRow, {name, zeros, zeros}, kWho))
                            return false;
                    }
                }
                return true;
            },
            kWho);
    });
}

QString threadConnectionName(const QString &base)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        return base;
    return QStringLiteral("%1@%2").arg(base).arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16);
}

bool closeWriteAheadLog(const QString &file)
{
    return withOwnConnection(file, [&file](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!SqlHelper::exec(query, QStringLiteral("PRAGMA journal_mode=DELETE"), {}, kWho) || !query.next()
            || query.value(0).toString().compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
            qCritical().noquote() << "result database:" << file
                                  << "still has its write-ahead log open elsewhere; it cannot move yet";
            return false;
        }
        return true;
    });
}

QReadWriteLock &resultFileLock()
{
    static QReadWriteLock lock;
    return lock;
}

QVariantList ResultRow::values() const
{
    return {nonNull(roundstart), nonNull(detectstart), camera,   detect, nonNull(roiDetail),
            nonNull(roiResult),  result,                nonNull(description)};
}

ResultRow resultRowFrom(const ResultRecord &record, bool periodic)
{
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    ResultRow row;
    row.roundstart = nonNull(record.roundstart.toString(format));
    row.detectstart = nonNull(record.detectstart.toString(format));
    row.camera = record.cameraIndex;
    row.detect = record.detectIndex;
    row.roiDetail = roiDetailToJson(record.roi_detail);
    row.roiResult = roiResultToJson(record.roi_result);
    row.result = record.result;
    row.description = periodic ? QString::fromLatin1(ResultFiles::kRegularDescription) : QStringLiteral("");
    return row;
}

ResultWriter::ResultWriter(const QString &file) : m_file(file) {}

ResultWriter::~ResultWriter()
{
    if (!m_connection.isEmpty())
        SqlHelper::removeConnection(m_connection);
}

void ResultWriter::drop(const ResultRow &row, const char *why)
{
    ++m_dropped;
    qCritical().noquote() << QStringLiteral("result database: row of camera %1 position %2 at %3 given up (%4)")
                                 .arg(row.camera)
                                 .arg(row.detect)
                                 .arg(row.detectstart, QLatin1String(why));
}

void ResultWriter::enqueue(const ResultRow &row)
{
    m_queue.push_back(row);
    while (static_cast<int>(m_queue.size()) > std::max(m_limits.maxQueuedRows, 1)) {
        drop(m_queue.front(), "queue full");
        m_queue.pop_front();
    }
}

void ResultWriter::closeConnection()
{
    if (!m_connection.isEmpty() && QSqlDatabase::contains(m_connection))
        QSqlDatabase::database(m_connection, false).close();
}

bool ResultWriter::flush()
{
    if (m_queue.empty())
        return true;
    // The connection is made in the thread that writes; a writer used from
    // another thread than before gets a connection of its own there.
    const QString name = threadConnectionName(QString::fromLatin1(ResultFiles::kWriterConnection));
    if (name != m_connection && !m_connection.isEmpty())
        SqlHelper::removeConnection(m_connection);
    m_connection = name;
    bool written = false;
    QString error;
    QSqlDatabase db = SqlHelper::openSqlite(
        {name, m_file, QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(std::max(m_limits.busyTimeoutMs, 0))}, &error);
    if (!db.isOpen()) {
        qCritical().noquote() << "result database: cannot open" << m_file << "for writing --" << error;
    } else {
        // With write-ahead logging a commit survives a crash of the program;
        // only a power cut may take the last commits back, never corrupt.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        written = SqlHelper::runInTransaction(
            db,
            [&] {
                // A file made by someone else, or emptied, still takes the rows.
                if (!SqlHelper::exec(db, kCreateResReport, {}, kWho)) {
                    error = db.lastError().text();
                    return false;
                }
                QSqlQuery query(db);
                for (const ResultRow &row : m_queue) {
                    if (!SqlHelper::exec(query, QString::fromLatin1(kInsertRow), row.values(), kWho)) {
                        error = query.lastError().text();
                        return false;
                    }
                }
                return true;
            },
            kWho);
        if (!written && error.isEmpty())
            error = db.lastError().text();
    }
    // Left open between writes (an open and a close cost more than the
    // write); the day change closes it before the file moves.

    if (written) {
        m_written += static_cast<int>(m_queue.size());
        m_queue.clear();
        m_lastError.clear();
        return true;
    }
    m_lastError = error.isEmpty() ? QStringLiteral("unknown error") : error;
    std::deque<ResultRow> kept;
    for (ResultRow &row : m_queue) {
        if (++row.failedAttempts >= std::max(m_limits.maxAttempts, 1))
            drop(row, "too many failed writes");
        else
            kept.push_back(row);
    }
    m_queue.swap(kept);
    return false;
}
