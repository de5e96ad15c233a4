#include "records/dayfilecheck.h"

#include "foundation/dialogseam.h"
#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <atomic>

namespace {
constexpr int kTextStoreBroken = 544;
// SQLite's primary result codes for a file that is no database, or whose
// pages do not hold together.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool movedWithSidecars(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        return false;
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = from + QLatin1String(suffix);
        if (QFileInfo::exists(side) && !QFile::rename(side, to + QLatin1String(suffix)))
            qCritical().noquote() << "result database: cannot move" << side << "aside";
    }
    return true;
}

// Shown once the caller is done: the day change runs inside the cycle and
// must not wait for the operator.
void tellOperator()
{
    const QString text = uiText(kTextStoreBroken);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QTimer::singleShot(0, app, [text] { DialogSeam::warn(text); });
    else
        DialogSeam::warn(text);
}
bool brokenCode(const QSqlError &error)
{
    const int code = error.nativeErrorCode().toInt();
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// True when reading the schema of uri (and with everyPage every page's
// structure) fails as no database or as corrupt.
bool broken(const QString &uri, bool everyPage, QString *why)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("dayFileCheck-%1").arg(++serial);
    bool found = false;
    {
        QSqlDatabase db = SqlHelper::openSqlite(
            {name, uri, QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=200"),
             SqlHelper::IfOpen::Reopen});
        if (db.isOpen()) {
            QSqlQuery query(db);
            // The schema sits in the first pages: a file that is no
            // database, or whose header or schema is broken, fails here.
            if (!query.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                found = brokenCode(query.lastError());
                if (why)
                    *why = query.lastError().text();
            } else if (everyPage) {
                // A damaged page inside the file shows only when it is read:
                // every b-tree page once, without the content checks of a
                // full integrity check.
                if (!query.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
                    found = brokenCode(query.lastError());
                    if (why)
                        *why = query.lastError().text();
                } else if (query.next() && query.value(0).toString() != QLatin1String("ok")) {
                    found = true;
                    if (why)
                        *why = query.value(0).toString().simplified();
                }
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return found;
}
} // namespace

namespace DayFileCheck {

bool readable(const QString &file, QString *why, bool everyPage)
{
    if (!QFileInfo(file).isFile())
        return true;
    // Immutable first: the main file alone is read, its "-wal" and "-shm"
    // stay as they are for whoever looks into a file set aside. What that
    // finds broken is asked once more the ordinary way, with locks and log,
    // so a page caught half written by another program moves nothing.
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    return !broken(uri + QStringLiteral("?immutable=1"), everyPage, why)
           || !broken(uri + QStringLiteral("?mode=ro"), everyPage, why);
}

QString setAside(const QString &file, const QDateTime &now)
{
    const QFileInfo info(file);
    const QString stem = QStringLiteral("%1/%2-corrupt-%3")
                             .arg(info.path(), info.completeBaseName(),
                                  now.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")));
    QString target = stem + QStringLiteral(".db");
    for (int k = 1; QFileInfo::exists(target); ++k)
        target = QStringLiteral("%1_%2.db").arg(stem).arg(k);
    return movedWithSidecars(file, target) ? target : QString();
}

bool recoverUnreadable(const QString &file, const QDateTime &now, bool everyPage)
{
    QString why;
    if (readable(file, &why, everyPage))
        return false;
    const QString target = setAside(file, now);
    if (target.isEmpty()) {
        qCritical().noquote() << "result database:" << file << "cannot be read (" << why
                              << ") and cannot be moved aside; results and counts are not stored";
        // Every later check finds the same file: the operator hears it once.
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            tellOperator();
        return false;
    }
    qCritical().noquote() << "result database:" << file << "cannot be read (" << why << "); moved aside as"
                          << target << "with its -wal and -shm, a new one is made";
    tellOperator();
    return true;
}

} // namespace DayFileCheck
