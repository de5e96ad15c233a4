#include "platform/syscmd/fakesyscmd.h"
#include "platform/syscmd/syscmd.h"

#include "workdir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Collects the messages a block of code logs.
class MessageCapture
{
public:
    MessageCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&MessageCapture::handler); }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

TEST(SysCmd, DescribeQuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(SysCmd::describe("mount", {"/dev/sdb1", "/mnt"}), "mount /dev/sdb1 /mnt");
    EXPECT_EQ(SysCmd::describe("tar", {"-czf", "a b.tgz", ""}), "tar -czf 'a b.tgz' ''");
    EXPECT_EQ(SysCmd::describe("echo", {"it's"}), "echo 'it'\\''s'");
}

TEST(SysCmd, ThisBuildOnlyLogsWhatItWouldRun)
{
    if (SysCmd::executesForReal())
        GTEST_SKIP() << "panel PC build";
    auto previous = SysCmd::setRunner(nullptr); // back to the build's default
    MessageCapture capture;
    const SysCmd::Result result = SysCmd::run("umount", {"/mnt"});
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(capture.lines().contains("would run: umount /mnt")) << capture.lines().join('|').toStdString();
    EXPECT_FALSE(SysCmd::writeFile("/sys/class/backlight/intel_backlight/bl_power", "1\n"));
    SysCmd::setRunner(std::move(previous));
}

TEST(SysCmd, DryRunStillReadsFiles)
{
    ScopedWorkDir dir;
    ASSERT_TRUE(dir.write("mounts", "/dev/sda2 / ext4 rw 0 0\n"));
    SysCmd::DryRunRunner dry;
    QByteArray content;
    ASSERT_TRUE(dry.readFile(dir.file("mounts"), &content));
    EXPECT_EQ(content, "/dev/sda2 / ext4 rw 0 0\n");
    EXPECT_FALSE(dry.readFile(dir.file("missing"), &content));
}

TEST(SysCmd, FakeRecordsCallsAndAnswersFromItsScript)
{
    SysCmd::ScopedFakeRunner fake;
    fake->script("blkid", {}, SysCmd::FakeRunner::finished("/dev/sda1: TYPE=\"ext4\"\n"));
    fake->script("mount", {"/dev/sdb1", "/mnt"}, SysCmd::FakeRunner::finished("busy", 32));
    fake->setFile("/proc/mounts", "x\n");

    EXPECT_EQ(SysCmd::run("blkid").output, "/dev/sda1: TYPE=\"ext4\"\n");
    const SysCmd::Result mount = SysCmd::run("mount", {"/dev/sdb1", "/mnt"}, 1000);
    EXPECT_EQ(mount.exitCode, 32);
    EXPECT_FALSE(mount.ok());
    EXPECT_TRUE(SysCmd::run("reboot").ok()); // unscripted: succeeds silently

    QByteArray content;
    EXPECT_TRUE(SysCmd::readFile("/proc/mounts", &content));
    EXPECT_EQ(content, "x\n");
    EXPECT_FALSE(SysCmd::readFile("/etc/none", &content));

    fake->failWrites("/sys/x");
    EXPECT_FALSE(SysCmd::writeFile("/sys/x", "1"));
    EXPECT_TRUE(SysCmd::writeFile("/sys/y", "0"));

    EXPECT_EQ(fake->commandLines(), (QStringList{"blkid", "mount /dev/sdb1 /mnt", "reboot"}));
    EXPECT_EQ(fake->calls().at(1).timeoutMs, 1000);
    EXPECT_EQ(fake->reads(), (QStringList{"/proc/mounts", "/etc/none"}));
    ASSERT_EQ(fake->writes().size(), 2);
    EXPECT_EQ(fake->writes().at(0).first, "/sys/x");
}

TEST(SysCmd, FakeHookSeesTheCallAndMayChangeFiles)
{
    SysCmd::ScopedFakeRunner fake;
    SysCmd::FakeRunner *raw = &*fake;
    fake->onRun = [raw](const SysCmd::Call &call, SysCmd::Result *result) {
        if (call.program == "mount")
            raw->setFile("/proc/mounts", call.args.value(0).toUtf8() + " /mnt vfat rw 0 0\n");
        result->output = "hooked";
    };
    EXPECT_EQ(SysCmd::run("mount", {"/dev/sdc1", "/mnt"}).output, "hooked");
    QByteArray content;
    ASSERT_TRUE(SysCmd::readFile("/proc/mounts", &content));
    EXPECT_EQ(content, "/dev/sdc1 /mnt vfat rw 0 0\n");
}

TEST(SysCmd, ScopedFakePutsThePreviousRunnerBack)
{
    auto outer = std::make_unique<SysCmd::FakeRunner>();
    SysCmd::FakeRunner *outerRaw = outer.get();
    auto original = SysCmd::setRunner(std::move(outer));
    {
        SysCmd::ScopedFakeRunner inner;
        SysCmd::run("date");
        EXPECT_EQ(inner->calls().size(), 1);
    }
    SysCmd::run("hwclock", {"-w"});
    EXPECT_EQ(outerRaw->commandLines(), QStringList{"hwclock -w"});
    SysCmd::setRunner(std::move(original));
}

TEST(ProcessRunner, ArgumentsReachTheProgramLiterally)
{
    ScopedWorkDir dir;
    SysCmd::ProcessRunner runner;
    const SysCmd::Result result = runner.run("echo", {"a; touch injected", "$(touch injected)"}, 5000);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.output, "a; touch injected $(touch injected)\n");
    EXPECT_FALSE(QFile::exists(dir.file("injected")));
}

TEST(ProcessRunner, ReportsExitCodesAndMissingPrograms)
{
    SysCmd::ProcessRunner runner;
    const SysCmd::Result failing = runner.run("false", {}, 5000);
    EXPECT_TRUE(failing.started);
    EXPECT_TRUE(failing.finished);
    EXPECT_NE(failing.exitCode, 0);
    EXPECT_FALSE(failing.ok());

    const SysCmd::Result missing = runner.run("/nonexistent/program", {}, 5000);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.ok());
}

TEST(ProcessRunner, MergesErrorOutputAndWritesFiles)
{
    ScopedWorkDir dir;
    SysCmd::ProcessRunner runner;
    const SysCmd::Result result = runner.run("ls", {"--no-such-option"}, 5000);
    EXPECT_FALSE(result.output.isEmpty());

    EXPECT_TRUE(runner.writeFile(dir.file("switch"), "1\n"));
    QByteArray content;
    ASSERT_TRUE(runner.readFile(dir.file("switch"), &content));
    EXPECT_EQ(content, "1\n");
    EXPECT_FALSE(runner.writeFile(dir.file("no/such/folder/switch"), "1\n"));
}
