#pragma once
// Operating-system actions of the maintenance and power functions: ending the
// process after a pause, mounting a USB stick on "/mnt", switching the display
// back-light. Every command goes through the system-command layer. GUI thread;
// each call blocks while it waits.
#include <QString>
#include <functional>

constexpr const char *kUsbMountPoint = "/mnt";
constexpr const char *kBacklightPowerFile = "/sys/class/backlight/intel_backlight/bl_power";
constexpr int kUsbCommandWaitMs = 1000;

// Blocks the calling thread for 1000 ms.
void sleepOneSecond();
// sleepOneSecond, then ends the process normally (exit handlers run).
[[noreturn]] void exitAfterDelay(int status);

// Mounts the first removable partition (vfat, ntfs, exfat) that is not on the
// system disk (the disk that holds "/") on "/mnt", after unmounting whatever
// is mounted there. Returns "/mnt" when the partition is mounted there
// afterwards, otherwise an empty string.
QString mountUsbDisk();

// Writes the back-light switch. On always clears the main window's
// screen-off flag, even when the write fails: a flag stuck at "dark" would
// swallow every touch. Off sets the flag only when the write succeeded, so
// the flag never claims a dark screen that is still lit.
void setBacklight(bool on);

// How setBacklight reaches MoJuWizard::screenOff: the main window installs a
// writer at start-up. Returns the writer installed before.
using ScreenOffWriter = std::function<void(int screenOff)>;
ScreenOffWriter setScreenOffWriter(ScreenOffWriter writer);

// The device blkid lists first as a removable partition outside the system
// disk, or empty. The system disk is the disk of the partition mounted on
// "/" in mounts (the text of /proc/mounts); a root given as /dev/root is
// looked up through root= of kernelCommandLine (/proc/cmdline), one given by
// UUID, PARTUUID or label through the blkid tags. Empty when the root's disk
// cannot be told (unknown, or a mapped or RAID device). Exposed for the
// maintenance pages' diagnostics and tests.
QString findUsbPartition(const QString &blkidOutput, const QString &mounts, const QString &kernelCommandLine = {});

// Keeps the large per-frame scratch buffers (feature detection allocates
// ~30 MB per alignment) in the process between detections instead of
// handing them back to the kernel and faulting them in again every cycle:
// costs up to ~256 MB of retained memory, saves 10-20 ms per aligned frame.
// The threads share at most eight allocator arenas: each arena keeps what
// was freed in it, and an arena for each of the many worker threads kept
// every thread's buffers (some 60 MB more for one aligned camera, 300 MB
// for eight); fewer than eight make the workers of one search wait for
// each other's allocations.
// Call once, before the first frame.
void tuneMemoryForFrames();
