#include "settings/maintenanceflows.h"

#include "settings/maintenanceprogress.h"
#include "settings/versiondownloaddialog.h"

#include "foundation/dialogseam.h"
#include "foundation/quitonsignal.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "settingstestfiles.h"
#include "updateserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Answers the questions from a list (1 when the list runs out is never
// assumed: an unexpected question is a failure) and records every text.
class ScriptedDialogs
{
public:
    ScriptedDialogs()
    {
        m_previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            seen << "ask: " + text;
            if (answers.isEmpty()) {
                ADD_FAILURE() << "unexpected question " << text.toStdString();
                return 0;
            }
            return answers.takeFirst();
        });
        m_previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { seen << "warn: " + text; });
        m_previousInform =
            DialogSeam::setInformHandler([this](const QString &text, QWidget *) { seen << "inform: " + text; });
    }
    ~ScriptedDialogs()
    {
        DialogSeam::setAskHandler(m_previousAsk);
        DialogSeam::setWarnHandler(m_previousWarn);
        DialogSeam::setInformHandler(m_previousInform);
    }
    QList<int> answers;
    QStringList seen;

private:
    DialogSeam::AskHandler m_previousAsk;
    DialogSeam::WarnHandler m_previousWarn;
    DialogSeam::WarnHandler m_previousInform;
};

class MaintenanceFlowsTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(dir.write("PARAM.db", "working"));
        ASSERT_TRUE(dir.write("cammer11/template0.bmp", "w11"));
        ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/PARAM.db", "A"));
        ASSERT_TRUE(dir.write("originalimage/cammer11/raw.bmp", "raw"));

        host.cameraCount = [] { return 1; };
        host.detectCount = [] { return 1; };
        host.currentSettings = [this] { return &current; };
        host.insertRecord = [this](const QString &text) { events << "log: " + text; };
        host.flushAll = [this] { events << "flush"; };
        host.closeCameras = [this] { events << "close cameras"; };
        host.restart = [this] { events << "restart"; };
        host.exitProgram = [this] { events << "exit"; };
        host.pause = [](int) {};
        host.mountStick = [this] {
            events << "mount";
            return stickAfterTries-- > 0 ? QString() : paths.mountRoot;
        };
    }

    SysParam current;
    MaintenanceHost host;
    QStringList events;
    int stickAfterTries = 0;
};

TEST_F(MaintenanceFlowsTest, BackupAsksTwiceForAnExistingNameAndCancelKeepsTheOldGroup)
{
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    int commits = 0;
    dialogs.answers = {1, 0};
    flows.backupGroup("mouldA", [&] { ++commits; }, nullptr);
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(283), "ask: " + uiText(284)}));
    EXPECT_EQ(commits, 1) << "the settings are committed before the copy";
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldA/PARAM.db")), "A");

    dialogs.seen.clear();
    dialogs.answers = {1, 1};
    flows.backupGroup("mouldA", [&] { ++commits; }, nullptr);
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldA/PARAM.db")), "working");
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldA/cammer11/template0.bmp")), "w11");
    EXPECT_EQ(current.paramGroupIndex, 1);
}

TEST_F(MaintenanceFlowsTest, BadGroupNamesAreRefusedBeforeAnyQuestion)
{
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    struct Case
    {
        QString name;
        bool emptyText;
    } cases[] = {{"", true}, {"..", false}, {"../paraGroup", false}, {"a\"b", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        for (auto action : {0, 1, 2}) {
            dialogs.seen.clear();
            if (action == 0)
                flows.backupGroup(c.name, [] { ADD_FAILURE() << "no commit"; }, nullptr);
            else if (action == 1)
                flows.restoreGroup(c.name, nullptr);
            else
                flows.deleteGroup(c.name, nullptr);
            ASSERT_EQ(dialogs.seen.size(), 1);
            EXPECT_TRUE(dialogs.seen[0].startsWith("warn: "));
            EXPECT_EQ(dialogs.seen[0] == "warn: " + uiText(282), c.emptyText);
        }
    }
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.file("paraGroup/mouldA/PARAM.db")).isFile());
}

TEST_F(MaintenanceFlowsTest, RestoreAsksOnceAndRestartsIntoTheGroup)
{
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    dialogs.answers = {0};
    flows.restoreGroup("mouldA", nullptr);
    EXPECT_TRUE(events.isEmpty());
    dialogs.answers = {1};
    flows.restoreGroup("mouldA", nullptr);
    EXPECT_EQ(events, (QStringList{"log: " + uiText(286).arg("mouldA"), "flush", "restart"}));
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "A");
}

TEST_F(MaintenanceFlowsTest, TheFactoryGroupIsNeverDeleted)
{
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    flows.deleteGroup("default", nullptr);
    ASSERT_EQ(dialogs.seen.size(), 1);
    EXPECT_TRUE(dialogs.seen[0].startsWith("warn: "));
    EXPECT_TRUE(QFileInfo(dir.file("paraGroup/default/PARAM.db")).isFile());
    dialogs.answers = {1};
    flows.deleteGroup("mouldA", nullptr);
    EXPECT_FALSE(QFileInfo::exists(dir.file("paraGroup/mouldA")));
}

TEST_F(MaintenanceFlowsTest, ExportRetriesTheStickAsOftenAsTheOperatorWants)
{
    SysCmd::ScopedFakeRunner fake;
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    stickAfterTries = 1;
    dialogs.answers = {1, 0}; // export, then no retry
    flows.exportData(nullptr);
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(324), "ask: " + uiText(320)}));
    EXPECT_TRUE(QFileInfo::exists(dir.file("originalimage/cammer11/raw.bmp")));

    dialogs.seen.clear();
    stickAfterTries = 2;
    dialogs.answers = {1, 1, 1}; // export, retry, retry
    flows.exportData(nullptr);
    // The message says what went onto the stick.
    const int onStick = fileTree(paths.mountRoot).size();
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(324), "ask: " + uiText(320), "ask: " + uiText(320),
                                         "warn: " + uiText(147) + "\n"
                                             + QString::fromUtf8("已导出 %1 个文件（其中数据库 %2 个）。").arg(onStick).arg(0)}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("originalimage/cammer11/raw.bmp")));
    EXPECT_EQ(fake->commandLines(), (QStringList{"sync", "umount " + paths.mountRoot}));
}

TEST_F(MaintenanceFlowsTest, UpdateCopiesThePickedArchive)
{
    ASSERT_TRUE(dir.write("mnt/V17.4.tar.gz", "archive"));
    host.chooseUpdateFile = [this](QWidget *, const QString &stick) {
        events << "choose in " + stick;
        return dir.file("mnt/V17.4.tar.gz");
    };
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    dialogs.answers = {1};
    flows.updateApp(nullptr);
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(323)}));
    EXPECT_EQ(readFile(dir.file("newupdate.tar.gz")), "archive");
    EXPECT_EQ(events, (QStringList{"mount", "choose in " + paths.mountRoot, "flush"}));
}

// The exit is decided once the question is answered: the board is held from
// there on, while the operator reads the last message and the cameras close.
TEST_F(MaintenanceFlowsTest, ExitHoldsTheBoardLogsCommitsSavesClosesTheCamerasAndEnds)
{
    ScriptedDialogs dialogs;
    setBeforeQuit([this] { events << "hold"; });
    MaintenanceFlows flows(host);
    dialogs.answers = {1};
    flows.exitSystem([this] { events << "commit"; }, nullptr);
    EXPECT_EQ(events, (QStringList{"hold", "log: " + uiText(295), "commit", "close cameras", "exit"}));
    // "请点击"确定"退出" is a message the operator ends with its OK button.
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(294), "inform: " + uiText(296)}));
    setBeforeQuit({});
}

TEST_F(MaintenanceFlowsTest, SettingTheTimeCommitsFirstThenRunsTheClockCommandsAndReboots)
{
    SysCmd::ScopedFakeRunner fake;
    fake->onRun = [this](const SysCmd::Call &call, SysCmd::Result *) { events << call.text(); };
    host.chooseDateTime = [](QWidget *) { return QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)); };
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    auto commit = [this] { events << "commit"; };
    dialogs.answers = {0};
    flows.modifyTime(commit, nullptr);
    EXPECT_TRUE(fake->calls().isEmpty());
    EXPECT_TRUE(events.isEmpty());
    dialogs.answers = {1};
    flows.modifyTime(commit, nullptr);
    EXPECT_EQ(events, (QStringList{"commit", "date -s '2027-01-02 03:04:05'", "hwclock --systohc",
                                   "log: " + uiText(401), "flush", "reboot"}));
}

TEST_F(MaintenanceFlowsTest, FactoryResetTellsWhenTheArchiveIsMissingOrAnUpdateWaits)
{
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    dialogs.answers = {1};
    flows.restoreFactory(nullptr);
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(551) + "?",
                                         "warn: " + ownText(OwnText::NoFactoryArchive)}));
    ASSERT_TRUE(dir.write("paraGroup/default/20clearsh.tar.gz", "factory archive"));
    ASSERT_TRUE(dir.write("newupdate.rar", "pending"));
    dialogs.seen.clear();
    dialogs.answers = {1};
    flows.restoreFactory(nullptr);
    EXPECT_EQ(dialogs.seen, (QStringList{"ask: " + uiText(551) + "?",
                                         "warn: " + ownText(OwnText::UpdatePending)}));
    EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.tar.gz")));
}

TEST_F(MaintenanceFlowsTest, AnUnreachableServerGivesTheNetworkWarning)
{
    QTemporaryDir served;
    UpdateServer server(served.path());
    ASSERT_TRUE(server.start());
    server.setSilent(true);
    paths.updateServerUrl = server.baseUrl();
    ScopedInstallPaths silent(paths);
    ScriptedDialogs dialogs;
    MaintenanceFlows flows(host);
    EXPECT_TRUE(flows.versionLibrary(nullptr));
    ASSERT_EQ(dialogs.seen.size(), 1);
    EXPECT_EQ(dialogs.seen[0], QStringLiteral("warn: 网络异常无法访问"));
}

TEST_F(MaintenanceFlowsTest, TheVersionDialogPagesAndDownloadsOnAButton)
{
    QTemporaryDir served;
    for (int k = 0; k < 9; ++k)
        ASSERT_TRUE(QDir().mkpath(served.filePath("A/V17")));
    for (int k = 0; k < 9; ++k) {
        QFile f(served.filePath(QStringLiteral("A/V17/V17.0.%1.rar").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("Rar!\x1a\x07\x00", 7) + QByteArray::number(k));
    }
    UpdateServer server(served.path());
    ASSERT_TRUE(server.start());
    auto *library = new VersionLibrary(server.baseUrl());
    SysCmd::ScopedFakeRunner fake;
    VersionDownloadDialog dialog(nullptr, library);
    library->setParent(&dialog);
    ASSERT_TRUE(dialog.connected());
    const QList<QAbstractButton *> buttons = dialog.versionButtons(0);
    ASSERT_EQ(buttons.size(), 9);
    auto visible = [&] {
        int shown = 0;
        for (QAbstractButton *b : buttons)
            shown += b->isVisibleTo(&dialog) ? 1 : 0;
        return shown;
    };
    EXPECT_EQ(visible(), 7);
    dialog.slotToNextPage(0);
    EXPECT_EQ(visible(), 2);
    dialog.slotToNextPage(0);
    EXPECT_EQ(dialog.currentPage(0), 1);
    dialog.slotToLastPage(0);
    EXPECT_EQ(visible(), 7);
    dialog.slotToNextPage(5); // no such column: nothing happens

    QStringList told;
    dialog.tell = [&](const QString &text) { told << text; };
    dialog.ask = [&](const QString &) {
        EXPECT_FALSE(dialog.exitButton()->isEnabled());
        return 0;
    };
    dialog.askDownload(buttons[3]);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.rar")));
    EXPECT_TRUE(dialog.exitButton()->isEnabled());

    dialog.ask = [](const QString &) { return 1; };
    dialog.askDownload(buttons[3]);
    EXPECT_EQ(told, (QStringList{"下载成功\n重启后自动更新"}));
    EXPECT_EQ(readFile(dir.file("newupdate.rar")), QByteArray("Rar!\x1a\x07\x00", 7) + "3");
    EXPECT_TRUE(buttons[3]->isEnabled());
}

TEST(MaintenanceProgressTest, TheBarFollowsTheBytesAndIsBusyWithoutATotal)
{
    MaintenanceProgressView view("working");
    EXPECT_EQ(view.text(), "working");
    const struct
    {
        qint64 done, total;
        int percent;
    } cases[] = {{0, 0, -1}, {50, 200, 25}, {200, 200, 100}, {300, 200, 100}, {-5, 200, 0}, {7, -1, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << " of " << c.total);
        view.setProgress(c.done, c.total);
        EXPECT_EQ(view.percent(), c.percent);
    }
}

} // namespace
