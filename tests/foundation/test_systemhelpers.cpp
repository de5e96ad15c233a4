#include "foundation/systemhelpers.h"

#include "platform/syscmd/fakesyscmd.h"

#include <gtest/gtest.h>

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
};

class MountUsbDiskNothing : public testing::TestWithParam<NoMountCase> {};

TEST_P(MountUsbDiskNothing, ReturnsEmptyWithoutMounting)
{
    FakePanel panel(GetParam().listing);
    EXPECT_EQ(mountUsbDisk(), "");
    EXPECT_TRUE(panel.mountCommands().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MountUsbDiskNothing,
    testing::Values(NoMountCase{"EmptyListing", ""}, NoMountCase{"NoSystemDisk", kStick},
                    NoMountCase{"OnlySystemDisk", kSystemDisk},
                    NoMountCase{"VfatOnSystemDisk",
                                "/dev/sda2: TYPE=\"ext4\"\n/dev/sda1: TYPE=\"vfat\"\n"},
                    NoMountCase{"OtherTypes", kSystemDisk + "/dev/sdb1: TYPE=\"swap\"\n"}),
    [](const testing::TestParamInfo<NoMountCase> &info) { return std::string(info.param.name); });

TEST(MountUsbDisk, FindsCandidatesByType)
{
    struct Case { QByteArray listing; QString expected; };
    const Case cases[] = {
        {"/dev/mmcblk0p2: TYPE=\"ext4\"\n/dev/sdb1: TYPE=\"vfat\"\n", "/dev/sdb1"},
        {"/dev/mmcblk0p2: TYPE=\"ext4\"\n/dev/mmcblk0p1: TYPE=\"vfat\"\n", ""},
        {kSystemDisk + "/dev/sdb1: TYPE=\"ntfs\"\n/dev/sdc1: TYPE=\"vfat\"\n", "/dev/sdb1"},
        {kSystemDisk + "/dev/sdc1: TYPE=\"exfat\"\n", "/dev/sdc1"},
        {kSystemDisk + "/dev/sdc1: TYPE=\"VFAT\"\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listing.toStdString());
        EXPECT_EQ(findUsbPartition(QString::fromUtf8(c.listing)), c.expected);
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

TEST(Backlight, FlagFollowsOnlyASuccessfulWrite)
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
    setBacklight(false);
    EXPECT_EQ(screenOff, 0);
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
