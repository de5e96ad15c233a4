#include "records/operationlog.h"

#include "foundation/settingsstore.h"
#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QThread>

namespace {

constexpr int kTextServiceLevel = 154;
constexpr int kTextUserLevel = 155;
constexpr int kTextNotLoggedIn = 156;

constexpr const char *kCreateConnection = "createRecordDb";
constexpr const char *kWho = "operation log";

const char *const kCreateTable = "CREATE TABLE IF NOT EXISTS RECORD(recordtime     VARCHAR(255),"
                                 "recordpassword VARCHAR(255),remarks        VARCHAR(1024))";
const char *const kInsertRow = "INSERT INTO RECORD(recordtime, recordpassword, remarks) VALUES(?, ?, ?)";

QSqlDatabase recordConnection()
{
    return SqlHelper::sqliteConnection({OperationLogFiles::kConnection, OperationLogFiles::kRecordFile});
}

bool isDate(const QString &text)
{
    return QDate::fromString(text, OperationLogFiles::kDateFormat).isValid();
}

// "<folder>/<date>.db", or "<date>_1.db", "<date>_2.db" ... when taken.
QString freeArchiveName(const QString &folder, const QString &date)
{
    QString path = QStringLiteral("%1/%2.db").arg(folder, date);
    for (int k = 1; QFileInfo::exists(path); ++k)
        path = QStringLiteral("%1/%2_%3.db").arg(folder, date).arg(k);
    return path;
}

} // namespace

void closeAllDatabases(int pauseMs)
{
    for (const char *name : {SettingsStore::kSerialConnection, SettingsStore::kParamConnection,
                             OperationLogFiles::kConnection}) {
        if (QSqlDatabase::contains(name))
            QSqlDatabase::database(name, false).close();
    }
    if (pauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(pauseMs));
}

OperationLog::OperationLog(Clock clock) : m_clock(std::move(clock)) {}

QDateTime OperationLog::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

bool OperationLog::CreateRecordDb()
{
    bool created = false;
    {
        QSqlDatabase db = SqlHelper::openSqlite(
            {kCreateConnection, OperationLogFiles::kRecordFile, QString(), SqlHelper::IfOpen::Reopen});
        if (db.isOpen()) {
            created = SqlHelper::exec(db, kCreateTable, {}, kWho);
            if (created)
                SqlHelper::exec(db, kInsertRow,
                                {QStringLiteral("00.00.00"), QStringLiteral("auto"),
                                 QStringLiteral("自动条目,生成新的数据库")},
                                kWho);
            db.close();
        } else {
            qCritical().noquote() << "operation log: cannot create" << OperationLogFiles::kRecordFile;
        }
    }
    QSqlDatabase::removeDatabase(kCreateConnection);
    return created;
}

bool OperationLog::openDatabase()
{
    // Opening a missing file would make an empty one without the table, and
    // every row written afterwards would be lost.
    if (!QFileInfo::exists(OperationLogFiles::kRecordFile))
        CreateRecordDb();
    if (recordConnection().isOpen())
        return true;
    if (!SqlHelper::openSqlite({OperationLogFiles::kConnection, OperationLogFiles::kRecordFile}).isOpen()) {
        qCritical().noquote() << "operation log: cannot open" << OperationLogFiles::kRecordFile;
        return false;
    }
    return true;
}

void OperationLog::closeDatabase()
{
    if (QSqlDatabase::contains(OperationLogFiles::kConnection))
        QSqlDatabase::database(OperationLogFiles::kConnection, false).close();
}

QString OperationLog::accessLevelName(int accessLevel)
{
    if (accessLevel == 2)
        return uiText(kTextServiceLevel);
    if (accessLevel == 1)
        return uiText(kTextUserLevel);
    return uiText(kTextNotLoggedIn);
}

bool OperationLog::InsertRecord(const QString &text, int accessLevel)
{
    if (!openDatabase())
        return false;
    const QString time = now().toString(OperationLogFiles::kTimeFormat);
    return SqlHelper::exec(recordConnection(), kInsertRow, {time, accessLevelName(accessLevel), text}, kWho);
}

QString OperationLog::recordDir() const
{
    return QDir(OperationLogFiles::kArchiveFolder).absolutePath();
}

bool OperationLog::writeDateFile(const QString &date)
{
    QSaveFile file(OperationLogFiles::kDateFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(date.toLatin1()) != date.size() || !file.commit()) {
        qCritical().noquote() << "operation log: cannot write" << OperationLogFiles::kDateFile;
        return false;
    }
    return true;
}

void OperationLog::prepareDailyMove()
{
    QDir().mkpath(OperationLogFiles::kArchiveFolder);
    QString date;
    QFile file(OperationLogFiles::kDateFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> words = file.readAll().simplified().split(' ');
        date = QString::fromLatin1(words.value(0));
    }
    // A file without a date would name the archive ".db"; the day is then
    // unknown and the file is taken as today's.
    if (!isDate(date)) {
        date = now().date().toString(OperationLogFiles::kDateFormat);
        writeDateFile(date);
    }
    m_recordDate = date;
    SlotCheckDate();
}

bool OperationLog::SlotCheckDate()
{
    const QString today = now().date().toString(OperationLogFiles::kDateFormat);
    if (today == m_recordDate)
        return false;

    closeDatabase();
    QDir().mkpath(OperationLogFiles::kArchiveFolder);
    const QString target = freeArchiveName(recordDir(), m_recordDate);
    if (QFile::rename(OperationLogFiles::kRecordFile, target)) {
        m_lastArchivedFile = target;
        qInfo().noquote() << "operation log: moved" << OperationLogFiles::kRecordFile << "to" << target;
    } else if (QFileInfo::exists(OperationLogFiles::kRecordFile)) {
        qWarning().noquote() << "operation log: cannot move" << OperationLogFiles::kRecordFile << "to" << target
                             << "; it goes on taking rows";
    }
    if (!QFileInfo::exists(OperationLogFiles::kRecordFile))
        CreateRecordDb();

    m_recordDate = today;
    writeDateFile(today);
    return true;
}
