#include "foundation/systemhelpers.h"

#include "platform/syscmd/syscmd.h"

#include <QDebug>
#include <QMap>
#include <QRegularExpression>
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

// The KEY="value" tags of a blkid line after its device path.
QMap<QString, QString> blkidTags(const QString &blkidLine)
{
    static const QRegularExpression tag(QStringLiteral("\\b([A-Z_]+)=\"([^\"]*)\""));
    QMap<QString, QString> tags;
    auto it = tag.globalMatch(blkidLine, blkidLine.indexOf(QLatin1Char(':')) + 1);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        tags.insert(match.captured(1), match.captured(2));
    }
    return tags;
}

bool isRemovableType(const QString &type)
{
    return type == QLatin1String("vfat") || type == QLatin1String("ntfs") || type == QLatin1String("exfat");
}

// The whole disk a partition lies on: /dev/sda2 -> /dev/sda,
// /dev/nvme0n1p2 -> /dev/nvme0n1, /dev/mmcblk0p2 -> /dev/mmcblk0. A name
// that is no partition stays as it is.
QString diskOf(const QString &device)
{
    static const QRegularExpression numberedDisk(QStringLiteral("^(.*\\d)p\\d+$"));
    static const QRegularExpression lettered(QStringLiteral("^(/dev/[a-z]+)\\d+$"));
    QRegularExpressionMatch match = numberedDisk.match(device);
    if (match.hasMatch())
        return match.captured(1);
    match = lettered.match(device);
    if (match.hasMatch())
        return match.captured(1);
    return device;
}

// The device of a root given as "UUID=..", "PARTUUID=..", "LABEL=..",
// "/dev/disk/by-uuid/.." (and by-partuuid, by-label) or a device path,
// looked up in the blkid listing where it names a tag.
QString resolveRootSource(const QString &source, const QStringList &blkidLines)
{
    static const QList<QPair<QString, QString>> forms = {
        {QStringLiteral("UUID="), QStringLiteral("UUID")},
        {QStringLiteral("PARTUUID="), QStringLiteral("PARTUUID")},
        {QStringLiteral("LABEL="), QStringLiteral("LABEL")},
        {QStringLiteral("/dev/disk/by-uuid/"), QStringLiteral("UUID")},
        {QStringLiteral("/dev/disk/by-partuuid/"), QStringLiteral("PARTUUID")},
        {QStringLiteral("/dev/disk/by-label/"), QStringLiteral("LABEL")},
    };
    for (const auto &form : forms) {
        if (!source.startsWith(form.first))
            continue;
        const QString wanted = source.mid(form.first.size());
        for (const QString &line : blkidLines) {
            if (blkidTags(line).value(form.second) == wanted && !wanted.isEmpty())
                return devicePath(line);
        }
        return {};
    }
    if (!source.startsWith(QLatin1String("/dev/")) || source == QLatin1String("/dev/root")
        || source.startsWith(QLatin1String("/dev/disk/")))
        return {};
    return source;
}

// The partition mounted on "/": the last "/" line of /proc/mounts wins
// (an initial "rootfs" line comes first). "/dev/root" is an alias the
// kernel gives; the kernel command line's root= then names the device.
QString rootDevice(const QStringList &blkidLines, const QString &mounts, const QString &kernelCommandLine)
{
    QString source;
    for (const QString &line : mounts.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 2 && fields[1] == QLatin1String("/"))
            source = fields[0];
    }
    QString device = resolveRootSource(source, blkidLines);
    if (device.isEmpty() && source == QLatin1String("/dev/root")) {
        for (const QString &word : kernelCommandLine.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (word.startsWith(QLatin1String("root=")))
                device = resolveRootSource(word.mid(5), blkidLines);
        }
    }
    // A root on a mapped or RAID device does not say which disk holds it, so
    // no partition can be told apart from the system disk.
    if (device.startsWith(QLatin1String("/dev/mapper/")) || device.startsWith(QLatin1String("/dev/dm-"))
        || device.startsWith(QLatin1String("/dev/md")))
        return {};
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

QString findUsbPartition(const QString &blkidOutput, const QString &mounts, const QString &kernelCommandLine)
{
    const QStringList lines = blkidOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Never guessed from the listing (a stick or a second disk may be ext4,
    // the system may not be): the disk that holds "/" is the system disk.
    const QString root = rootDevice(lines, mounts, kernelCommandLine);
    if (root.isEmpty()) {
        qWarning().noquote() << "USB stick: the disk holding / is unknown, no partition taken";
        return {};
    }
    const QString systemDisk = diskOf(root);
    for (const QString &line : lines) {
        const QString device = devicePath(line);
        if (isRemovableType(blkidTags(line).value(QStringLiteral("TYPE"))) && diskOf(device) != systemDisk)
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
    QStringList mounts;
    if (!readMounts(&mounts))
        return {};
    QByteArray kernelCommandLine;
    SysCmd::readFile(QStringLiteral("/proc/cmdline"), &kernelCommandLine);
    const QString device = findUsbPartition(listing, mounts.join(QLatin1Char('\n')), QString::fromUtf8(kernelCommandLine));
    if (device.isEmpty())
        return {};

    const QString mountPoint = QString::fromLatin1(kUsbMountPoint);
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
    const bool written = SysCmd::writeFile(QString::fromLatin1(kBacklightPowerFile), value);
    if (!written)
        qWarning() << "back-light not switched" << (on ? "on" : "off");
    // While the flag says "dark", every touch only wakes the screen and is
    // swallowed; a failed switch-on must not leave the panel deaf. A failed
    // switch-off keeps the flag at lit, since the screen still shows.
    if (!on && !written)
        return;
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
    mallopt(M_ARENA_MAX, 8);
}
