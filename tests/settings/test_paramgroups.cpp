#include "settings/paramgroups.h"
#include "settings/paramgroupstore.h"

#include "eventually.h"
#include "logcapture.h"
#include "foundation/quitonsignal.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "filesizelimit.h"
#include "settingstestfiles.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ParamGroupSwitchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
        current.paramGroupIndex = 0;
        // Two groups, sorted "default", "mouldA"; the working set-up beside them.
        ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/PARAM.db", "A"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/cammer11/template0.bmp", "A11"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/cammer21/ignorepoint.bmp", "A21"));
        ASSERT_TRUE(dir.write("paraGroup/mouldA/notes/readme.txt", "notes"));
        ASSERT_TRUE(dir.write("PARAM.db", "old"));
        ASSERT_TRUE(dir.write("cammer11/template0.bmp", "old11"));
        ASSERT_TRUE(dir.write("cammer11/template5.bmp", "stale"));
        ASSERT_TRUE(dir.write("cammer12/template0.bmp", "old12"));
        ASSERT_TRUE(dir.write("cammer31/template0.bmp", "camera 3 is not in use"));
    }

    ParamGroupSwitcher::Actions recordingActions() { return recordingGroupActions(events, dir); }

    void expectNothingChanged()
    {
        EXPECT_TRUE(events.isEmpty()) << events.join(" | ").toStdString();
        EXPECT_EQ(current.paramGroupIndex, 0);
        EXPECT_FALSE(QFileInfo::exists(dir.file("sysadd.txt")));
        EXPECT_EQ(readFile(dir.file("PARAM.db")), "old");
        EXPECT_EQ(readFile(dir.file("cammer11/template5.bmp")), "stale");
        EXPECT_FALSE(QFileInfo::exists(dir.file(ParamGroupStore::kRestoreStaging)));
    }

    ScopedWorkDir dir;
    SysParam current;
    QStringList events;
};

TEST_F(ParamGroupSwitchTest, GroupListIsFoldersOnlyInCharacterOrder)
{
    ASSERT_TRUE(dir.write("paraGroup/b/PARAM.db", ""));
    ASSERT_TRUE(dir.write("paraGroup/B/PARAM.db", ""));
    ASSERT_TRUE(dir.write("paraGroup/Zeta/x", ""));
    ASSERT_TRUE(dir.write("paraGroup/a file.txt", ""));
    EXPECT_EQ(ParamGroups::groupNames(), (QStringList{"B", "Zeta", "b", "default", "mouldA"}));
    ASSERT_TRUE(QDir(dir.file("paraGroup")).removeRecursively());
    EXPECT_TRUE(ParamGroups::groupNames().isEmpty());
}

TEST_F(ParamGroupSwitchTest, SwitchStagesClosesDatabasesFirstAndRestartsOnce)
{
    // A folder of a camera not in use takes the group's files beside its own.
    ASSERT_TRUE(dir.write("paraGroup/mouldA/cammer31/template9.bmp", "A31"));
    LogCapture capture;
    ParamGroupSwitcher switcher(recordingActions());
    EXPECT_EQ(switcher.switchToGroup(current, 1, false, 2, 2), GroupSwitchOutcome::Switched);

    EXPECT_EQ(events, (QStringList{"log: " + uiText(286).arg("mouldA"), "flush, PARAM.db old",
                                   "restart, PARAM.db A"}));
    EXPECT_EQ(current.paramGroupIndex, 1);
    EXPECT_EQ(readFile(dir.file("sysadd.txt")), "1\n");
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "A");
    EXPECT_FALSE(QFileInfo::exists(dir.file(ParamGroupStore::kRestoreStaging)));
    // Template folders of cameras 1-2 and positions 1-2 are the group's, nothing stale.
    EXPECT_EQ(readFile(dir.file("cammer11/template0.bmp")), "A11");
    EXPECT_FALSE(QFileInfo::exists(dir.file("cammer11/template5.bmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("cammer12")));
    EXPECT_EQ(readFile(dir.file("cammer21/ignorepoint.bmp")), "A21");
    EXPECT_EQ(readFile(dir.file("notes/readme.txt")), "notes");
    EXPECT_EQ(readFile(dir.file("cammer31/template0.bmp")), "camera 3 is not in use");
    EXPECT_EQ(readFile(dir.file("cammer31/template9.bmp")), "A31");
    // The group itself is left as it was.
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldA/PARAM.db")), "A");
    EXPECT_EQ(capture.count("info: paramgroup change to mouldA , index is 1"), 1);
}

TEST_F(ParamGroupSwitchTest, RefusalsChangeNothing)
{
    ASSERT_TRUE(dir.write("paraGroup/noParam/cammer11/template0.bmp", "x"));
    // Groups now: default, mouldA, noParam.
    struct Case
    {
        const char *name;
        int index;
        bool ngAlarm;
        GroupSwitchOutcome outcome;
        const char *logLine;
    } cases[] = {
        {"same group", 0, false, GroupSwitchOutcome::SameGroup, "info: paramgroup index is same , index is 0"},
        {"NG alarm standing", 1, true, GroupSwitchOutcome::NgAlarmStanding, "warning: paramgroup change refused"},
        {"past the list", 3, false, GroupSwitchOutcome::IndexOutOfList, "warning: paramgroup change refused"},
        {"far past the list", 65535, false, GroupSwitchOutcome::IndexOutOfList, "warning: paramgroup change"},
        {"negative", -1, false, GroupSwitchOutcome::IndexOutOfList, "warning: paramgroup change refused"},
        {"folder without PARAM.db", 2, false, GroupSwitchOutcome::NoParamFile, "warning: paramgroup change"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        LogCapture capture;
        ParamGroupSwitcher switcher(recordingActions());
        EXPECT_EQ(switcher.switchToGroup(current, c.index, c.ngAlarm, 2, 2), c.outcome);
        EXPECT_EQ(capture.count(c.logLine), 1) << capture.messages().join("\n").toStdString();
        expectNothingChanged();
    }
}

TEST_F(ParamGroupSwitchTest, AFailureBeforeTheSwitchLeavesTheSetUp)
{
    struct Case
    {
        const char *name;
        const char *blockingFolder; // a folder where the switch must write a file
        GroupSwitchOutcome outcome;
    } cases[] = {
        {"group index file", "sysadd.txt", GroupSwitchOutcome::IndexNotSaved},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        ASSERT_TRUE(QDir().mkpath(dir.file(c.blockingFolder)));
        ParamGroupSwitcher switcher(recordingActions());
        LogCapture capture;
        EXPECT_EQ(switcher.switchToGroup(current, 1, false, 2, 2), c.outcome);
        EXPECT_GE(capture.count("error: "), 1);
        EXPECT_TRUE(events.isEmpty());
        EXPECT_EQ(current.paramGroupIndex, 0);
        EXPECT_EQ(readFile(dir.file("PARAM.db")), "old");
        EXPECT_EQ(readFile(dir.file("cammer11/template5.bmp")), "stale");
        ASSERT_TRUE(QDir(dir.file(c.blockingFolder)).removeRecursively());
    }
}

TEST_F(ParamGroupSwitchTest, ASwitchThatRunsOutOfDiskChangesNothingAndKeepsRunning)
{
    // A template larger than the child may write: the copy fails half-way.
    ASSERT_TRUE(dir.write("paraGroup/mouldA/cammer21/template1.bmp", QByteArray(256 * 1024, 'T')));
    QTemporaryDir report;
    const QString eventsFile = report.filePath("events");
    const QString logFile = report.filePath("log");
    const int outcome = runWithFileSizeLimit(64 * 1024, [&] {
        LogCapture capture;
        ParamGroupSwitcher switcher(recordingActions());
        const GroupSwitchOutcome result = switcher.switchToGroup(current, 1, false, 2, 2);
        QStringList state = events;
        state << QStringLiteral("index %1").arg(current.paramGroupIndex);
        writeLines(eventsFile, state);
        writeLines(logFile, capture.lines());
        return static_cast<int>(result);
    });
    EXPECT_EQ(outcome, static_cast<int>(GroupSwitchOutcome::CopyFailed));
    const QString childEvents = QString::fromUtf8(readFile(eventsFile));
    EXPECT_EQ(childEvents, "index 0") << "no log line, no flush, no restart";
    EXPECT_TRUE(QString::fromUtf8(readFile(logFile)).contains("error: paramgroup change to mouldA failed"))
        << readFile(logFile).toStdString();
    expectNothingChanged();
    EXPECT_EQ(readFile(dir.file("cammer11/template0.bmp")), "old11");
    EXPECT_EQ(readFile(dir.file("cammer12/template0.bmp")), "old12");
    EXPECT_FALSE(QFileInfo::exists(dir.file(ParamGroupStore::kRestoreStaging)));
}

TEST_F(ParamGroupSwitchTest, ASymlinkedGroupFolderIsNotFollowed)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QDir().mkpath(outside.filePath("g/cammer11")));
    {
        QFile f(outside.filePath("g/PARAM.db"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("outside");
    }
    ASSERT_TRUE(QFile::link(outside.filePath("g"), dir.file("paraGroup/linked")));
    // default, linked, mouldA
    ASSERT_EQ(ParamGroups::groupNames().indexOf("linked"), 1);
    LogCapture capture;
    ParamGroupSwitcher switcher(recordingActions());
    EXPECT_EQ(switcher.switchToGroup(current, 1, false, 2, 2), GroupSwitchOutcome::UnsafePath);
    EXPECT_GE(capture.count("warning: paramgroup change refused"), 1);
    expectNothingChanged();
    // A name no group action accepts (made by hand) is refused the same way.
    ASSERT_TRUE(QFile::remove(dir.file("paraGroup/linked")));
    ASSERT_TRUE(dir.write("paraGroup/it's/PARAM.db", "quoted"));
    ASSERT_EQ(ParamGroups::groupNames().indexOf("it's"), 1);
    EXPECT_EQ(switcher.switchToGroup(current, 1, false, 2, 2), GroupSwitchOutcome::UnsafePath);
    expectNothingChanged();
}

TEST_F(ParamGroupSwitchTest, NamesWithShellCharactersAreOnlyNames)
{
    const QString name = QStringLiteral("m & del x; $(reboot) `q`");
    ASSERT_TRUE(dir.write("paraGroup/" + name + "/PARAM.db", "quoted"));
    SysCmd::ScopedFakeRunner fake;
    const int index = ParamGroups::groupNames().indexOf(name);
    ASSERT_GE(index, 0);
    ParamGroupSwitcher switcher(recordingActions());
    EXPECT_EQ(switcher.switchToGroup(current, index, false, 1, 2), GroupSwitchOutcome::Switched);
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "quoted");
    EXPECT_TRUE(fake->calls().isEmpty());
}

// Once the switch is sure to happen this instance is on its way out: the
// board is held before the databases close and the files change under a
// cycle that could no longer record what it releases. A refused switch
// holds nothing.
TEST_F(ParamGroupSwitchTest, TheBoardIsHeldBeforeTheDatabasesCloseAndOnlyForASwitch)
{
    setBeforeQuit([this] { events << "hold, PARAM.db " + QString::fromUtf8(readFile(dir.file("PARAM.db"))); });
    ParamGroupSwitcher switcher(recordingActions());
    EXPECT_EQ(switcher.switchToGroup(current, 0, false, 2, 2), GroupSwitchOutcome::SameGroup);
    EXPECT_EQ(switcher.switchToGroup(current, 1, true, 2, 2), GroupSwitchOutcome::NgAlarmStanding);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(switcher.switchToGroup(current, 1, false, 2, 2), GroupSwitchOutcome::Switched);
    EXPECT_EQ(events, (QStringList{"hold, PARAM.db old", "log: " + uiText(286).arg("mouldA"), "flush, PARAM.db old",
                                   "restart, PARAM.db A"}));
    setBeforeQuit({});
}

// The restart is a stop request like any other (the board is held first);
// the new instance is started once this one has let go of the board, the
// Modbus port and the databases, by the starter the program installed.
TEST(ParamGroupRestartTest, TheRestartIsAStopRequestAndStartsOneNewInstanceDetached)
{
    SysCmd::ScopedFakeRunner fake;
    int holds = 0;
    setBeforeQuit([&] { ++holds; });
    QStringList started;
    const ParamGroups::InstanceStarter previous
        = ParamGroups::setInstanceStarter([&](const QString &program, const QStringList &args) {
              started << program + " " + args.join(' ');
              return qint64(4242);
          });
    EXPECT_FALSE(ParamGroups::restartRequested());
    ParamGroups::restartProgram();
    EXPECT_TRUE(ParamGroups::restartRequested());
    EXPECT_EQ(holds, 1) << "the before-quit action holds the board";
    EXPECT_TRUE(started.isEmpty()) << "nothing starts before this instance is gone";

    EXPECT_EQ(ParamGroups::startNewInstance(), 4242);
    EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath() + " "});
    // One new instance, however often it is asked for.
    ParamGroups::startNewInstance();
    ParamGroups::restartProgram();
    EXPECT_EQ(started.size(), 1);
    // Not a host command: nothing went through the command layer.
    EXPECT_TRUE(fake->calls().isEmpty());
    ParamGroups::setInstanceStarter(previous);
    setBeforeQuit({});
}

// A piped child dies of SIGPIPE at its first line once this process has
// gone; the detached one has no pipe and no parent here.
TEST(ParamGroupRestartTest, TheNewInstanceRunsDetachedWithItsStreamsOnTheNullDevice)
{
    ScopedWorkDir dir;
    const QString report = dir.file("fds.txt");
    const qint64 pid = ParamGroups::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("r=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2; "
                                              "awk '{print $4}' /proc/$$/stat); "
                                              "echo \"$r\" > '%1.part' && mv '%1.part' '%1'")
                                   .arg(report)});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(report); }, 10000));
    const QStringList lines = QString::fromUtf8(readFile(report)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << qPrintable(lines.join('|'));
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(lines[fd], "/dev/null") << "fd " << fd;
    EXPECT_NE(lines[3].toLongLong(), QCoreApplication::applicationPid()) << "not a child of this process";
}

TEST(ParamGroupNamesTest, TemplateFolderNames)
{
    EXPECT_EQ(ParamGroups::templateFolderName(1, 1), "cammer11");
    EXPECT_EQ(ParamGroups::templateFolderName(8, 4), "cammer84");
}

} // namespace
