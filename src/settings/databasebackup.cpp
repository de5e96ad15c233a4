#include "settings/databasebackup.h"

#include "settings/filecopy.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace DatabaseBackup {
namespace {

// Pages copied per step: between steps the program's writers get the
// database; a write by another connection restarts the copy.
constexpr int kPagesPerStep = 256;
constexpr int kBusyTimeoutMs = 2000;
constexpr int kMaxBusyRetries = 50;
constexpr int kBusyPauseMs = 20;

struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

bool exec(sqlite3 *db, const char *sql, QString *firstValue = nullptr)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW && firstValue)
        *firstValue = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE;
}

bool unreadable(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Steps until done. A copy that keeps being restarted by writers is
// finished in one step, which holds a read transaction to the end.
int runBackup(sqlite3_backup *backup)
{
    int steps = 0;
    int maxSteps = 0;
    int busy = 0;
    int pages = kPagesPerStep;
    for (;;) {
        const int rc = sqlite3_backup_step(backup, pages);
        if (rc == SQLITE_DONE)
            return rc;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busy > kMaxBusyRetries)
                return rc;
            sqlite3_sleep(kBusyPauseMs);
            continue;
        }
        if (rc != SQLITE_OK)
            return rc;
        if (maxSteps == 0)
            maxSteps = 4 * (sqlite3_backup_pagecount(backup) / kPagesPerStep + 1) + 8;
        if (++steps > maxSteps)
            pages = -1;
    }
}

} // namespace

bool isDatabaseFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

Result copy(const QString &source, const QString &target, QString *why)
{
    auto fail = [why](Result result, const QString &reason) {
        if (why)
            *why = reason;
        return result;
    };
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);

    Connection from;
    // Read and write, so a write-ahead log left by a crash can be recovered;
    // nothing is written to it.
    const int opened = sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK) {
        if (!QFileInfo::exists(source))
            return fail(Result::Vanished, QStringLiteral("%1 is gone").arg(source));
        return fail(Result::Failed, QStringLiteral("cannot open %1: %2").arg(source, from.error()));
    }
    sqlite3_busy_timeout(from.db, kBusyTimeoutMs);

    Result result = Result::Failed;
    QString reason;
    {
        Connection to;
        if (sqlite3_open_v2(QFile::encodeName(part).constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK) {
            reason = QStringLiteral("cannot make %1: %2").arg(part, to.error());
        } else if (sqlite3_backup *backup = sqlite3_backup_init(to.db, "main", from.db, "main")) {
            const int stepped = runBackup(backup);
            const int finished = sqlite3_backup_finish(backup);
            QString check;
            if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
                const int rc = stepped != SQLITE_DONE ? stepped : finished;
                result = unreadable(rc) ? Result::NotReadable : Result::Failed;
                reason = QStringLiteral("backup of %1: %2").arg(source, QString::fromUtf8(sqlite3_errstr(rc)));
            } else if (!exec(to.db, "PRAGMA journal_mode=DELETE")
                       || !exec(to.db, "PRAGMA quick_check", &check) || check != QLatin1String("ok")) {
                // The copy is read back from where it was written.
                reason = QStringLiteral("backup of %1 does not check: %2").arg(source, check.isEmpty() ? to.error() : check);
            } else {
                result = Result::Copied;
            }
        } else {
            reason = QStringLiteral("backup of %1: %2").arg(source, to.error());
        }
    }
    if (result == Result::Copied && !FileCopy::replaceByRename(part, target)) {
        result = Result::Failed;
        reason = QStringLiteral("cannot put %1 in place").arg(target);
    }
    if (result != Result::Copied) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
        return fail(result, reason);
    }
    return Result::Copied;
}

} // namespace DatabaseBackup
