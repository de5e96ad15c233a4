#pragma once
// The one way the stores talk SQL: prepare, bind values (never text pasted
// into a statement), execute, and on failure write exactly one log line at
// error level naming the statement, the connection (where the call names
// it; a QSqlQuery does not say which connection it runs on) and the
// driver's error.
// Every statement function returns false on failure and true only when the
// statement really ran. GUI thread or the thread that owns the connection.
//
//   QSqlQuery query(db);
//   if (!SqlHelper::exec(query, "select value from sysparam where name=?", {name}, "settings store"))
//       return false;
//   while (query.next()) ...
//
//   SqlHelper::runInTransaction(db, [&] {
//       return SqlHelper::exec(db, "update t set v=? where k=?", {v, k}, "records")
//           && SqlHelper::exec(db, "delete from t where k=?", {old}, "records");
//   }, "records");
//
// `who` starts the log line ("settings store: ..."), so the reader knows
// which store failed; it defaults to "sql".
//
// Every SQLite connection is made by openSqlite (or sqliteConnection where it
// is opened later): each store says its connection name, file, options and
// whether an open connection is opened anew, and logs a failed open in its
// own words, because only it knows what the open was for.
//
//   QString error;
//   QSqlDatabase db = SqlHelper::openSqlite({"reader", "result.db", "QSQLITE_OPEN_READONLY"}, &error);
//   if (!db.isOpen())
//       qCritical() << "history read: cannot open result.db --" << error;
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace SqlHelper {

// What openSqlite does with a connection that is open already. Keep: it is
// left as it is, with its file and options, so a writer that stays open
// between writes keeps its connection. Reopen: it is closed and opened on
// the file anew (a reader that moves from file to file, a one-off
// connection).
enum class IfOpen { Keep, Reopen };
// What an open does where the file is not there: SQLite makes an empty one,
// unless the store must not have an empty file in place of its own.
enum class IfMissing { Create, Fail };

// How one store's SQLite connection is made. A connection belongs to the
// thread that made it, so a store used from several threads puts the thread
// into the name.
struct SqliteConnection
{
    SqliteConnection(QString name, QString file = QString(), QString options = QString(),
                     IfOpen ifOpen = IfOpen::Keep, IfMissing ifMissing = IfMissing::Create)
        : name(std::move(name)), file(std::move(file)), options(std::move(options)), ifOpen(ifOpen),
          ifMissing(ifMissing)
    {
    }

    // A connection already registered under this name is taken, not
    // replaced: replacing it would cut off every other holder of it.
    QString name;
    // The database file, or a "file:" URI with QSQLITE_OPEN_URI; empty
    // leaves the file the connection has.
    QString file;
    // Driver options for the next open ("QSQLITE_OPEN_READONLY;
    // QSQLITE_BUSY_TIMEOUT=2000"); empty for none where openSqlite is given
    // a file. Empty leaves the options the connection has for
    // sqliteConnection, and for openSqlite without a file.
    QString options;
    IfOpen ifOpen;
    IfMissing ifMissing;
};

// The text openSqlite gives in error when IfMissing::Fail finds no file.
extern const char *const kFileMissing;

// Registers the connection (or takes the registered one) and points a closed
// connection at how.file with how.options (each where given), without
// opening it: for stores that open and close it themselves. Invalid when the
// name is held by a connection of another thread.
QSqlDatabase sqliteConnection(const SqliteConnection &how);

// Registers or takes the connection as sqliteConnection does and opens it
// as how says. The returned connection is open on success; otherwise it is
// closed (valid unless the name belongs to another thread or the driver did
// not load) and error, when given, says why: the driver's text, kFileMissing
// or the thread conflict. Logs nothing: the caller's log line says which
// store could not open what for which work.
QSqlDatabase openSqlite(const SqliteConnection &how, QString *error = nullptr);

// Opens the connection registered under name on the file and options its
// store gave it, as QSqlDatabase::database(name) does, and says why it did
// not open as openSqlite does. Registers nothing: without a connection of
// that name the result is invalid.
QSqlDatabase openRegistered(const QString &name, QString *error = nullptr);

// Closes the named connection and removes it from the registry; nothing
// when no connection has that name. Every QSqlDatabase copy of it must be
// gone first (out of scope), or Qt warns that it is still in use.
void removeConnection(const QString &name);

// Prepares statement on the query's connection, binds values to its '?'
// placeholders in order and executes it. The query keeps the result set for
// the caller to step through. A count of values that differs from the
// placeholders is a failure, not a silent NULL.
bool exec(QSqlQuery &query, const QString &statement, const QVariantList &values = {},
          const char *who = "sql");

// As exec, for ':name' placeholders; the keys may be given with or without
// the leading ':'. A placeholder left without a value is a failure.
bool execNamed(QSqlQuery &query, const QString &statement, const QVariantMap &values,
               const char *who = "sql");

// One statement whose result set nobody reads (insert, update, delete,
// create). False, with the log line, when the connection is not open.
bool exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {},
          const char *who = "sql");
// The same on the named connection (QSqlDatabase::database(name, false)).
bool exec(const QString &connectionName, const QString &statement, const QVariantList &values = {},
          const char *who = "sql");

// All or nothing: begins a transaction on db, runs body and commits only
// when body returns true. When the transaction cannot begin, body returns
// false or throws, or the commit fails, everything body wrote is rolled back,
// one error line is logged and the result is false (a throw is passed on
// after the roll-back). Transactions do not nest: calling it inside another
// transaction on the same connection fails without running body.
bool runInTransaction(QSqlDatabase &db, const std::function<bool()> &body, const char *who = "sql");

} // namespace SqlHelper
