#include "records/operationlog.h"

#include "foundation/texttable.h"
#include "logcapture.h"
#include "sqlrows.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

namespace {

struct Row
{
    QString time, level, text;
};

// Rows of table RECORD of a file, read through a connection of its own.
QList<Row> readRows(const QString &file)
{
    QList<Row> rows;
    for (const QVariantList &r :
         sqlRows(file, QStringLiteral("SELECT recordtime, recordpassword, remarks FROM RECORD ORDER BY rowid")))
        rows.append({r[0].toString(), r[1].toString(), r[2].toString()});
    return rows;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class OperationLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
    }
    void TearDown() override
    {
        closeAllDatabases(0);
        QSqlDatabase::removeDatabase(OperationLogFiles::kConnection);
        CurrentLanguage = 0;
    }

    QDateTime clockTime{QDate(2026, 12, 11), QTime(9, 5, 7)};
    OperationLog log{[this] { return clockTime; }};
    ScopedWorkDir dir;
};

TEST_F(OperationLogTest, NewFileHasTableAndTheAutoRow)
{
    ASSERT_TRUE(OperationLog::CreateRecordDb());
    const QList<Row> rows = readRows(dir.file("RECORD.db"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].time, "00.00.00");
    EXPECT_EQ(rows[0].level, "auto");
    EXPECT_EQ(rows[0].text, QStringLiteral("自动条目,生成新的数据库"));
}

TEST_F(OperationLogTest, RowsKeepEveryTextAndNameTheLevel)
{
    struct Case
    {
        QString text;
        int level;
        int levelEntry;
    } cases[] = {
        {"plain", 0, 156},
        {"it's the operator's 'quoted' text", 1, 155},
        {"'); DROP TABLE RECORD; --", 2, 154},
        {QStringLiteral("参数组还原为\"A\" \\ %1 ?"), 7, 156},
        {"", -1, 156},
    };
    ASSERT_TRUE(log.openDatabase());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_TRUE(log.InsertRecord(c.text, c.level));
    }
    const QList<Row> rows = readRows(dir.file("RECORD.db"));
    ASSERT_EQ(rows.size(), 1 + int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i + 1].time, "09.05.07");
        EXPECT_EQ(rows[i + 1].level, uiText(cases[i].levelEntry));
        EXPECT_EQ(rows[i + 1].text, cases[i].text);
    }
}

TEST_F(OperationLogTest, LevelNames)
{
    const struct
    {
        int level;
        const char *name;
    } cases[] = {{2, "高级用户"}, {1, "初级用户"}, {0, "未登录"}, {3, "未登录"}, {-1, "未登录"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(OperationLog::accessLevelName(c.level), QString::fromUtf8(c.name));
    }
}

TEST_F(OperationLogTest, LevelNameFollowsTheLanguage)
{
    CurrentLanguage = 1;
    ASSERT_TRUE(log.InsertRecord("x", 1));
    EXPECT_EQ(readRows(dir.file("RECORD.db")).last().level, uiText(155, 1));
    EXPECT_NE(uiText(155, 1), uiText(155, 0));
}

TEST_F(OperationLogTest, ReopensAfterCloseAndRecreatesAMissingFile)
{
    ASSERT_TRUE(log.InsertRecord("first", 0));
    closeAllDatabases(0);
    ASSERT_TRUE(log.InsertRecord("second", 0));
    EXPECT_EQ(readRows(dir.file("RECORD.db")).size(), 3);

    log.closeDatabase();
    ASSERT_TRUE(QFile::remove(dir.file("RECORD.db")));
    ASSERT_TRUE(log.InsertRecord("after removal", 0));
    const QList<Row> rows = readRows(dir.file("RECORD.db"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].level, "auto");
    EXPECT_EQ(rows[1].text, "after removal");
}

TEST_F(OperationLogTest, FailedInsertIsLoggedAsError)
{
    ASSERT_TRUE(log.openDatabase());
    {
        QSqlQuery q(QSqlDatabase::database(OperationLogFiles::kConnection));
        ASSERT_TRUE(q.exec("DROP TABLE RECORD"));
    }
    LogCapture capture;
    EXPECT_FALSE(log.InsertRecord("lost", 0));
    EXPECT_EQ(capture.count("error: operation log"), 1);
}

TEST_F(OperationLogTest, FirstStartWritesTodayAndMovesNothing)
{
    ASSERT_TRUE(log.openDatabase());
    log.prepareDailyMove();
    EXPECT_TRUE(QFileInfo(dir.file("RECORD")).isDir());
    EXPECT_EQ(readFile(dir.file("time.txt")), "2026-12-11");
    EXPECT_EQ(log.recordDate(), "2026-12-11");
    EXPECT_TRUE(QDir(dir.file("RECORD")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(log.recordDir(), QDir(dir.file("RECORD")).absolutePath());
}

TEST_F(OperationLogTest, DateFileDecidesTheDayAtStartUp)
{
    struct Case
    {
        QByteArray content;
        bool moved;
        QString archived;
    } cases[] = {
        {"2026-12-11", false, ""},
        {"2026-12-10", true, "2026-12-10.db"},
        {"2026-12-10\n", true, "2026-12-10.db"},
        {"2026-12-09 trailing words", true, "2026-12-09.db"},
        // No date to name the archive by: the file counts as today's.
        {"", false, ""},
        {"garbage", false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        ScopedWorkDir local;
        ASSERT_TRUE(local.write("time.txt", c.content));
        OperationLog startLog([this] { return clockTime; });
        ASSERT_TRUE(startLog.openDatabase());
        ASSERT_TRUE(startLog.InsertRecord("old day", 0));
        startLog.prepareDailyMove();
        EXPECT_EQ(readFile(local.file("time.txt")), "2026-12-11");
        EXPECT_EQ(QDir(local.file("RECORD")).entryList(QDir::Files),
                  c.moved ? QStringList{c.archived} : QStringList{});
        EXPECT_EQ(readRows(local.file("RECORD.db")).size(), c.moved ? 1 : 2);
        closeAllDatabases(0);
    }
}

TEST_F(OperationLogTest, MidnightMovesTheDayAndStartsAFreshFile)
{
    ASSERT_TRUE(log.openDatabase());
    log.prepareDailyMove();
    ASSERT_TRUE(log.InsertRecord("evening", 0));
    clockTime = QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59));
    EXPECT_FALSE(log.SlotCheckDate());

    clockTime = QDateTime(QDate(2026, 12, 12), QTime(0, 0, 30));
    EXPECT_TRUE(log.SlotCheckDate());
    const QString archived = dir.file("RECORD/2026-12-11.db");
    EXPECT_EQ(QFileInfo(log.lastArchivedFile()).absoluteFilePath(), QFileInfo(archived).absoluteFilePath());
    const QList<Row> old = readRows(archived);
    ASSERT_EQ(old.size(), 2);
    EXPECT_EQ(old[1].text, "evening");
    const QList<Row> fresh = readRows(dir.file("RECORD.db"));
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].level, "auto");
    EXPECT_EQ(readFile(dir.file("time.txt")), "2026-12-12");
    EXPECT_EQ(log.recordDate(), "2026-12-12");

    // The next row goes to the new file.
    ASSERT_TRUE(log.InsertRecord("morning", 0));
    EXPECT_EQ(readRows(dir.file("RECORD.db")).last().text, "morning");
    EXPECT_EQ(readRows(archived).size(), 2);
}

TEST_F(OperationLogTest, AnArchivedDayIsNeverReplaced)
{
    ASSERT_TRUE(dir.write("RECORD/2026-12-11.db", "earlier archive"));
    ASSERT_TRUE(dir.write("RECORD/2026-12-11_1.db", "second archive"));
    ASSERT_TRUE(log.openDatabase());
    log.prepareDailyMove();
    ASSERT_TRUE(log.InsertRecord("today", 0));

    clockTime = clockTime.addDays(1);
    ASSERT_TRUE(log.SlotCheckDate());
    EXPECT_EQ(readFile(dir.file("RECORD/2026-12-11.db")), "earlier archive");
    EXPECT_EQ(readFile(dir.file("RECORD/2026-12-11_1.db")), "second archive");
    EXPECT_EQ(readRows(dir.file("RECORD/2026-12-11_2.db")).last().text, "today");
}

TEST_F(OperationLogTest, DateFileIsReplacedWhole)
{
    // A leftover longer text must not survive behind the new date.
    ASSERT_TRUE(dir.write("time.txt", "2026-12-10 and a long tail of old text"));
    ASSERT_TRUE(log.openDatabase());
    log.prepareDailyMove();
    EXPECT_EQ(readFile(dir.file("time.txt")), "2026-12-11");
    EXPECT_TRUE(QDir(dir.path()).entryList({"time.txt.*", "*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
