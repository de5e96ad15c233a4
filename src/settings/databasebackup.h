#pragma once
// Copies of SQLite databases that other connections keep writing to, through
// SQLite's online backup: the copy is one consistent state of the database,
// with what its write-ahead log holds, in a single file (rollback journal
// mode), checked after it was written. The USB export uses it. Any thread.
#include <QString>

namespace DatabaseBackup {

// Whether the file begins with the SQLite header.
bool isDatabaseFile(const QString &path);

enum class Result {
    Copied,
    Vanished,     // the source was gone before it could be opened
    NotReadable,  // SQLite cannot read it as a database (damaged): not copied
    Failed,       // the copy could not be written or checked
};

// Backs source up into target (replaced only by a complete, checked copy,
// through "<target>.part"). why gets a reason when the result is not Copied.
Result copy(const QString &source, const QString &target, QString *why = nullptr);

} // namespace DatabaseBackup
