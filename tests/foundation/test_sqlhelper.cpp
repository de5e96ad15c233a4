#include "foundation/sqlhelper.h"

#include "foundationfixtures.h"
#include "workdir.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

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

} // namespace
