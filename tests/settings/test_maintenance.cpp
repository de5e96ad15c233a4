#include "settings/maintenance.h"

#include "logcapture.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "records/operationlog.h"
#include "settingstestfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <gtest/gtest.h>

#include <cstring>

namespace {

class MaintenanceTest : public ProgramFolderTest
{
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        ASSERT_TRUE(dir.write("PARAM.db", "settings"));
        ASSERT_TRUE(dir.write("originalimage/cammer11/frame1.bmp", "raw 11"));
        ASSERT_TRUE(dir.write("originalimage/cammer22/frame2.bmp", "raw 22"));
        ASSERT_TRUE(dir.write("originalimage/cammer31/frame3.bmp", "camera 3 not in use"));
        ASSERT_TRUE(dir.write("versionbackup/bin-AOI-old.tar.gz", "backup"));
    }

    MaintenanceActions::Hooks recordingHooks()
    {
        MaintenanceActions::Hooks hooks;
        hooks.flushAll = [this] { events << "flush"; };
        hooks.reopenDatabases = [this] {
            events << "reopen";
            return true;
        };
        hooks.insertRecord = [this](const QString &text) { events << "log: " + text; };
        hooks.pause = [this](int ms) { events << QStringLiteral("pause %1").arg(ms); };
        hooks.holdOutputs = [this] {
            events << "hold";
            return true;
        };
        hooks.releaseOutputs = [this] { events << "release"; };
        return hooks;
    }

    const QDateTime when{QDate(2026, 12, 13), QTime(8, 30, 0)};
    QStringList events;
};

TEST_F(MaintenanceTest, ExportCopiesTheProgramFolderChecksItAndOnlyThenRemovesTheRawFrames)
{
    SysCmd::ScopedFakeRunner fake;
    MaintenanceActions actions(recordingHooks());
    qint64 lastDone = -1, lastTotal = -1;
    QObject::connect(&actions, &MaintenanceActions::progress, [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
    });
    const ExportResult result = actions.exportData(paths.mountRoot, 2, 2, when);
    QCoreApplication::processEvents();
    ASSERT_TRUE(result.ok) << result.failures.join("; ").toStdString();
    const QString copy = dir.file("mnt/2026-12-13_08.30.00/" + QDir(dir.path()).dirName());
    EXPECT_EQ(result.folder, dir.file("mnt/2026-12-13_08.30.00"));
    EXPECT_EQ(fileTree(copy), (QStringList{"PARAM.db", "originalimage/cammer11/frame1.bmp",
                                       "originalimage/cammer22/frame2.bmp", "originalimage/cammer31/frame3.bmp"}))
        << "neither the stick nor the backups go into the copy";
    EXPECT_EQ(readFile(copy + "/originalimage/cammer11/frame1.bmp"), "raw 11");
    EXPECT_EQ(result.rawFramesRemoved, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.file("originalimage/cammer11/frame1.bmp")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("originalimage/cammer22/frame2.bmp")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("originalimage/cammer31/frame3.bmp")));
    EXPECT_TRUE(QFileInfo(dir.file("originalimage/cammer11")).isDir());
    EXPECT_EQ(fake->commandLines(), (QStringList{"sync", "umount " + paths.mountRoot}));
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_GT(lastTotal, 0);
}

TEST_F(MaintenanceTest, ExportWhileFilesChangeBacksUpDatabasesAndSkipsVanishedFiles)
{
    // A results database the program holds open in write-ahead mode: its
    // rows are still in the "-wal" file beside it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "exportLive");
        db.setDatabaseName(dir.file("ResStatistics.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA journal_mode=WAL"));
        ASSERT_TRUE(q.exec("PRAGMA wal_autocheckpoint=0"));
        ASSERT_TRUE(q.exec("create table t (v integer)"));
        for (int i = 0; i < 200; ++i)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into t values(%1)").arg(i)));
    }
    ASSERT_TRUE(QFileInfo::exists(dir.file("ResStatistics.db-wal")));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(dir.write(QStringLiteral("alarmimage/vanishing%1.jpg").arg(i), "pruned while exporting"));
    ASSERT_TRUE(dir.write("LOG/log.txt", "line\n"));
    // A damaged database goes onto the stick as it is, with its log files.
    const QByteArray damaged = QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f');
    ASSERT_TRUE(dir.write("damaged.db", damaged));
    const QStringList damagedSides = {"damaged.db-wal", "damaged.db-shm", "damaged.db-journal"};
    for (const QString &side : damagedSides)
        ASSERT_TRUE(dir.write(side, side.toUtf8()));

    SysCmd::ScopedFakeRunner fake;
    LogCapture capture;
    MaintenanceActions actions(recordingHooks());
    int calls = 0;
    // After each file: images are pruned and the log grows, as while the
    // cycle runs.
    QObject::connect(&actions, &MaintenanceActions::progress, &actions, [&](qint64, qint64) {
        ++calls;
        for (int i = 0; i < 3; ++i)
            QFile::remove(dir.file(QStringLiteral("alarmimage/vanishing%1.jpg").arg(i)));
        QFile log(dir.file("LOG/log.txt"));
        if (log.open(QIODevice::Append))
            log.write("another line\n");
    }, Qt::DirectConnection);
    const ExportResult result = actions.exportData(paths.mountRoot, 1, 1, when);
    ASSERT_TRUE(result.ok) << result.failures.join("; ").toStdString();
    EXPECT_GT(calls, 0);

    const QString copy = dir.file("mnt/2026-12-13_08.30.00/" + QDir(dir.path()).dirName());
    const QStringList copied = fileTree(copy);
    EXPECT_FALSE(copied.contains("ResStatistics.db-wal")) << copied.join(" ").toStdString();
    EXPECT_FALSE(copied.contains("ResStatistics.db-shm"));
    EXPECT_EQ(copied.size(), result.filesCopied) << copied.join(" ").toStdString();
    EXPECT_TRUE(readFile(copy + "/LOG/log.txt").startsWith("line\n"));
    EXPECT_EQ(readFile(copy + "/damaged.db"), damaged);
    for (const QString &side : damagedSides)
        EXPECT_EQ(readFile(copy + "/" + side), side.toUtf8()) << side.toStdString();
    EXPECT_EQ(result.databasesCopied, 1);
    // At most the first file copied was an image; the others vanished.
    EXPECT_GE(result.skipped.size(), 2);
    for (const QString &skipped : result.skipped) {
        SCOPED_TRACE(skipped.toStdString());
        EXPECT_TRUE(skipped.startsWith("alarmimage/vanishing"));
        EXPECT_EQ(capture.count("export: " + skipped + " vanished"), 1) << capture.lines().join("\n").toStdString();
        EXPECT_FALSE(copied.contains(skipped));
    }
    {
        // The copy is a database of its own, with every row committed before.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "exportCopy");
        db.setDatabaseName(copy + "/ResStatistics.db");
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("PRAGMA integrity_check") && q.next());
        EXPECT_EQ(q.value(0).toString(), "ok");
        ASSERT_TRUE(q.exec("select count(*) from t") && q.next());
        EXPECT_EQ(q.value(0).toInt(), 200);
    }
    QSqlDatabase::removeDatabase("exportCopy");
    QSqlDatabase::database("exportLive", false).close();
    QSqlDatabase::removeDatabase("exportLive");
}

TEST_F(MaintenanceTest, BackupsBesideTheProgramFolderDoNotHideItFromTheExport)
{
    // The panel PC's layout: program "/root/bin-AOI", backups in "/root".
    InstallPaths panel = paths;
    panel.programRoot = dir.file("root/bin-AOI");
    panel.backupRoot = dir.file("root");
    ASSERT_TRUE(dir.write("root/bin-AOI/PARAM.db", "settings"));
    ASSERT_TRUE(dir.write("root/bin-AOI-2026.tar.gz", "backup"));
    ScopedInstallPaths layout(panel);
    SysCmd::ScopedFakeRunner fake;
    MaintenanceActions actions(recordingHooks());
    const ExportResult result = actions.exportData(paths.mountRoot, 1, 1, when);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(fileTree(dir.file("mnt/2026-12-13_08.30.00")), (QStringList{"bin-AOI/PARAM.db"}));
}

TEST_F(MaintenanceTest, AFailedExportKeepsEveryRawFrameAndSaysSo)
{
    ASSERT_TRUE(dir.write("afile", "not a folder"));
    // A file where the copy's folder must go makes the copy fail.
    ASSERT_TRUE(dir.write("mnt/2026-12-13_08.30.00/" + QDir(dir.path()).dirName(), "in the way"));
    struct Case
    {
        const char *name;
        QString stick;
    } cases[] = {
        {"no stick", QString()},
        {"stick is a file", dir.file("afile")},
        {"copy cannot be written", paths.mountRoot},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SysCmd::ScopedFakeRunner fake;
        LogCapture capture;
        MaintenanceActions actions(recordingHooks());
        const ExportResult result = actions.exportData(c.stick, 3, 2, when);
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.failures.isEmpty());
        EXPECT_EQ(result.rawFramesRemoved, 0);
        EXPECT_EQ(readFile(dir.file("originalimage/cammer11/frame1.bmp")), "raw 11");
        EXPECT_EQ(readFile(dir.file("originalimage/cammer22/frame2.bmp")), "raw 22");
        EXPECT_GE(capture.count("error: export to"), 1);
        // The stick is released whatever happened.
        EXPECT_EQ(fake->commandLines(), (QStringList{"sync", "umount " + paths.mountRoot}));
    }
}

TEST_F(MaintenanceTest, TheGuiThreadKeepsServicingEventsWhileTheExportRuns)
{
    SysCmd::ScopedFakeRunner fake;
    QSemaphore guiTicked;
    bool workerSawTick = false;
    MaintenanceActions::Hooks hooks = recordingHooks();
    // The worker waits until a timer of the GUI thread has fired: that
    // happens only while the GUI thread services its events.
    hooks.beforeExportCopy = [&] { workerSawTick = guiTicked.tryAcquire(1, 20000); };
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (guiTicked.available() == 0)
            guiTicked.release();
    });
    tick.start(1);
    MaintenanceActions actions(hooks);
    const ExportResult result = actions.exportData(paths.mountRoot, 2, 2, when);
    EXPECT_TRUE(workerSawTick);
    EXPECT_TRUE(result.ok);
}

TEST_F(MaintenanceTest, UpdateArchiveNamesComeFromTheChosenFileName)
{
    const struct
    {
        const char *path;
        const char *target;
    } cases[] = {
        {"/mnt/V17.4.0.19.tar.gz", "newupdate.tar.gz"},
        {"/mnt/V17.tar.gz.bak", "newupdate.tar.gz"},
        {"/mnt/app.tar.xz", "newupdate.tar.xz"},
        {"/mnt/app.rar", "newupdate.rar"},
        {"/mnt/app.tar.gz.rar", "newupdate.tar.gz"},
        {"/mnt/app.zip", ""},
        {"/mnt/pack.rar/app.zip", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Maintenance::updateTargetName(c.path), c.target);
    }
}

TEST_F(MaintenanceTest, UpdateCopiesTheArchiveCheckedThenClosesAndReopensTheDatabases)
{
    ASSERT_TRUE(dir.write("mnt/V17.4.0.19.tar.gz", "archive bytes"));
    MaintenanceActions actions(recordingHooks());
    EXPECT_EQ(actions.installUpdate(dir.file("mnt/V17.4.0.19.tar.gz")), UpdateOutcome::Copied);
    EXPECT_EQ(readFile(dir.file("newupdate.tar.gz")), "archive bytes");
    EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.tar.gz.part")));
    EXPECT_EQ(events, (QStringList{"flush", "reopen"}));

    events.clear();
    EXPECT_EQ(actions.installUpdate(dir.file("mnt/readme.txt")), UpdateOutcome::NotAnArchive);
    EXPECT_EQ(actions.installUpdate(dir.file("mnt/gone.rar")), UpdateOutcome::CopyFailed);
    EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.rar")));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(MaintenanceTest, AfterAnUpdateTheDatabasesTakeWritesAgain)
{
    for (const char *name : {"dbT", "dbIn", "dbRecord"}) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(dir.file(QString(name) + ".sqlite"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec("create table t(v int)"));
    }
    ASSERT_TRUE(dir.write("mnt/V17.rar", "Rar!"));
    MaintenanceActions::Hooks hooks;
    hooks.flushAll = [] { closeAllDatabases(0); };
    MaintenanceActions actions(hooks);
    EXPECT_EQ(actions.installUpdate(dir.file("mnt/V17.rar")), UpdateOutcome::Copied);
    for (const char *name : {"dbT", "dbIn", "dbRecord"}) {
        SCOPED_TRACE(name);
        QSqlDatabase db = QSqlDatabase::database(name, false);
        EXPECT_TRUE(db.isOpen());
        EXPECT_TRUE(QSqlQuery(db).exec("insert into t values(1)"));
    }
    for (const char *name : {"dbT", "dbIn", "dbRecord"}) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

TEST_F(MaintenanceTest, FactoryResetPlacesTheArchiveButNeverOverAPendingUpdate)
{
    MaintenanceActions actions;
    EXPECT_EQ(actions.restoreFactorySettings(), FactoryResetOutcome::NoArchive);
    EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.tar.gz")));

    ASSERT_TRUE(dir.write("paraGroup/default/20clearsh.tar.gz", "factory archive"));
    for (const char *pending : {"newupdate.tar.gz", "newupdate.tar.xz", "newupdate.rar"}) {
        SCOPED_TRACE(pending);
        ASSERT_TRUE(dir.write(pending, "pending update"));
        EXPECT_EQ(actions.restoreFactorySettings(), FactoryResetOutcome::PendingUpdate);
        EXPECT_EQ(readFile(dir.file(pending)), "pending update");
        ASSERT_TRUE(QFile::remove(dir.file(pending)));
        EXPECT_FALSE(QFileInfo::exists(dir.file("newupdate.tar.gz")));
    }
    EXPECT_EQ(actions.restoreFactorySettings(), FactoryResetOutcome::Placed);
    EXPECT_EQ(readFile(dir.file("newupdate.tar.gz")), "factory archive");
    EXPECT_FALSE(ownText(OwnText::NoFactoryArchive).isEmpty());
}

TEST(MaintenancePasswordTest, PasswordsAreCheckedCutTo32BytesAndClearTheRest)
{
    const struct
    {
        const char *name;
        QString first, second;
        PasswordChange outcome;
        QByteArray stored;
    } cases[] = {
        {"five digits", "12345", "12345", PasswordChange::Changed, "12345"},
        {"forty digits", QString(40, '7'), QString(40, '7'), PasswordChange::Changed, QByteArray(32, '7')},
        {"thirty-two digits", QString(32, '1'), QString(32, '1'), PasswordChange::Changed, QByteArray(32, '1')},
        {"first empty", "", "123", PasswordChange::Empty, "old password that is long"},
        {"second empty", "123", "", PasswordChange::Empty, "old password that is long"},
        {"different", "123", "124", PasswordChange::Mismatch, "old password that is long"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SysParam working;
        ASSERT_TRUE(working.setPasswordText("old password that is long"));
        EXPECT_EQ(MaintenanceActions::changePassword(c.first, c.second, working), c.outcome);
        EXPECT_EQ(working.passwordBytes(), c.stored);
        if (c.outcome == PasswordChange::Changed) {
            for (int k = c.stored.size(); k < SysParam::kPasswordBytes; ++k)
                ASSERT_EQ(working.password[k], 0) << "byte " << k;
        }
    }
}

TEST_F(MaintenanceTest, SettingTheClockRunsDateThenHwclockWithTheirArguments)
{
    SysCmd::ScopedFakeRunner fake;
    MaintenanceActions actions(recordingHooks());
    EXPECT_TRUE(actions.setClock(when));
    ASSERT_EQ(fake->calls().size(), 2);
    EXPECT_EQ(fake->calls()[0].program, "date");
    EXPECT_EQ(fake->calls()[0].args, (QStringList{"-s", "2026-12-13 08:30:00"}));
    EXPECT_EQ(fake->calls()[0].timeoutMs, 3000);
    EXPECT_EQ(fake->calls()[1].program, "hwclock");
    EXPECT_EQ(fake->calls()[1].args, (QStringList{"--systohc"}));
    EXPECT_EQ(fake->calls()[1].timeoutMs, 3000);
    EXPECT_TRUE(events.isEmpty());

    SysCmd::ScopedFakeRunner failing;
    failing->script("hwclock", {"--systohc"}, SysCmd::FakeRunner::finished("no rtc", 1));
    EXPECT_FALSE(actions.setClock(when));
}

// The board is held before the way out begins (the databases close under a
// cycle that could no longer record what it releases) and released again
// only when the command did not run and the program goes on.
TEST_F(MaintenanceTest, RebootingCommandsHoldTheBoardCloseTheDatabasesAndUndoBothWhenNothingWentDown)
{
    const QString tsc = dir.file("tsc");
    struct Case
    {
        const char *name;
        std::function<bool(MaintenanceActions &)> action;
        QStringList commands;
        QStringList events;
    } cases[] = {
        {"clock change", [](MaintenanceActions &a) { return a.rebootAfterClockChange(); }, {"reboot"},
         {"hold", "log: " + uiText(401), "pause 1000", "flush", "pause 1000"}},
        {"calibration", [](MaintenanceActions &a) { return a.calibrateTouch(); }, {tsc, "reboot"},
         {"hold", "pause 500", "flush"}},
        {"restart", [](MaintenanceActions &a) { return a.shutdownMachine(true); }, {"shutdown -r now"},
         {"hold", "pause 1000", "flush"}},
        {"power off", [](MaintenanceActions &a) { return a.shutdownMachine(false); }, {"shutdown -h now"},
         {"hold", "pause 1000", "flush"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            events.clear();
            SysCmd::ScopedFakeRunner fake;
            MaintenanceActions actions(recordingHooks());
            EXPECT_TRUE(c.action(actions));
            EXPECT_EQ(fake->commandLines(), c.commands);
            EXPECT_EQ(events, c.events);
        }
        {
            // A command that does not start leaves the program running.
            events.clear();
            SysCmd::ScopedFakeRunner fake;
            fake->onRun = [](const SysCmd::Call &call, SysCmd::Result *result) {
                if (call.program == "reboot" || call.program == "shutdown")
                    *result = SysCmd::Result{};
            };
            MaintenanceActions actions(recordingHooks());
            EXPECT_FALSE(c.action(actions));
            EXPECT_EQ(events, (c.events + QStringList{"release", "reopen"}));
        }
    }
}

TEST_F(MaintenanceTest, CalibrationWaitsForTheToolWithoutALimit)
{
    SysCmd::ScopedFakeRunner fake;
    MaintenanceActions actions(recordingHooks());
    actions.calibrateTouch();
    ASSERT_FALSE(fake->calls().isEmpty());
    EXPECT_EQ(fake->calls()[0].program, dir.file("tsc"));
    EXPECT_EQ(fake->calls()[0].timeoutMs, SysCmd::kWaitForever);
}

TEST_F(MaintenanceTest, TheMountFolderStandsInForTheStickOnThisBuild)
{
    if (SysCmd::executesForReal())
        GTEST_SKIP() << "panel PC build";
    MaintenanceActions actions;
    EXPECT_EQ(actions.mountStick(), paths.mountRoot);
    ASSERT_TRUE(QDir(paths.mountRoot).removeRecursively());
    EXPECT_EQ(actions.mountStick(), QString());
    MaintenanceActions::Hooks hooks;
    hooks.mountStick = [] { return QStringLiteral("/media/stick"); };
    EXPECT_EQ(MaintenanceActions(hooks).mountStick(), "/media/stick");
}

} // namespace

namespace {

TEST(InstallPathsTest, DefaultsStayInsideTheWorkingDirectoryAndTheEnvironmentOverridesThem)
{
    if (SysCmd::executesForReal())
        GTEST_SKIP() << "panel PC build";
    ScopedWorkDir dir;
    const char *variables[] = {InstallPaths::kProgramRootVariable, InstallPaths::kBackupRootVariable,
                               InstallPaths::kMountRootVariable, InstallPaths::kUpdateUrlVariable};
    QList<QByteArray> saved;
    for (const char *name : variables) {
        saved << qgetenv(name);
        qunsetenv(name);
    }
    const QString work = QDir::cleanPath(QDir::currentPath());
    InstallPaths paths = InstallPaths::current();
    EXPECT_EQ(paths.programRoot, work);
    EXPECT_EQ(paths.backupRoot, work + "/versionbackup");
    EXPECT_EQ(paths.mountRoot, work + "/mnt");
    EXPECT_EQ(paths.updateServerUrl, QString::fromLatin1(InstallPaths::kDefaultUpdateUrl));

    qputenv(InstallPaths::kMountRootVariable, "stick");
    qputenv(InstallPaths::kBackupRootVariable, "/srv/backups/");
    qputenv(InstallPaths::kUpdateUrlVariable, "http://127.0.0.2:8080/monitor");
    paths = InstallPaths::current();
    EXPECT_EQ(paths.mountRoot, work + "/stick");
    EXPECT_EQ(paths.backupRoot, "/srv/backups");
    EXPECT_EQ(paths.updateServerUrl, "http://127.0.0.2:8080/monitor/");
    {
        InstallPaths fixed = paths;
        fixed.programRoot = "/elsewhere";
        ScopedInstallPaths scoped(fixed);
        EXPECT_EQ(InstallPaths::current().programRoot, "/elsewhere");
        EXPECT_EQ(InstallPaths::current().programFile("newupdate.rar"), "/elsewhere/newupdate.rar");
    }
    EXPECT_EQ(InstallPaths::current().programRoot, work);

    for (int k = 0; k < 4; ++k) {
        if (saved[k].isNull())
            qunsetenv(variables[k]);
        else
            qputenv(variables[k], saved[k]);
    }
}

} // namespace
