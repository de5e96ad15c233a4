// The advanced page's group and clock buttons over the real maintenance
// flows: which group they act on, what they leave of the factory group, and
// what they do with the working copy the dialog edits.
#include "settings/maintenanceflows.h"
#include "settings/systemparamdialog.h"
#include "settings/tabs/advancedtab.h"

#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "settingsfakehost.h"
#include "settingstestfiles.h"
#include "widgets/editbox.h"
#include "widgets/widgetkit.h"

#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

class AdvancedGroupsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override
    {
        CurrentLanguage = 0;
        // A detection function is on, or the commit refuses.
        cur.enableDefect = 1;
        cur.maxOffset = 100;
        cur.paramGroupIndex = 0;
        work = cur;
        ASSERT_TRUE(dir.write("PARAM.db", "working"));
        ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
        ASSERT_TRUE(dir.write("paraGroup/default/SN.db", "factory serials"));
        ASSERT_TRUE(dir.write("paraGroup/default/20clearsh.tar.gz", "factory archive"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/PARAM.db", "A"));
        ASSERT_TRUE(dir.write("paraGroup/mouldB/PARAM.db", "B"));

        MaintenanceHost maintenance;
        maintenance.cameraCount = [] { return 1; };
        maintenance.detectCount = [] { return 1; };
        maintenance.currentSettings = [this] { return &cur; };
        maintenance.insertRecord = [this](const QString &text) { events << "log: " + text; };
        maintenance.flushAll = [this] { events << "flush"; };
        maintenance.restart = [this] { events << "restart"; };
        maintenance.pause = [](int) {};
        maintenance.showProgress = false;
        flows = std::make_unique<MaintenanceFlows>(std::move(maintenance));
        previous = setAdvancedActions(flows.get());
        dialog = std::make_unique<SystemParamDialog>(cur, work, host);
        page = dialog->advancedPage();
    }
    void TearDown() override
    {
        dialog.reset();
        setAdvancedActions(previous);
    }

    void click(const char *objectName)
    {
        QPushButton *button = page->button(QLatin1String(objectName));
        ASSERT_NE(button, nullptr) << objectName;
        button->click();
    }

    ScopedWorkDir dir;
    SysParam cur;
    SysParam work;
    FakeSettingsHost host{cur, work};
    ScopedDialogAnswers dialogs{1};
    QStringList events;
    std::unique_ptr<MaintenanceFlows> flows;
    AdvancedActions *previous = nullptr;
    std::unique_ptr<SystemParamDialog> dialog;
    AdvanceParamWidget *page = nullptr;
};

TEST_F(AdvancedGroupsTest, RestoreRightAfterOpeningRestoresTheShownGroup)
{
    ASSERT_EQ(page->groupCombo()->currentText(), QStringLiteral("default"));
    ASSERT_TRUE(page->groupNameEdit()->text().isEmpty());
    click("pCButtonRestore");
    EXPECT_EQ(dialogs.questions, QStringList{uiText(285)});
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(events.value(events.size() - 1), QStringLiteral("restart"));
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "factory");
}

TEST_F(AdvancedGroupsTest, RestoreAndDeleteTakeTheShownGroupNotTheTypedName)
{
    page->groupCombo()->setCurrentIndex(1);
    ASSERT_EQ(page->groupNameEdit()->text(), QStringLiteral("mouldA"));
    page->groupNameEdit()->setText(QStringLiteral("mouldB"));

    click("pCButtonDelete");
    EXPECT_EQ(dialogs.questions, QStringList{uiText(287)});
    EXPECT_FALSE(QFileInfo::exists(dir.file("paraGroup/mouldA")));
    EXPECT_TRUE(QFileInfo(dir.file("paraGroup/mouldB/PARAM.db")).isFile());
    // The item that took the deleted one's place is shown, and named.
    EXPECT_EQ(page->groupCombo()->currentText(), QStringLiteral("mouldB"));
    EXPECT_EQ(page->groupNameEdit()->text(), QStringLiteral("mouldB"));

    page->groupCombo()->setCurrentIndex(0);
    page->groupNameEdit()->setText(QStringLiteral("mouldB"));
    click("pCButtonRestore");
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "factory");
    EXPECT_TRUE(events.contains("log: " + uiText(286).arg("default"))) << events.join(" | ").toStdString();
}

TEST_F(AdvancedGroupsTest, ABackupOverDefaultLeavesTheFactoryGroupWhole)
{
    page->groupNameEdit()->setText(QStringLiteral("default"));
    click("pCButtonBackup");
    EXPECT_EQ(readFile(dir.file("paraGroup/default/PARAM.db")), "factory");
    EXPECT_EQ(readFile(dir.file("paraGroup/default/SN.db")), "factory serials");
    EXPECT_EQ(readFile(dir.file("paraGroup/default/20clearsh.tar.gz")), "factory archive");
    EXPECT_EQ(dialogs.messages.size(), 1) << "the operator is told why nothing was backed up";
    EXPECT_EQ(cur.paramGroupIndex, 0);
}

TEST_F(AdvancedGroupsTest, ABackupKeepsTheGroupIndexOfTheWorkingCopyInStep)
{
    page->groupNameEdit()->setText(QStringLiteral("mouldC"));
    click("pCButtonBackup");
    // default, mouldA, mouldB, mouldC
    EXPECT_EQ(cur.paramGroupIndex, 3);
    EXPECT_EQ(work.paramGroupIndex, 3);
    EXPECT_EQ(readFile(dir.file("sysadd.txt")), "3\n");
    EXPECT_EQ(page->groupCombo()->currentText(), QStringLiteral("mouldC"));

    dialogs.questions.clear();
    host.records.clear();
    dialog->acceptDialog();
    EXPECT_EQ(dialog->lastOutcome(), CommitOutcome::Unchanged);
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.join(" | ").toStdString();
    EXPECT_TRUE(host.records.isEmpty()) << host.records.join(" | ").toStdString();
    EXPECT_EQ(cur.paramGroupIndex, 3);
    EXPECT_EQ(readFile(dir.file("sysadd.txt")), "3\n");
}

TEST_F(AdvancedGroupsTest, SettingTheTimeStoresAndCommitsTheDialogBeforeTheClockAndTheReboot)
{
    SysCmd::ScopedFakeRunner fake;
    int offsetWhenClockSet = -1;
    int savesWhenClockSet = -1;
    fake->onRun = [&](const SysCmd::Call &call, SysCmd::Result *) {
        if (call.program == QLatin1String("date")) {
            offsetWhenClockSet = cur.maxOffset;
            savesWhenClockSet = host.saves;
        }
    };
    // The time editor is not shown here; the flow gets its confirmation.
    MaintenanceHost maintenance;
    maintenance.currentSettings = [this] { return &cur; };
    maintenance.insertRecord = [this](const QString &text) { events << "log: " + text; };
    maintenance.flushAll = [this] { events << "flush"; };
    maintenance.pause = [](int) {};
    maintenance.chooseDateTime = [](QWidget *) { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)); };
    MaintenanceFlows timeFlows(maintenance);
    setAdvancedActions(&timeFlows);

    page->box(AdvanceParamWidget::MaxOffset)->setValue(250);
    click("pBtnModifyTime");
    EXPECT_EQ(dialogs.questions.value(0), uiText(402));
    EXPECT_EQ(offsetWhenClockSet, 250) << "the edit is committed before the clock changes";
    EXPECT_GE(savesWhenClockSet, 1);
    EXPECT_EQ(cur.maxOffset, 250);
    EXPECT_EQ(fake->commandLines(), (QStringList{"date -s '2027-01-02 03:04:05'", "hwclock --systohc", "reboot"}));
    setAdvancedActions(flows.get());
}

} // namespace
