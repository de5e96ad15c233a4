#include "settings/paramgroupstore.h"

#include "logcapture.h"
#include "foundation/quitonsignal.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "settingstestfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ParamGroupNameTest, NamesAreCheckedBeforeAnyFileIsTouched)
{
    struct Case
    {
        QString name;
        GroupNameCheck check;
    } cases[] = {
        {"mouldA", GroupNameCheck::Ok},
        {"模具 12", GroupNameCheck::Ok},
        {"a b&c;$(x)", GroupNameCheck::Ok},
        {"", GroupNameCheck::Empty},
        {"   ", GroupNameCheck::Empty},
        {".", GroupNameCheck::DotName},
        {"..", GroupNameCheck::DotName},
        {".hidden", GroupNameCheck::DotName},
        {"../etc", GroupNameCheck::DotName},
        {"a/b", GroupNameCheck::Separator},
        {"a\\b", GroupNameCheck::Separator},
        {"/root", GroupNameCheck::Separator},
        {"it's", GroupNameCheck::Quote},
        {"say \"x\"", GroupNameCheck::Quote},
        {"line\nbreak", GroupNameCheck::ControlChar},
        {QString("nul") + QChar(0) + "x", GroupNameCheck::ControlChar},
        {QString(255, 'a'), GroupNameCheck::Ok},
        {QString(256, 'a'), GroupNameCheck::TooLong},
        {QString(100, QChar(0x6a21)), GroupNameCheck::TooLong}, // 300 bytes in UTF-8
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ParamGroups::checkGroupName(c.name), c.check);
    }
}

TEST(ParamGroupNameTest, PathsResolveOnlyDirectlyInsideTheGroupRoot)
{
    ScopedWorkDir dir;
    QTemporaryDir outside;
    ASSERT_TRUE(dir.write("paraGroup/real/PARAM.db", "x"));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("paraGroup/linked")));
    ASSERT_TRUE(QFile::link(dir.file("paraGroup/real"), dir.file("paraGroup/alias")));
    const QString root = QDir::cleanPath(dir.file("paraGroup"));
    struct Case
    {
        QString name;
        QString path; // empty: refused
    } cases[] = {
        {"real", root + "/real"},
        {"new group", root + "/new group"},
        {"linked", ""},
        {"alias", ""},
        {"..", ""},
        {"a/../../x", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ParamGroups::resolveGroupPath(c.name), c.path);
    }
}

class ParamGroupStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
        current.paramGroupIndex = 0;
        ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
        ASSERT_TRUE(dir.write("paraGroup/mouldC/PARAM.db", "C"));
        ASSERT_TRUE(dir.write("paraGroup/mouldC/cammer11/template0.bmp", "C11"));
        ASSERT_TRUE(dir.write("paraGroup/mouldC/cammer12/template0.bmp", "C12"));
        ASSERT_TRUE(dir.write("PARAM.db", "working"));
        ASSERT_TRUE(dir.write("cammer11/template0.bmp", "w11"));
        ASSERT_TRUE(dir.write("cammer11/template3.bmp", "w11-3"));
        ASSERT_TRUE(dir.write("cammer21/ignorepoint.bmp", "w21"));
        ASSERT_TRUE(dir.write("cammer31/template0.bmp", "camera 3 not in use"));
    }

    ParamGroupStore::Actions recordingActions() { return recordingGroupActions(events, dir); }

    QStringList tree(const QString &relative) const { return fileTree(dir.file(relative)); }

    ScopedWorkDir dir;
    SysParam current;
    QStringList events;
};

TEST_F(ParamGroupStoreTest, BackupUnderANewNameCopiesTheSetUpAndStoresItsIndex)
{
    ParamGroupStore store(recordingActions());
    int index = -1;
    EXPECT_EQ(store.backup("mouldB", current, 2, 1, &index), GroupActionOutcome::Done);
    // default, mouldB, mouldC: the new group sorts second.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(current.paramGroupIndex, 1);
    EXPECT_EQ(readFile(dir.file("sysadd.txt")), "1\n");
    EXPECT_EQ(tree("paraGroup/mouldB"),
              (QStringList{"PARAM.db", "cammer11/template0.bmp", "cammer11/template3.bmp", "cammer21/ignorepoint.bmp"}));
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldB/PARAM.db")), "working");
    EXPECT_EQ(ParamGroups::groupNames(), (QStringList{"default", "mouldB", "mouldC"}));
    EXPECT_TRUE(events.isEmpty()) << "a backup neither logs nor closes databases nor restarts";
}

TEST_F(ParamGroupStoreTest, BackupOverAnExistingGroupReplacesItWhole)
{
    ASSERT_TRUE(dir.write("paraGroup/mouldC/cammer12/template9.bmp", "stale"));
    ParamGroupStore store;
    EXPECT_EQ(store.backup("mouldC", current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(readFile(dir.file("paraGroup/mouldC/PARAM.db")), "working");
    EXPECT_EQ(tree("paraGroup/mouldC"),
              (QStringList{"PARAM.db", "cammer11/template0.bmp", "cammer11/template3.bmp", "cammer21/ignorepoint.bmp"}));
    EXPECT_EQ(current.paramGroupIndex, 1);
    EXPECT_TRUE(tree("paraGroup").filter(".backup").isEmpty()) << tree("paraGroup").join(",").toStdString();
}

TEST_F(ParamGroupStoreTest, RefusedBackupsLeaveEverythingAsItWas)
{
    const QStringList before = tree(".");
    struct Case
    {
        QString name;
        GroupActionOutcome outcome;
    } cases[] = {
        {"", GroupActionOutcome::BadName},
        {"..", GroupActionOutcome::BadName},
        {"../escape", GroupActionOutcome::BadName},
        {"q'uote", GroupActionOutcome::BadName},
    };
    ParamGroupStore store;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(store.backup(c.name, current, 2, 2), c.outcome);
        EXPECT_EQ(tree("."), before);
        EXPECT_EQ(current.paramGroupIndex, 0);
    }
    // No working PARAM.db: nothing to back up.
    ASSERT_TRUE(QFile::remove(dir.file("PARAM.db")));
    EXPECT_EQ(store.backup("mouldD", current, 2, 2), GroupActionOutcome::NoParamFile);
    EXPECT_FALSE(QFileInfo::exists(dir.file("paraGroup/mouldD")));
    // A file where the group folder would go: refused, the file is kept.
    ASSERT_TRUE(dir.write("PARAM.db", "working"));
    ASSERT_TRUE(dir.write("paraGroup/blocked", "a file"));
    EXPECT_EQ(store.backup("blocked", current, 2, 2), GroupActionOutcome::CopyFailed);
    EXPECT_EQ(readFile(dir.file("paraGroup/blocked")), "a file");
    EXPECT_EQ(current.paramGroupIndex, 0);
}

TEST_F(ParamGroupStoreTest, RestoreClosesDatabasesFirstThenRenamesTheStagedFilesAndRestarts)
{
    LogCapture capture;
    ParamGroupStore store(recordingActions());
    current.paramGroupIndex = 0;
    EXPECT_EQ(store.restore("mouldC", current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(events, (QStringList{"log: " + uiText(286).arg("mouldC"), "flush, PARAM.db working",
                                   "restart, PARAM.db C"}));
    EXPECT_EQ(current.paramGroupIndex, 1);
    EXPECT_EQ(readFile(dir.file("sysadd.txt")), "1\n");
    EXPECT_EQ(readFile(dir.file("cammer11/template0.bmp")), "C11");
    EXPECT_FALSE(QFileInfo::exists(dir.file("cammer11/template3.bmp"))) << "stale templates go";
    EXPECT_FALSE(QFileInfo::exists(dir.file("cammer21"))) << "camera 2's folder is not in the group";
    EXPECT_EQ(readFile(dir.file("cammer12/template0.bmp")), "C12");
    EXPECT_EQ(readFile(dir.file("cammer31/template0.bmp")), "camera 3 not in use");
    EXPECT_FALSE(QFileInfo::exists(dir.file(ParamGroupStore::kRestoreStaging)));
    EXPECT_EQ(tree("paraGroup/mouldC"),
              (QStringList{"PARAM.db", "cammer11/template0.bmp", "cammer12/template0.bmp"}))
        << "the group itself is unchanged";
}

// As for the switch by index: the board is held once the restore is sure to
// happen, before the databases close; a refused restore holds nothing.
TEST_F(ParamGroupStoreTest, RestoreHoldsTheBoardBeforeTheDatabasesClose)
{
    setBeforeQuit([this] { events << "hold, PARAM.db " + QString::fromUtf8(readFile(dir.file("PARAM.db"))); });
    ParamGroupStore store(recordingActions());
    EXPECT_EQ(store.restore("nothere", current, 2, 2), GroupActionOutcome::NoGroup);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(store.restore("mouldC", current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(events, (QStringList{"hold, PARAM.db working", "log: " + uiText(286).arg("mouldC"),
                                   "flush, PARAM.db working", "restart, PARAM.db C"}));
    setBeforeQuit({});
}

TEST_F(ParamGroupStoreTest, RestoreAddsTheGroupsOtherFoldersToThoseOfTheWorkingDirectory)
{
    ASSERT_TRUE(dir.write("paraGroup/mouldC/notes/readme.txt", "group notes"));
    ASSERT_TRUE(dir.write("paraGroup/mouldC/cammer31/template1.bmp", "C31"));
    ASSERT_TRUE(dir.write("notes/keep.txt", "working notes"));
    ASSERT_TRUE(dir.write("notes/readme.txt", "old readme"));
    ParamGroupStore store(recordingActions());
    EXPECT_EQ(store.restore("mouldC", current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(readFile(dir.file("notes/keep.txt")), "working notes");
    EXPECT_EQ(readFile(dir.file("notes/readme.txt")), "group notes");
    // Camera 3 is not in use, so its folder is not cleared: the group's file joins it.
    EXPECT_EQ(readFile(dir.file("cammer31/template0.bmp")), "camera 3 not in use");
    EXPECT_EQ(readFile(dir.file("cammer31/template1.bmp")), "C31");
}

TEST_F(ParamGroupStoreTest, RestoreTakesOnlyAnExistingGroupWithItsSettings)
{
    ASSERT_TRUE(dir.write("paraGroup/noParam/cammer11/template0.bmp", "x"));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy(dir.file("paraGroup/mouldC/PARAM.db"), outside.filePath("PARAM.db")));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("paraGroup/linked")));
    struct Case
    {
        QString name;
        GroupActionOutcome outcome;
    } cases[] = {
        {"", GroupActionOutcome::BadName},
        {"..", GroupActionOutcome::BadName},
        {"../paraGroup/mouldC", GroupActionOutcome::BadName},
        {"linked", GroupActionOutcome::BadName},
        {"missing", GroupActionOutcome::NoGroup},
        {"noParam", GroupActionOutcome::NoParamFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        events.clear();
        ParamGroupStore store(recordingActions());
        EXPECT_EQ(store.restore(c.name, current, 2, 2), c.outcome);
        EXPECT_TRUE(events.isEmpty()) << events.join(" | ").toStdString();
        EXPECT_EQ(readFile(dir.file("PARAM.db")), "working");
        EXPECT_EQ(readFile(dir.file("cammer11/template3.bmp")), "w11-3");
        EXPECT_EQ(current.paramGroupIndex, 0);
        EXPECT_FALSE(QFileInfo::exists(dir.file("sysadd.txt")));
    }
}

TEST_F(ParamGroupStoreTest, RestoreWhoseIndexCannotBeSavedChangesNothing)
{
    ASSERT_TRUE(QDir().mkpath(dir.file("sysadd.txt")));
    ParamGroupStore store(recordingActions());
    EXPECT_EQ(store.restore("mouldC", current, 2, 2), GroupActionOutcome::IndexNotSaved);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(readFile(dir.file("PARAM.db")), "working");
    EXPECT_FALSE(QFileInfo::exists(dir.file(ParamGroupStore::kRestoreStaging)));
}

TEST_F(ParamGroupStoreTest, DeleteRemovesOnlyANamedGroupAndNeverTheFactoryOne)
{
    QTemporaryDir outside;
    ASSERT_TRUE(QFile(outside.filePath("keep.txt")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file("paraGroup/linked")));
    const QStringList before = tree(".");
    struct Case
    {
        QString name;
        GroupActionOutcome outcome;
    } cases[] = {
        {"", GroupActionOutcome::BadName},
        {" ", GroupActionOutcome::BadName},
        {".", GroupActionOutcome::BadName},
        {"..", GroupActionOutcome::BadName},
        {"../cammer11", GroupActionOutcome::BadName},
        {"mouldC/cammer11", GroupActionOutcome::BadName},
        {"linked", GroupActionOutcome::BadName},
        {"default", GroupActionOutcome::DefaultGroup},
        {"missing", GroupActionOutcome::NoGroup},
    };
    ParamGroupStore store;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(store.remove(c.name), c.outcome);
        EXPECT_EQ(tree("."), before);
        EXPECT_TRUE(QFileInfo::exists(outside.filePath("keep.txt")));
    }
    EXPECT_EQ(store.remove("mouldC"), GroupActionOutcome::Done);
    EXPECT_FALSE(QFileInfo::exists(dir.file("paraGroup/mouldC")));
    EXPECT_EQ(readFile(dir.file("paraGroup/default/PARAM.db")), "factory");
}

TEST_F(ParamGroupStoreTest, NoGroupActionRunsACommand)
{
    SysCmd::ScopedFakeRunner fake;
    ParamGroupStore store(recordingActions());
    const QString name = "m & rd x; $(reboot) %PATH%";
    EXPECT_EQ(store.backup(name, current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(store.restore(name, current, 2, 2), GroupActionOutcome::Done);
    EXPECT_EQ(store.remove(name), GroupActionOutcome::Done);
    EXPECT_TRUE(fake->calls().isEmpty());
}

} // namespace
