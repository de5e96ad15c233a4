#include "foundation/sqlhelper.h"

#include "foundationfixtures.h"
#include "workdir.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class SqlHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "sqlhelper");
        db.setDatabaseName(work.file("t.db"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(SqlHelper::exec(db, "create table t (k text primary key, v integer)"));
    }

    void TearDown() override
    {
        QSqlDatabase::database("sqlhelper", false).close();
        QSqlDatabase::removeDatabase("sqlhelper");
    }

    static QSqlDatabase db() { return QSqlDatabase::database("sqlhelper", false); }

    static QStringList rows()
    {
        QSqlQuery q(db());
        EXPECT_TRUE(SqlHelper::exec(q, "select k, v from t order by k"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }

    ScopedWorkDir work;
};

TEST_F(SqlHelperTest, BoundValuesStayValuesEvenWhenTheyLookLikeSql)
{
    const QString hostile = "x'); drop table t; --";
    ASSERT_TRUE(SqlHelper::exec(db(), "insert into t values(?, ?)", {hostile, 1}));
    ASSERT_TRUE(SqlHelper::exec("sqlhelper", "insert into t values(?, ?)", {"b", 2}));
    QSqlQuery q(db());
    ASSERT_TRUE(SqlHelper::execNamed(q, "update t set v=:value where k=:key", {{":key", hostile}, {"value", 7}}));
    EXPECT_EQ(q.numRowsAffected(), 1);
    EXPECT_EQ(rows(), QStringList({"b=2", hostile + "=7"}));
}

TEST_F(SqlHelperTest, EveryFailureIsFalseWithOneErrorLineNamingStatementAndWho)
{
    struct Case
    {
        const char *name;
        std::function<bool()> call;
        QString expected; // part of the one error line
    };
    const Case cases[] = {
        {"syntax", [] { return SqlHelper::exec(db(), "insret into t values(?, ?)", {"a", 1}, "records"); },
         "records: statement on sqlhelper failed: insret into t"},
        {"syntax through a query",
         [] {
             QSqlQuery q(db());
             return SqlHelper::exec(q, "selec k from t", {}, "records");
         },
         "records: statement failed: selec k from t -- "},
        {"too few values", [] { return SqlHelper::exec(db(), "insert into t values(?, ?)", {"a"}, "records"); },
         "insert into t values(?, ?)"},
        {"too many values", [] { return SqlHelper::exec(db(), "insert into t values(?, ?)", {"a", 1, 2}, "records"); },
         "insert into t values(?, ?)"},
        {"missing named value",
         [] {
             QSqlQuery q(db());
             return SqlHelper::execNamed(q, "insert into t values(:k, :v)", {{"k", "a"}}, "records");
         },
         "no value for :v"},
        {"constraint", [] { return SqlHelper::exec(db(), "insert into t values(?, ?)", {"dup", 1}, "records"); },
         "UNIQUE"},
        {"unknown connection", [] { return SqlHelper::exec(QString("nowhere"), "select 1", {}, "records"); },
         "no such connection"},
    };
    ASSERT_TRUE(SqlHelper::exec(db(), "insert into t values(?, ?)", {"dup", 0}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        EXPECT_FALSE(c.call());
        ASSERT_EQ(log.messages().size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.messages().at(0).startsWith("error: records: ")) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.messages().at(0).contains(c.expected)) << log.lines().join('\n').toStdString();
    }
    EXPECT_EQ(rows(), QStringList({"dup=0"})) << "no failed statement stored anything";
}

TEST_F(SqlHelperTest, ClosedConnectionFailsInsteadOfReportingSuccess)
{
    db().close();
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_FALSE(SqlHelper::exec(db(), "insert into t values(?, ?)", {"a", 1}, "store"));
    QSqlDatabase handle = db();
    EXPECT_FALSE(SqlHelper::runInTransaction(handle, [] { return true; }, "store"));
    EXPECT_EQ(log.messages().size(), 2) << log.lines().join('\n').toStdString();
}

TEST_F(SqlHelperTest, TransactionCommitsOnlyWhenTheBodySaysSo)
{
    QSqlDatabase handle = db();
    const auto writeTwo = [](const char *second) {
        return SqlHelper::exec(db(), "insert into t values(?, ?)", {"a", 1})
            && SqlHelper::exec(db(), second, {"b", 2});
    };

    struct Case
    {
        const char *name;
        std::function<bool()> body;
        bool expected;
        QStringList rowsAfter;
    };
    const Case cases[] = {
        {"second statement fails", [&] { return writeTwo("insert into nosuch values(?, ?)"); }, false, {}},
        {"body declines after writing", [&] { return writeTwo("insert into t values(?, ?)") && false; }, false, {}},
        {"body succeeds", [&] { return writeTwo("insert into t values(?, ?)"); }, true, {"a=1", "b=2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SqlHelper::exec(db(), "delete from t"));
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        EXPECT_EQ(SqlHelper::runInTransaction(handle, c.body, "store"), c.expected);
        EXPECT_EQ(rows(), c.rowsAfter);
        if (!c.expected)
            EXPECT_TRUE(log.lines().join('\n').contains("error: store: transaction on sqlhelper rolled back"))
                << log.lines().join('\n').toStdString();
        else
            EXPECT_TRUE(log.messages().isEmpty()) << log.lines().join('\n').toStdString();
    }
}

TEST_F(SqlHelperTest, ThrowingBodyIsRolledBackAndTheConnectionStaysUsable)
{
    QSqlDatabase handle = db();
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_THROW(SqlHelper::runInTransaction(handle,
                                             [] {
                                                 SqlHelper::exec(db(), "insert into t values(?, ?)", {"a", 1});
                                                 throw std::runtime_error("boom");
                                                 return true;
                                             }),
                 std::runtime_error);
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_TRUE(SqlHelper::runInTransaction(handle, [] { return SqlHelper::exec(db(), "insert into t values('c', 3)"); }));
    EXPECT_EQ(rows(), QStringList({"c=3"}));
}

TEST_F(SqlHelperTest, NestedTransactionFailsWithoutRunningItsBody)
{
    QSqlDatabase handle = db();
    bool innerRan = false;
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_FALSE(SqlHelper::runInTransaction(handle, [&] {
        SqlHelper::exec(db(), "insert into t values('a', 1)");
        return SqlHelper::runInTransaction(handle, [&] { innerRan = true; return true; });
    }));
    EXPECT_FALSE(innerRan);
    EXPECT_TRUE(rows().isEmpty()) << "the outer transaction took its write back";
}

// Which file a connection has really open: the name it was given may have
// changed since it was opened.
QString openFile(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    return SqlHelper::exec(q, "select file from pragma_database_list where name = 'main'") && q.next()
               ? q.value(0).toString()
               : QString();
}

TEST(SqliteOpen, EachWayOfOpeningDoesWhatItsStoreAsksFor)
{
    ScopedWorkDir work;
    const QString a = work.file("a.db");
    const QString b = work.file("b.db");
    const QString missing = work.file("missing.db");
    const QString noFolder = work.file("no/such/folder/c.db");
    constexpr auto Reopen = SqlHelper::IfOpen::Reopen;
    struct Case
    {
        const char *name;
        bool openAFirst;       // the connection is registered and open on a.db before
        SqlHelper::SqliteConnection how;
        bool open;             // open afterwards
        QString file;          // the file it has open, when open
        QString error;         // empty: any text, only for a failed open
        bool created;          // how.file exists afterwards
    };
    const Case cases[] = {
        {"new connection", false, {"probe", b}, true, b, {}, true},
        {"a store that stays open keeps its file", true, {"probe", b}, true, a, {}, false},
        {"a reader moves to the next file", true, {"probe", b, {}, Reopen}, true, b, {}, true},
        {"a file that must exist is not made", false, {"probe", missing, {}, Reopen, SqlHelper::IfMissing::Fail},
         false, {}, SqlHelper::kFileMissing, false},
        {"read-only does not make a file", false, {"probe", missing, "QSQLITE_OPEN_READONLY", Reopen}, false, {}, {}, false},
        {"a folder that is not there", false, {"probe", noFolder, {}, Reopen}, false, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(b);
        {
            if (c.openAFirst) {
                ASSERT_TRUE(SqlHelper::openSqlite({"probe", a}).isOpen());
            }
            LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
            QString error;
            const QSqlDatabase db = SqlHelper::openSqlite(c.how, &error);
            EXPECT_TRUE(db.isValid());
            EXPECT_EQ(db.isOpen(), c.open) << error.toStdString();
            if (c.open) {
                EXPECT_EQ(openFile(db), c.file);
            } else {
                EXPECT_FALSE(error.isEmpty());
                if (!c.error.isEmpty()) {
                    EXPECT_EQ(error, c.error);
                }
            }
            EXPECT_EQ(QFile::exists(c.how.file), c.created);
            EXPECT_TRUE(log.messages().isEmpty()) << "the store logs a failed open in its own words";
            EXPECT_EQ(QSqlDatabase::connectionNames().count("probe"), 1) << "one connection under the name";
        }
        SqlHelper::removeConnection("probe");
        EXPECT_FALSE(QSqlDatabase::contains("probe"));
    }
    SqlHelper::removeConnection("never made");
}

TEST(SqliteOpen, ReadOnlyOptionsReachTheDriver)
{
    ScopedWorkDir work;
    {
        ASSERT_TRUE(SqlHelper::exec(SqlHelper::openSqlite({"probe", work.file("r.db")}), "create table t (v integer)"));
        QSqlDatabase reader =
            SqlHelper::openSqlite({"probe", work.file("r.db"), "QSQLITE_OPEN_READONLY", SqlHelper::IfOpen::Reopen});
        ASSERT_TRUE(reader.isOpen());
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        EXPECT_FALSE(SqlHelper::exec(reader, "insert into t values(1)"));
    }
    SqlHelper::removeConnection("probe");
}

TEST(SqliteOpen, AClosedConnectionKeepsWhatItIsNotToldAnew)
{
    ScopedWorkDir work;
    const QString a = work.file("a.db");
    const QString b = work.file("b.db");
    const QString busy = "QSQLITE_BUSY_TIMEOUT=1234";
    struct Case
    {
        const char *name;
        bool open;             // openSqlite, else sqliteConnection
        SqlHelper::SqliteConnection how;
        QString file;          // the file it is pointed at afterwards
        QString options;       // the options it is pointed at afterwards
    };
    const Case cases[] = {
        {"a store names its file again", false, {"probe", a}, a, busy},
        {"a store names another file", false, {"probe", b}, b, busy},
        {"a store names new options", false, {"probe", a, "QSQLITE_OPEN_READONLY"}, a, "QSQLITE_OPEN_READONLY"},
        {"a store takes it by name", false, {"probe"}, a, busy},
        {"opened again by name", true, {"probe"}, a, busy},
        {"opened on a file without options", true, {"probe", b}, b, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QSqlDatabase first = SqlHelper::openSqlite({"probe", a, busy});
            ASSERT_TRUE(first.isOpen());
            first.close();
            const QSqlDatabase db = c.open ? SqlHelper::openSqlite(c.how) : SqlHelper::sqliteConnection(c.how);
            EXPECT_EQ(db.isOpen(), c.open);
            EXPECT_EQ(db.databaseName(), c.file);
            EXPECT_EQ(db.connectOptions(), c.options);
        }
        SqlHelper::removeConnection("probe");
    }
}

TEST(SqliteOpen, OpeningByNameRegistersNothing)
{
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    QString error;
    EXPECT_FALSE(SqlHelper::openRegistered("never made", &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QSqlDatabase::contains("never made"));
}

TEST(SqliteOpen, AnUnusableConnectionSaysWhy)
{
    ScopedWorkDir work;
    const QString file = work.file("t.db");
    std::unique_ptr<QThread> owner(QThread::create([&] { SqlHelper::openSqlite({"theirs", file}); }));
    owner->start();
    ASSERT_TRUE(owner->wait(30000));
    {
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        QSqlDatabase::addDatabase("NO_SUCH_DRIVER", "nodriver");
    }
    struct Case
    {
        const char *name;
        QString connection;
        const char *says;
        const char *doesNotSay;
    };
    const Case cases[] = {
        {"held by another thread", "theirs", "belongs to another thread", "Driver not loaded"},
        {"its driver did not load", "nodriver", "Driver not loaded", "another thread"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        QString error;
        EXPECT_FALSE(SqlHelper::openSqlite({c.connection, file, {}, SqlHelper::IfOpen::Reopen}, &error).isOpen());
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        EXPECT_FALSE(error.contains(c.doesNotSay)) << error.toStdString();
    }
    QSqlDatabase::removeDatabase("theirs");
    QSqlDatabase::removeDatabase("nodriver");
}

TEST(SqliteOpen, AConnectionOfAnotherThreadIsNotTakenOver)
{
    ScopedWorkDir work;
    const QString file = work.file("t.db");
    std::unique_ptr<QThread> owner(QThread::create([&] { SqlHelper::openSqlite({"theirs", file}); }));
    owner->start();
    ASSERT_TRUE(owner->wait(30000));
    QString error;
    {
        LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
        EXPECT_FALSE(SqlHelper::openSqlite({"theirs", file, {}, SqlHelper::IfOpen::Reopen}, &error).isValid());
        EXPECT_FALSE(SqlHelper::sqliteConnection({"theirs", file}).isValid());
    }
    EXPECT_TRUE(error.contains("another thread")) << error.toStdString();
    EXPECT_TRUE(QSqlDatabase::contains("theirs"));
    QSqlDatabase::removeDatabase("theirs");
}

} // namespace
