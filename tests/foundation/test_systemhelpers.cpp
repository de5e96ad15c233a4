#include "foundation/systemhelpers.h"
#include "foundation/quitonsignal.h"

#include "platform/syscmd/fakesyscmd.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QByteArray kSystemDisk = "/dev/sda1: UUID=\"a\" TYPE=\"ext4\" PARTUUID=\"1\"\n";
const QByteArray kStick = "/dev/sdb1: LABEL=\"USB\" UUID=\"B\" TYPE=\"vfat\"\n";
const QByteArray kMountsBefore = "/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n";

// A panel PC whose blkid prints listing; a mount really "mounts" the device.
struct FakePanel
{
    SysCmd::ScopedFakeRunner fake;
    explicit FakePanel(const QByteArray &listing, const QByteArray &mounts = kMountsBefore)
    {
        fake->script("blkid", {}, SysCmd::FakeRunner::finished(listing));
        fake->setFile("/proc/mounts", mounts);
        SysCmd::FakeRunner *raw = &*fake;
        fake->onRun = [raw](const SysCmd::Call &call, SysCmd::Result *) {
            if (call.program == "mount" && call.args.size() == 2) {
                QByteArray now;
                raw->readFile("/proc/mounts", &now);
                raw->setFile("/proc/mounts",
                             now + call.args[0].toUtf8() + " " + call.args[1].toUtf8() + " vfat rw 0 0\n");
            }
        };
    }
    QStringList mountCommands() const { return fake->commandLines().filter("mount"); }
};

} // namespace

TEST(MountUsbDisk, MountsTheStickAfterTheSystemDisk)
{
    FakePanel panel(kSystemDisk + kStick);
    EXPECT_EQ(mountUsbDisk(), "/mnt");
    EXPECT_EQ(panel.fake->commandLines(), (QStringList{"blkid", "mount /dev/sdb1 /mnt"}));
    EXPECT_EQ(panel.fake->calls().first().timeoutMs, 1000);
}

TEST(MountUsbDisk, UnmountsOncePerMntLineFirst)
{
    FakePanel panel(kSystemDisk + kStick,
                    kMountsBefore + "/dev/sdc1 /mnt vfat rw 0 0\n/dev/sdd1 /mnt vfat rw 0 0\n");
    EXPECT_EQ(mountUsbDisk(), "/mnt");
    EXPECT_EQ(panel.fake->commandLines(),
              (QStringList{"blkid", "umount /mnt", "umount /mnt", "mount /dev/sdb1 /mnt"}));
}

TEST(MountUsbDisk, StickListedBeforeTheSystemDiskIsFound)
{
    FakePanel panel(kStick + kSystemDisk);
    EXPECT_EQ(mountUsbDisk(), "/mnt");
    EXPECT_EQ(panel.mountCommands(), QStringList{"mount /dev/sdb1 /mnt"});
}

TEST(MountUsbDisk, DeviceNamesNeverReachAShell)
{
    const QByteArray hostile = "/dev/sdb1;reboot: TYPE=\"vfat\"\n";
    FakePanel panel(kSystemDisk + hostile);
    mountUsbDisk();
    const QList<SysCmd::Call> calls = panel.fake->calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[1].program, "mount");
    EXPECT_EQ(calls[1].args, (QStringList{"/dev/sdb1;reboot", "/mnt"}));
    for (const SysCmd::Call &call : calls)
        EXPECT_NE(call.program, "bash");
}

struct NoMountCase
{
    const char *name;
    QByteArray listing;
    QByteArray mounts = kMountsBefore;
};

class MountUsbDiskNothing : public testing::TestWithParam<NoMountCase> {};

TEST_P(MountUsbDiskNothing, ReturnsEmptyWithoutMounting)
{
    FakePanel panel(GetParam().listing, GetParam().mounts);
    EXPECT_EQ(mountUsbDisk(), "");
    EXPECT_TRUE(panel.mountCommands().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MountUsbDiskNothing,
    testing::Values(NoMountCase{"EmptyListing", ""},
                    NoMountCase{"RootUnknown", kSystemDisk + kStick, "proc /proc proc rw 0 0\n"},
                    NoMountCase{"OnlySystemDisk", kSystemDisk},
                    NoMountCase{"VfatOnSystemDisk", "/dev/sda2: TYPE=\"ext4\"\n/dev/sda1: TYPE=\"vfat\"\n",
                                "/dev/sda2 / ext4 rw 0 0\n"},
                    NoMountCase{"OtherTypes", kSystemDisk + "/dev/sdb1: TYPE=\"swap\"\n"}),
    [](const testing::TestParamInfo<NoMountCase> &info) { return std::string(info.param.name); });

TEST(MountUsbDisk, TheSystemDiskIsTheOneHoldingRoot)
{
    struct Case
    {
        const char *name;
        QByteArray listing;
        QByteArray mounts;
        QByteArray cmdline;
        QString expected;
    };
    const QByteArray nvmeSystem = "/dev/nvme0n1p1: UUID=\"AB12-CD34\" TYPE=\"vfat\" PARTUUID=\"p1\"\n"
                                  "/dev/nvme0n1p2: UUID=\"root-uuid\" TYPE=\"ext4\" PARTUUID=\"p2\"\n";
    const QByteArray mmcSystem = "/dev/mmcblk0p1: LABEL=\"boot\" UUID=\"5DE4-665C\" TYPE=\"vfat\" PARTUUID=\"m1\"\n"
                                 "/dev/mmcblk0p2: LABEL=\"rootfs\" UUID=\"mmc-root\" TYPE=\"ext4\" PARTUUID=\"m2\"\n";
    const QByteArray sdaSystem = "/dev/sda1: UUID=\"EF01\" TYPE=\"vfat\"\n/dev/sda2: UUID=\"sda-root\" TYPE=\"ext4\"\n";
    const QByteArray dataDisk = "/dev/sdc1: UUID=\"data\" TYPE=\"ext4\"\n";
    const Case cases[] = {
        {"stick listed before the system disk", kStick + sdaSystem, "/dev/sda2 / ext4 rw 0 0\n", "", "/dev/sdb1"},
        {"ext4 data disk listed before an nvme system disk", dataDisk + nvmeSystem + kStick,
         "/dev/nvme0n1p2 / ext4 rw 0 0\n", "", "/dev/sdb1"},
        {"root on mmcblk, its boot partition is no stick", mmcSystem + kStick, "/dev/mmcblk0p2 / ext4 rw 0 0\n", "",
         "/dev/sdb1"},
        {"system without any ext4", "/dev/sda1: TYPE=\"vfat\"\n/dev/sda2: TYPE=\"xfs\"\n" + kStick,
         "/dev/sda2 / xfs rw 0 0\n", "", "/dev/sdb1"},
        {"rootfs line first, real root after", nvmeSystem + kStick,
         "rootfs / rootfs rw 0 0\n/dev/nvme0n1p2 / ext4 rw 0 0\n", "", "/dev/sdb1"},
        {"/dev/root named by the kernel command line", mmcSystem + kStick, "/dev/root / ext4 rw 0 0\n",
         "console=tty1 root=/dev/mmcblk0p2 rootwait\n", "/dev/sdb1"},
        {"/dev/root named by PARTUUID", kStick + mmcSystem, "/dev/root / ext4 rw 0 0\n",
         "root=PARTUUID=m2 quiet", "/dev/sdb1"},
        {"/dev/root without a kernel command line", mmcSystem + kStick, "/dev/root / ext4 rw 0 0\n", "", ""},
        {"root by uuid", kStick + nvmeSystem, "/dev/disk/by-uuid/root-uuid / ext4 rw 0 0\n", "", "/dev/sdb1"},
        {"root by uuid that blkid does not list", kStick + nvmeSystem, "/dev/disk/by-uuid/other / ext4 rw 0 0\n",
         "", ""},
        {"root on a mapped device", kStick + sdaSystem + "/dev/mapper/vg-root: TYPE=\"ext4\"\n",
         "/dev/mapper/vg-root / ext4 rw 0 0\n", "", ""},
        {"stick is a second nvme disk", nvmeSystem + "/dev/nvme1n1p1: TYPE=\"exfat\"\n",
         "/dev/nvme0n1p2 / ext4 rw 0 0\n", "", "/dev/nvme1n1p1"},
        {"disk names that only share a prefix", "/dev/sda1: TYPE=\"ext4\"\n/dev/sdaa1: TYPE=\"vfat\"\n",
         "/dev/sda1 / ext4 rw 0 0\n", "", "/dev/sdaa1"},
        {"first of two candidates", sdaSystem + "/dev/sdb1: TYPE=\"ntfs\"\n/dev/sdc1: TYPE=\"vfat\"\n",
         "/dev/sda2 / ext4 rw 0 0\n", "", "/dev/sdb1"},
        {"types are case-sensitive", sdaSystem + "/dev/sdc1: TYPE=\"VFAT\"\n", "/dev/sda2 / ext4 rw 0 0\n", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findUsbPartition(QString::fromUtf8(c.listing), QString::fromUtf8(c.mounts),
                                   QString::fromUtf8(c.cmdline)),
                  c.expected);

        FakePanel panel(c.listing, c.mounts);
        if (!c.cmdline.isEmpty())
            panel.fake->setFile("/proc/cmdline", c.cmdline);
        EXPECT_EQ(mountUsbDisk(), c.expected.isEmpty() ? "" : "/mnt");
        EXPECT_EQ(panel.mountCommands(),
                  c.expected.isEmpty() ? QStringList() : QStringList{"mount " + c.expected + " /mnt"});
    }
}

TEST(MountUsbDisk, FailedMountOrUnreadableMountsGiveEmpty)
{
    {
        SysCmd::ScopedFakeRunner fake; // mount does nothing
        fake->script("blkid", {}, SysCmd::FakeRunner::finished(kSystemDisk + kStick));
        fake->setFile("/proc/mounts", kMountsBefore + "/dev/sdb1 /mnt2 vfat rw 0 0\n/dev/sdb10 /mnt vfat rw 0 0\n");
        EXPECT_EQ(mountUsbDisk(), "");
    }
    {
        SysCmd::ScopedFakeRunner fake;
        fake->script("blkid", {}, SysCmd::FakeRunner::finished(kSystemDisk + kStick));
        EXPECT_EQ(mountUsbDisk(), "");
        EXPECT_EQ(fake->commandLines(), QStringList{"blkid"});
    }
}

TEST(Backlight, OnClearsTheFlagEvenWhenTheWriteFailsOffOnlyWhenItSucceeds)
{
    SysCmd::ScopedFakeRunner fake;
    int screenOff = -1;
    const ScreenOffWriter previous = setScreenOffWriter([&](int v) { screenOff = v; });

    setBacklight(false);
    EXPECT_EQ(screenOff, 1);
    setBacklight(true);
    EXPECT_EQ(screenOff, 0);
    ASSERT_EQ(fake->writes().size(), 2);
    EXPECT_EQ(fake->writes()[0], qMakePair(QString(kBacklightPowerFile), QByteArray("1\n")));
    EXPECT_EQ(fake->writes()[1], qMakePair(QString(kBacklightPowerFile), QByteArray("0\n")));

    fake->failWrites(kBacklightPowerFile);
    struct Case { bool on; int flagBefore; int flagAfter; };
    const Case cases[] = {
        {false, 0, 0}, // still lit: the flag must not claim a dark screen
        {true, 1, 0},  // a stuck "dark" flag would swallow every touch
        {true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "on " << c.on << " flag before " << c.flagBefore);
        screenOff = c.flagBefore;
        setBacklight(c.on);
        EXPECT_EQ(screenOff, c.flagAfter);
    }
    EXPECT_EQ(fake->writes().size(), 5) << "every call tries the switch";
    setScreenOffWriter(previous);
}

TEST(Backlight, WithoutAWriterNothingBreaks)
{
    SysCmd::ScopedFakeRunner fake;
    const ScreenOffWriter previous = setScreenOffWriter(nullptr);
    setBacklight(false);
    EXPECT_EQ(fake->writes().size(), 1);
    setScreenOffWriter(previous);
}

TEST(ExitAfterDelay, EndsTheProcessWithTheStatus)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(exitAfterDelay(0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(exitAfterDelay(3), testing::ExitedWithCode(3), "");
}

// The settings' exit ends the process here: the action that holds the IO
// board runs before it.
TEST(ExitAfterDelay, RunsTheBeforeQuitActionFirst)
{
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            setBeforeQuit([] { std::fputs("outputs held\n", stderr); });
            exitAfterDelay(0);
        },
        testing::ExitedWithCode(0), "outputs held");
}
