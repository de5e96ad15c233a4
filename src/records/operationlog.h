#pragma once
// The operation log: table RECORD of "RECORD.db" in the working directory,
// one row per operator action, alarm and settings change, and its daily move
// into "./RECORD/<yyyy-MM-dd>.db" once the date has changed. "time.txt" holds
// the date of the current "RECORD.db". GUI thread only; the date comes from an
// injectable clock so tests can cross midnight.
#include <QDateTime>
#include <QString>
#include <functional>

namespace OperationLogFiles {
constexpr const char *kRecordFile = "RECORD.db";
constexpr const char *kConnection = "dbRecord";
constexpr const char *kDateFile = "time.txt";
constexpr const char *kArchiveFolder = "./RECORD";
constexpr const char *kDateFormat = "yyyy-MM-dd";
constexpr const char *kTimeFormat = "hh.mm.ss";
} // namespace OperationLogFiles

// Closes "dbT", "dbIn" and "dbRecord" in this order (the connections of
// "SN.db", "PARAM.db" and "RECORD.db"), then pauses pauseMs so the files are
// settled before a restart or power-off replaces or cuts them.
void closeAllDatabases(int pauseMs = 500);

class OperationLog
{
public:
    using Clock = std::function<QDateTime()>;
    // Without a clock the local time is used.
    explicit OperationLog(Clock clock = Clock());

    // Creates "RECORD.db" with table RECORD and its first 'auto' row; true
    // when the table was created. A file that already has the table keeps it.
    static bool CreateRecordDb();
    // Start-up: creates "RECORD.db" when missing and opens "dbRecord".
    bool openDatabase();
    // Closes "dbRecord"; the next InsertRecord opens it again.
    void closeDatabase();

    // Appends one row: now as "hh.mm.ss", the name of accessLevel (2, 1,
    // other) in the current language, and the text as given. Values are
    // bound, so no text can break the statement. False when the row was not
    // written (logged at error level).
    bool InsertRecord(const QString &text, int accessLevel);

    // Start-up: makes "./RECORD" when missing, takes recordDate from
    // "time.txt" (first word) or writes today into it, then runs
    // SlotCheckDate once.
    void prepareDailyMove();
    // When today differs from recordDate: closes "dbRecord", moves
    // "RECORD.db" into "./RECORD" under recordDate (a name already taken
    // there gets "_1", "_2", ... so no archived day is ever replaced), makes a
    // new "RECORD.db" and writes today into "time.txt". True when a day
    // change was handled.
    bool SlotCheckDate();

    QString recordDate() const { return m_recordDate; }
    // Absolute path of "./RECORD".
    QString recordDir() const;
    // Where the last move put the day's file; empty before any move.
    QString lastArchivedFile() const { return m_lastArchivedFile; }

    // TextTable entry 154, 155 or 156 for levels 2, 1 and any other.
    static QString accessLevelName(int accessLevel);

private:
    QDateTime now() const;
    bool writeDateFile(const QString &date);

    Clock m_clock;
    QString m_recordDate;
    QString m_lastArchivedFile;
};
