#include "settings/tabs/recordtab.h"

#include "foundation/texttable.h"
#include "records/operationlog.h"
#include "settings/settingsmodel.h"
#include "settings/settingsresources.h"
#include "settingsfakehost.h"
#include "workdir.h"

#include <QDir>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// A day file with table RECORD holding rows (time, level, text).
bool writeDay(const QString &path, const QList<QStringList> &rows, const QString &connection = "writer")
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec("create table RECORD (time text, level text, content text)");
        for (const QStringList &row : rows) {
            q.prepare("insert into RECORD values (?, ?, ?)");
            for (const QString &v : row)
                q.addBindValue(v);
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

class RecordTabTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override
    {
        CurrentLanguage = 0;
        ASSERT_TRUE(QDir(dir.path()).mkpath("RECORD"));
        page.setRecordFolder(dir.file("RECORD"));
        page.setToday(QDate(2026, 12, 13));
    }
    void TearDown() override
    {
        page.hide();
        for (const char *name : {OperationLogFiles::kConnection, SettingsResources::kRecordListConnection}) {
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
    }
    QStringList listed() const
    {
        QStringList names;
        for (int i = 0; i < page.dayList()->count(); ++i)
            names << page.dayList()->item(i)->text();
        return names;
    }

    ScopedWorkDir dir;
    SysParam cur, work;
    FakeSettingsHost host{cur, work};
    SettingsModel model{cur, work, host};
    ScopedDialogAnswers dialogs;
    RecordWidget page{model, nullptr};
};

TEST_F(RecordTabTest, DayNamesNewestFirstBelowToday)
{
    struct Case
    {
        QStringList files;
        QStringList expected;
    };
    const Case cases[] = {
        {{}, {"2026-12-13"}},
        {{"2026-12-01.db", "2026-12-12.db"}, {"2026-12-13", "2026-12-12", "2026-12-01"}},
        {{"2026-11-30.db", "notes.txt", "2026-12-02.db"}, {"2026-12-13", "2026-12-02", "2026-11-30"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.join(',').toStdString());
        ScopedWorkDir folder;
        for (const QString &f : c.files)
            ASSERT_TRUE(folder.write(f, "x"));
        EXPECT_EQ(recordDayNames(folder.path(), QDate(2026, 12, 13)), c.expected);
    }
}

TEST_F(RecordTabTest, TodayShowsTheLiveLogNewestFirstAndADayItsFile)
{
    ASSERT_TRUE(writeDay(dir.file("RECORD.db"), {{"08.00.00", "U", "start"}, {"09.30.00", "U", "later"}}));
    {
        QSqlDatabase live = QSqlDatabase::addDatabase("QSQLITE", OperationLogFiles::kConnection);
        live.setDatabaseName(dir.file("RECORD.db"));
        ASSERT_TRUE(live.open());
    }
    ASSERT_TRUE(writeDay(dir.file("RECORD/2026-12-12.db"), {{"10.00.00", "A", "yesterday"}}));
    page.show();
    EXPECT_EQ(listed(), (QStringList{"2026-12-13", "2026-12-12"}));
    ASSERT_TRUE(page.tableModel());
    EXPECT_EQ(page.tableModel()->rowCount(), 2);
    EXPECT_EQ(page.tableModel()->index(0, 2).data().toString(), QStringLiteral("later"));
    EXPECT_EQ(page.tableModel()->headerData(2, Qt::Horizontal).toString(), uiText(290));
    EXPECT_FALSE(page.table()->horizontalHeader()->sectionsClickable());

    page.dayList()->setCurrentRow(1);
    page.UpdateRecord(page.dayList()->item(1));
    ASSERT_TRUE(page.tableModel());
    EXPECT_EQ(page.tableModel()->rowCount(), 1);
    EXPECT_EQ(page.tableModel()->index(0, 2).data().toString(), QStringLiteral("yesterday"));

    page.dayList()->setCurrentRow(0);
    page.UpdateRecord(page.dayList()->item(0));
    ASSERT_TRUE(page.tableModel());
    EXPECT_EQ(page.tableModel()->rowCount(), 2);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(RecordTabTest, UnreadableDayGivesAnEmptyTableAndAMessage)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"2026-12-10", "this is not a database, only text that fills more than a header would...."},
        {"2026-12-11", QByteArray()}, // empty file: a database without table RECORD
    };
    for (const Case &c : cases)
        ASSERT_TRUE(dir.write(QStringLiteral("RECORD/%1.db").arg(c.name), c.content));
    page.show();
    for (int row = 1; row <= 2; ++row) {
        SCOPED_TRACE(row);
        dialogs.messages.clear();
        page.dayList()->setCurrentRow(row);
        page.UpdateRecord(page.dayList()->item(row));
        EXPECT_EQ(page.tableModel(), nullptr);
        EXPECT_EQ(page.table()->model(), nullptr);
        EXPECT_EQ(dialogs.messages, QStringList{recordUnreadableText(0)});
    }
    // A file removed after the list was made is not created by reading it.
    QFile::remove(dir.file("RECORD/2026-12-10.db"));
    page.dayList()->setCurrentRow(2);
    page.UpdateRecord(page.dayList()->item(2));
    EXPECT_FALSE(QFile::exists(dir.file("RECORD/2026-12-10.db")));
}

} // namespace
