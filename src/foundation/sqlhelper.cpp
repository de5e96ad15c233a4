#include "foundation/sqlhelper.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>

namespace {

// connection is empty where only the query is known: a query does not say
// which connection it runs on, and looking it up by name from a thread that
// does not own that connection makes Qt log a warning of its own.
void logFailure(const char *who, const QString &connection, const QString &statement, const QString &error)
{
    const QString where = connection.isEmpty() ? QString() : QStringLiteral(" on %1").arg(connection);
    qCritical().noquote() << QStringLiteral("%1: statement%2 failed: %3 -- %4")
                                 .arg(QLatin1String(who), where, statement, error);
}

bool prepare(QSqlQuery &query, const QString &statement, const QString &connection, const char *who)
{
    if (query.prepare(statement))
        return true;
    logFailure(who, connection, statement, query.lastError().text());
    return false;
}

bool run(QSqlQuery &query, const QString &statement, const QString &connection, const char *who)
{
    if (query.exec())
        return true;
    logFailure(who, connection, statement, query.lastError().text());
    return false;
}

bool execOn(QSqlQuery &query, const QString &statement, const QVariantList &values, const QString &connection,
            const char *who)
{
    if (!prepare(query, statement, connection, who))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return run(query, statement, connection, who);
}

// Named placeholders as they stand in the statement, outside quoted text.
QStringList namedPlaceholders(const QString &statement)
{
    static const QRegularExpression token(QStringLiteral("'(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|:([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList names;
    auto it = token.globalMatch(statement);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).isEmpty() && !names.contains(match.captured(1)))
            names.append(match.captured(1));
    }
    return names;
}

} // namespace

namespace SqlHelper {

const char *const kFileMissing = "the file is missing";

namespace {

QSqlDatabase registered(const QString &name)
{
    // database() from a thread that does not own the connection logs a Qt
    // warning and gives an invalid one, which is the answer wanted here.
    return QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
}

// A store that names the file names the options it opens it with (none
// when empty). Without a file the connection keeps the file and options
// its store gave it, unless new options are given.
void point(QSqlDatabase &db, const SqliteConnection &how)
{
    if (!how.file.isEmpty())
        db.setDatabaseName(how.file);
    if (!how.file.isEmpty() || !how.options.isEmpty())
        db.setConnectOptions(how.options);
}

// Why a connection taken from the registry is not usable. database() gives
// a thread that does not own the connection a nameless one; a driver that
// did not load leaves the connection its name and says so in its error.
QString invalidReason(const QSqlDatabase &db, const QString &name)
{
    if (QSqlDatabase::contains(name) && db.connectionName() != name)
        return QStringLiteral("connection %1 belongs to another thread").arg(name);
    return db.lastError().text();
}

} // namespace

QSqlDatabase sqliteConnection(const SqliteConnection &how)
{
    QSqlDatabase db = registered(how.name);
    if (db.isValid() && !db.isOpen()) {
        // Opened later by its store, which set the options it opens with;
        // naming the file again must not take them away.
        if (!how.file.isEmpty())
            db.setDatabaseName(how.file);
        if (!how.options.isEmpty())
            db.setConnectOptions(how.options);
    }
    return db;
}

QSqlDatabase openSqlite(const SqliteConnection &how, QString *error)
{
    QSqlDatabase db = registered(how.name);
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return db;
    };
    if (!db.isValid())
        return fail(invalidReason(db, how.name));
    if (db.isOpen()) {
        if (how.ifOpen == IfOpen::Keep)
            return db;
        db.close();
    }
    point(db, how);
    if (how.ifMissing == IfMissing::Fail && !QFile::exists(how.file.isEmpty() ? db.databaseName() : how.file))
        return fail(QString::fromLatin1(kFileMissing));
    if (!db.open())
        return fail(db.lastError().text());
    return db;
}

QSqlDatabase openRegistered(const QString &name, QString *error)
{
    if (!QSqlDatabase::contains(name)) {
        if (error)
            *error = QStringLiteral("no connection %1").arg(name);
        return QSqlDatabase();
    }
    return openSqlite({name}, error);
}

void removeConnection(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values, const char *who)
{
    return execOn(query, statement, values, QString(), who);
}

bool execNamed(QSqlQuery &query, const QString &statement, const QVariantMap &values, const char *who)
{
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QString key = it.key();
        if (key.startsWith(QLatin1Char(':')))
            key.remove(0, 1);
        bound.insert(key, it.value());
    }
    // A placeholder without a value would run as NULL and store a hole the
    // caller never asked for.
    for (const QString &name : namedPlaceholders(statement)) {
        if (!bound.contains(name)) {
            logFailure(who, QString(), statement, QStringLiteral("no value for :%1").arg(name));
            return false;
        }
    }
    if (!prepare(query, statement, QString(), who))
        return false;
    for (auto it = bound.cbegin(); it != bound.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    return run(query, statement, QString(), who);
}

bool exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values, const char *who)
{
    if (!db.isOpen()) {
        logFailure(who, db.connectionName(), statement, QStringLiteral("connection is not open"));
        return false;
    }
    QSqlQuery query(db);
    return execOn(query, statement, values, db.connectionName(), who);
}

bool exec(const QString &connectionName, const QString &statement, const QVariantList &values, const char *who)
{
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isValid()) {
        logFailure(who, connectionName, statement, QStringLiteral("no such connection"));
        return false;
    }
    return exec(db, statement, values, who);
}

bool runInTransaction(QSqlDatabase &db, const std::function<bool()> &body, const char *who)
{
    const QString connection = db.connectionName();
    if (!db.isOpen() || !db.transaction()) {
        qCritical().noquote() << QStringLiteral("%1: cannot begin a transaction on %2: %3")
                                     .arg(QLatin1String(who), connection,
                                          db.isOpen() ? db.lastError().text() : QStringLiteral("connection is not open"));
        return false;
    }
    bool wanted = false;
    try {
        wanted = body();
    } catch (...) {
        db.rollback();
        qCritical().noquote() << QStringLiteral("%1: transaction on %2 rolled back after an exception, nothing written")
                                     .arg(QLatin1String(who), connection);
        throw;
    }
    if (!wanted) {
        db.rollback();
        qCritical().noquote() << QStringLiteral("%1: transaction on %2 rolled back, nothing written")
                                     .arg(QLatin1String(who), connection);
        return false;
    }
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        qCritical().noquote() << QStringLiteral("%1: commit on %2 failed, nothing written: %3")
                                     .arg(QLatin1String(who), connection, error);
        return false;
    }
    return true;
}

} // namespace SqlHelper
