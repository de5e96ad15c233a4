// How the IO board's "COM<n>" port number maps onto a Linux device.
#include "platform/serial/serialportname.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(IoBoardPortName, ComNameCountsFromOne)
{
    EXPECT_EQ(comPortName(1), QStringLiteral("COM1"));
    EXPECT_EQ(comPortName(12), QStringLiteral("COM12"));
}

TEST(IoBoardPortName, WithoutALinkTheOnBoardUartIsUsed)
{
    ScopedWorkDir work;
    struct Case { int number; const char *device; };
    const Case cases[] = {{1, "/dev/ttyS0"}, {2, "/dev/ttyS1"}, {101, "/dev/ttyS100"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(serialDevicePath(c.number), QString::fromLatin1(c.device));
    }
}

TEST(IoBoardPortName, ALinkInTheWorkingDirectoryWins)
{
    ScopedWorkDir work;
    ASSERT_TRUE(work.write("tty-stand-in", QByteArray()));
    ASSERT_TRUE(QFile::link(work.file("tty-stand-in"), work.file("COM3")));
    EXPECT_EQ(serialDevicePath(3), work.file("COM3"));
    EXPECT_EQ(serialDevicePath(4), QStringLiteral("/dev/ttyS3"));
    // Looked up in a given folder as well as in the current one.
    EXPECT_EQ(serialDevicePath(3, work.path()), work.file("COM3"));
}

TEST(IoBoardPortName, ADanglingLinkStillWinsSoNoRealUartIsOpenedInstead)
{
    ScopedWorkDir work;
    ASSERT_TRUE(QFile::link(work.file("gone/pts"), work.file("COM1")));
    EXPECT_EQ(serialDevicePath(1), work.file("COM1"));
}

TEST(IoBoardPortName, NumbersBelowOneHaveNoDevice)
{
    ScopedWorkDir work;
    EXPECT_TRUE(serialDevicePath(0).isEmpty());
    EXPECT_TRUE(serialDevicePath(-5).isEmpty());
}

TEST(IoBoardPortName, TheUartPatternCanBeReplacedAndRestored)
{
    ScopedWorkDir work;
    setUartDevicePattern(work.file("uart/ttyS%1"));
    EXPECT_EQ(serialDevicePath(91), work.file("uart/ttyS90"));
    ASSERT_TRUE(QFile::link(work.file("gone/pts"), work.file("COM91")));
    EXPECT_EQ(serialDevicePath(91), work.file("COM91")) << "a link still wins";
    setUartDevicePattern(QString());
    EXPECT_EQ(serialDevicePath(92), QStringLiteral("/dev/ttyS91"));
}
