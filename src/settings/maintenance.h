#pragma once
// The maintenance actions of the advanced and system tabs without a widget:
// USB export, program update from the stick, factory reset, password change,
// setting the clock, touch calibration, and the power-off or restart command.
// The tabs ask the questions and show the messages; these calls act and say
// how it went. Every system command goes through SysCmd with an argument
// list; every copy is a Qt file operation whose result is checked. Long work
// runs on a pool thread while the GUI thread keeps servicing its events
// (BackgroundWork), reporting progress through the signal progress.
// Call from the GUI thread.
#include "settings/installpaths.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>

class SysParam;

namespace Maintenance {
// TextTable entries of the actions.
constexpr int kTextExportQuestion = 324;    // "确定要导出数据？"
constexpr int kTextNoStickRetry = 320;      // "找不到U盘，是否插入U盘重试？"
constexpr int kTextExportDone = 147;        // "导出成功！"
constexpr int kTextUpdateQuestion = 323;    // "确定要更新程序？"
constexpr int kTextFactoryReset = 551;      // "重置参数"
constexpr int kTextPasswordEmpty = 278;
constexpr int kTextPasswordChanged = 279;
constexpr int kTextPasswordMismatch = 280;
constexpr int kTextTimeQuestion = 402;      // "确定修改时间并重启?"
constexpr int kTextTimeChanged = 401;       // "修改时间"
constexpr int kPasswordStoredBytes = 32;

// Reopens the connections of "SN.db", "PARAM.db" and "RECORD.db" that are
// registered but closed (after a flush that was not followed by a restart,
// so later saves do not fail). True when all registered ones are open.
bool reopenDatabases();

// The stick: on a panel PC mountUsbDisk on the mount root; on other builds
// the mount root folder stands in for a stick when it exists. Empty: none.
QString mountStickDefault();

// The update archive name for a chosen file: the first of ".tar.gz",
// ".tar.xz", ".rar" that the file name contains gives "newupdate" with it;
// empty when none does.
QString updateTargetName(const QString &path);
} // namespace Maintenance

struct ExportResult
{
    bool ok = false;
    QString folder;             // "<stick>/<yyyy-MM-dd_hh.mm.ss>"
    int filesCopied = 0;      // databases included
    int databasesCopied = 0;  // through SQLite's online backup
    int rawFramesRemoved = 0;
    QStringList failures;
    // Files listed for the copy that were gone when their turn came
    // (relative to the program folder).
    QStringList skipped;
};

enum class UpdateOutcome { Copied, NotAnArchive, CopyFailed };
enum class FactoryResetOutcome { Placed, NoArchive, PendingUpdate, CopyFailed };
enum class PasswordChange { Changed, Empty, Mismatch };

class MaintenanceActions : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Closes every database connection (MoJuWizard::FLushAll).
        std::function<void()> flushAll;
        // Reopens them when the program goes on; Maintenance::reopenDatabases
        // when not set.
        std::function<bool()> reopenDatabases;
        // One operation-log line (MoJuWizard::InsertRecord).
        std::function<void(const QString &text)> insertRecord;
        // Finds and mounts the stick; Maintenance::mountStickDefault when not set.
        std::function<QString()> mountStick;
        // Waits ms while the GUI thread services its events;
        // BackgroundWork::pause when not set.
        std::function<void(int ms)> pause;
        // Called on the worker before the export copies; tests hold the
        // worker here to see the GUI thread go on.
        std::function<void()> beforeExportCopy;
        // Hold the IO board for a way out and release it when the program
        // goes on after all; ControlPort::holdOutputs and
        // ControlPort::releaseHold of gControlPort when not set.
        std::function<bool()> holdOutputs;
        std::function<void()> releaseOutputs;
    };

    explicit MaintenanceActions(Hooks hooks = {}, QObject *parent = nullptr);

    // Export step 2: the stick's path, or empty when none is found.
    QString mountStick();

    // Export steps 3 to 7, on the mounted stick: copies the program folder
    // (without the mount and backup folders) into "<stick>/<time stamp>/"
    // while the cycle goes on writing: databases through SQLite's online
    // backup (their "-wal", "-shm" and "-journal" files are in it), other
    // files as read, each copy read back; a file gone before its turn is
    // skipped with a log line. Only when the whole copy was good are the raw
    // frames of cameras 1..cameraCount and positions 1..detectCount that were
    // copied removed; then "sync" and "umount <mount root>". Frames saved
    // while the export ran are kept.
    ExportResult exportData(const QString &stick, int cameraCount, int detectCount,
                            const QDateTime &now = QDateTime::currentDateTime());

    // Update step 6 and 7: copies the chosen archive, checked, to
    // "<program root>/newupdate<suffix>", then closes the databases and opens
    // them again (the program goes on; the updater takes the archive at the
    // next start).
    UpdateOutcome installUpdate(const QString &archivePath);

    // Puts "paraGroup/default/20clearsh.tar.gz" in place as
    // "<program root>/newupdate.tar.gz". Never replaces an update archive
    // that waits for the updater (any "newupdate.tar.gz", ".tar.xz" or
    // ".rar"): PendingUpdate, nothing changed.
    FactoryResetOutcome restoreFactorySettings();

    // The two password edits into the working copy: Latin-1, at most the
    // first 32 bytes, the rest of the 100 bytes cleared.
    static PasswordChange changePassword(const QString &first, const QString &second, SysParam &working);

    // "date -s <yyyy-MM-dd hh:mm:ss>" then "hwclock --systohc", each waited
    // for up to 3000 ms off the GUI thread. True when both ran well.
    bool setClock(const QDateTime &when);

    // The ways out below hold the IO board first and release it again, with
    // the databases reopened, when their command did not run.

    // The end of the clock change: the hold, log line 401, a second, the
    // flush, a second, "reboot". False when the reboot did not run.
    bool rebootAfterClockChange();

    // "<program root>/tsc", waited for off the GUI thread, then the hold,
    // 500 ms, the flush and "reboot". False when the reboot did not run.
    bool calibrateTouch();

    // The end of the power-off sequence: the hold, a second, the flush, then
    // "shutdown -r now" (restart) or "shutdown -h now". False when the
    // command did not run.
    bool shutdownMachine(bool restart);

    static constexpr int kClockCommandWaitMs = 3000;

signals:
    // Bytes done of the total while a long action copies.
    void progress(qint64 done, qint64 total);

private:
    bool rebootOrReopen(const QString &program, const QStringList &args);
    bool reopen();
    void pause(int ms);
    void holdOutputs();
    void releaseOutputs();

    Hooks m_hooks;
};
