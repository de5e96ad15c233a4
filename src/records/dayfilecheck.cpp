#include "records/dayfilecheck.h"

#include "foundation/dialogseam.h"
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
// True when reading the schema of uri fails as no database or as corrupt.
bool schemaBroken(const QString &uri, QString *why)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("dayFileCheck-%1").arg(++serial);
    bool broken = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=200"));
        if (db.open()) {
            QSqlQuery query(db);
            // The schema sits in the first pages: a file that is no
            // database, or whose header or schema is broken, fails here.
            if (!query.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                const int code = query.lastError().nativeErrorCode().toInt();
                broken = code == kSqliteCorrupt || code == kSqliteNotADatabase;
                if (why)
                    *why = query.lastError().text();
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return broken;
}
} // namespace

namespace DayFileCheck {

bool readable(const QString &file, QString *why)
{
    if (!QFileInfo(file).isFile())
        return true;
    // Immutable first: the main file alone is read, its "-wal" and "-shm"
    // stay as they are for whoever looks into a file set aside. What that
    // finds broken is asked once more the ordinary way, with locks and log,
    // so a page caught half written by another program moves nothing.
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString();
    return !schemaBroken(uri + QStringLiteral("?immutable=1"), why) || !schemaBroken(uri + QStringLiteral("?mode=ro"), why);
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

bool recoverUnreadable(const QString &file, const QDateTime &now)
{
    QString why;
    if (readable(file, &why))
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
