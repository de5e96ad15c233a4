#pragma once
// The one way the stores talk SQL: prepare, bind values (never text pasted
// into a statement), execute, and on failure write exactly one log line at
// error level naming the statement, the connection (where the call names
// it; a QSqlQuery does not say which connection it runs on) and the
// driver's error.
// Every function returns false on failure and true only when the statement
// really ran. GUI thread or the thread that owns the connection.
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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace SqlHelper {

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
