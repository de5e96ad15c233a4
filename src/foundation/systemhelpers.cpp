#include "foundation/systemhelpers.h"

#include "platform/syscmd/syscmd.h"

#include <QDebug>
#include <QThread>
#include <QVector>

#include <malloc.h>
#include <cstdlib>
#include <utility>

namespace {

ScreenOffWriter &screenOffWriter()
{
    static ScreenOffWriter writer;
    return writer;
}

QString devicePath(const QString &blkidLine)
{
    return blkidLine.left(blkidLine.indexOf(QLatin1Char(':')));
}

bool isSystemLine(const QString &line)
{
    return line.contains(QLatin1String("TYPE=\"ext4\""));
}

bool isRemovableLine(const QString &line)
{
    return line.contains(QLatin1String("TYPE=\"vfat\"")) || line.contains(QLatin1String("TYPE=\"ntfs\""))
        || line.contains(QLatin1String("TYPE=\"exfat\""));
}

// /dev/sda2 -> /dev/sda, /dev/mmcblk0p2 -> /dev/mmcblk0p.
QString diskOf(QString device)
{
    while (!device.isEmpty() && device.back().isDigit())
        device.chop(1);
    return device;
}

bool readMounts(QStringList *lines)
{
    QByteArray content;
    if (!SysCmd::readFile(QStringLiteral("/proc/mounts"), &content))
        return false;
    *lines = QString::fromUtf8(content).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return true;
}

} // namespace

void sleepOneSecond()
{
    QThread::msleep(1000);
}

void exitAfterDelay(int status)
{
    sleepOneSecond();
    std::exit(status);
}

QString findUsbPartition(const QString &blkidOutput)
{
    const QStringList lines = blkidOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The system disk is looked for over the whole list first: blkid may list
    // a stick before the system disk.
    QString systemDisk;
    for (const QString &line : lines) {
        if (isSystemLine(line)) {
            systemDisk = diskOf(devicePath(line));
            break;
        }
    }
    if (systemDisk.isEmpty())
        return {};
    for (const QString &line : lines) {
        if (isSystemLine(line) || !isRemovableLine(line))
            continue;
        const QString device = devicePath(line);
        if (!device.contains(systemDisk))
            return device;
    }
    return {};
}

QString mountUsbDisk()
{
    const SysCmd::Result blkid = SysCmd::run(QStringLiteral("blkid"), {}, kUsbCommandWaitMs);
    const QString listing = QString::fromUtf8(blkid.output);
    if (listing.isEmpty())
        return {};
    const QString device = findUsbPartition(listing);
    if (device.isEmpty())
        return {};

    const QString mountPoint = QString::fromLatin1(kUsbMountPoint);
    QStringList mounts;
    if (!readMounts(&mounts))
        return {};
    // Mounts may be stacked on /mnt: one umount per line that names it.
    int stacked = 0;
    for (const QString &line : qAsConst(mounts)) {
        if (line.contains(mountPoint))
            ++stacked;
    }
    for (int i = 0; i < stacked; ++i)
        SysCmd::run(QStringLiteral("umount"), {mountPoint}, kUsbCommandWaitMs);
    SysCmd::run(QStringLiteral("mount"), {device, mountPoint}, kUsbCommandWaitMs);

    if (!readMounts(&mounts))
        return {};
    // Field by field, so that "/dev/sdb1 /mnt2" or "/dev/sdb10 /mnt" never
    // counts as the stick on /mnt.
    for (const QString &line : qAsConst(mounts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 2 && fields[0] == device && fields[1] == mountPoint)
            return mountPoint;
    }
    qWarning().noquote() << "USB stick" << device << "is not mounted on" << mountPoint;
    return {};
}

void setBacklight(bool on)
{
    const QByteArray value = on ? QByteArrayLiteral("0\n") : QByteArrayLiteral("1\n");
    if (!SysCmd::writeFile(QString::fromLatin1(kBacklightPowerFile), value)) {
        qWarning() << "back-light not switched" << (on ? "on" : "off");
        return;
    }
    if (screenOffWriter())
        screenOffWriter()(on ? 0 : 1);
}

ScreenOffWriter setScreenOffWriter(ScreenOffWriter writer)
{
    return std::exchange(screenOffWriter(), std::move(writer));
}

void tuneMemoryForFrames()
{
    // Both or neither: setting one switches off glibc's own adaptive limits,
    // and the trim threshold alone makes every large buffer a fresh mapping.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
