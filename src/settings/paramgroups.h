#pragma once
// Parameter groups: one sub-folder of "./paraGroup" per mould set-up, holding
// "PARAM.db" and the template folders "cammer<i><j>". The group index is the
// folder's position in the name-sorted list of those folders. This file has
// the list and the switch to a group by index that a Modbus client requests;
// the switch replaces the working set-up and restarts the program, through
// the same checked, staged restore as the advanced tab's (ParamGroupStore).
// No widget; GUI thread only. Files are copied with Qt's file operations,
// never through a shell.
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>

class SysParam;

namespace ParamGroups {
constexpr const char *kGroupRoot = "./paraGroup";
constexpr const char *kDefaultGroup = "default";
constexpr const char *kParamFile = "PARAM.db";

// Sub-folders of "./paraGroup" (no "." or ".."), sorted by name with
// case-sensitive character order; empty when the folder is missing.
QStringList groupNames();
// The template folder of camera i and position j, both counted from 1.
QString templateFolderName(int camera, int position);

// The default restart action: marks the restart as wanted and asks the
// program to stop (requestQuit, which holds the IO board first). main starts
// the new instance (startNewInstance) once this one has let go of the board's
// port, the Modbus port and the databases.
void restartProgram();
// Whether restartProgram ran in this process.
bool restartRequested();

// How a new instance is started: program and arguments in, process id out
// (0: it did not start).
using InstanceStarter = std::function<qint64(const QString &program, const QStringList &args)>;
// Installs the starter; returns the one in force before. The program installs
// startDetached; without one (libraries inside a test program) a restart only
// logs what it would start, so no test program ever starts a copy of itself.
InstanceStarter setInstanceStarter(InstanceStarter starter);
// Starts program detached in the current directory, with its standard
// streams on the null device: it outlives this process, and no pipe to a
// parent that has gone can kill it. Not a host command: it runs on every
// build. Returns its process id, 0 when it did not start (logged).
qint64 startDetached(const QString &program, const QStringList &args);
// Starts the program's own executable again, without arguments, through the
// installed starter. Only the first call in a process starts one; returns the
// new process id, 0 when none was started.
qint64 startNewInstance();
} // namespace ParamGroups

enum class GroupSwitchOutcome {
    Switched,        // files in place, restart action called
    SameGroup,       // the index is already the current group: logged only
    NgAlarmStanding, // refused: the clamp must not come up idle over a dirty mould
    IndexOutOfList,  // refused: no group has that index
    MissingFolder,   // refused: the group's folder is gone
    NoParamFile,     // refused: the group's folder holds no PARAM.db
    UnsafePath,      // refused: a link, outside "./paraGroup", or a name checkGroupName refuses
    CopyFailed,      // refused: the group could not be copied aside whole; nothing changed
    IndexNotSaved,   // refused: "sysadd.txt" could not be written; nothing changed
    ReplaceFailed,   // databases closed, some staged files not in place: logged, restarted all the same
};

namespace ParamGroups {
// A few words on the outcome for the log line of the switch request.
QString switchOutcomeText(GroupSwitchOutcome outcome);
} // namespace ParamGroups

class ParamGroupSwitcher
{
public:
    struct Actions
    {
        // One operation-log line (MoJuWizard::InsertRecord).
        std::function<void(const QString &text)> insertRecord;
        // Closes every database connection (MoJuWizard::FLushAll).
        std::function<void()> flushAll;
        // Ends this instance and starts a new one; ParamGroups::restartProgram
        // when not set.
        std::function<void()> restart;
    };

    explicit ParamGroupSwitcher(Actions actions);

    // The switch a Modbus write of register 1 requests. Checks, before
    // anything is changed: same index (logs "paramgroup index is same"), NG
    // alarm standing, index within the group list, the folder's path (no
    // link, inside "./paraGroup", as every group action checks), PARAM.db in
    // it. Then the group is restored all or nothing (ParamGroupStore::restore):
    // copied aside whole and read back; only then the index stored in
    // current and "sysadd.txt", the operation-log line written, the
    // databases closed, the files put in place and the restart action called
    // once. A switch that fails before that changes nothing, logs why and
    // leaves the program running.
    GroupSwitchOutcome switchToGroup(SysParam &current, int index, bool ngAlarmStanding, int cameraCount,
                                     int detectCount);

private:
    Actions m_actions;
};
