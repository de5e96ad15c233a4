#pragma once
// Parameter groups: one sub-folder of "./paraGroup" per mould set-up, holding
// "PARAM.db" and the template folders "cammer<i><j>". The group index is the
// folder's position in the name-sorted list of those folders. This file has
// the list and the switch to a group by index that a Modbus client requests;
// the switch replaces the working set-up and restarts the program. No
// widget; GUI thread only. Files are copied with Qt's file operations, never
// through a shell.
#include <QString>
#include <QStringList>
#include <functional>

class SysParam;

namespace ParamGroups {
constexpr const char *kGroupRoot = "./paraGroup";
constexpr const char *kDefaultGroup = "default";
constexpr const char *kParamFile = "PARAM.db";
// Where the group's "PARAM.db" waits until every database is closed.
constexpr const char *kStagingFile = "PARAM.db.staging";

// Sub-folders of "./paraGroup" (no "." or ".."), sorted by name with
// case-sensitive character order; empty when the folder is missing.
QStringList groupNames();
// The template folder of camera i and position j, both counted from 1.
QString templateFolderName(int camera, int position);

// The default restart action: marks the restart as wanted, quits the event
// loop and starts the new instance (startNewInstance). The new instance
// needs far longer to reach its Modbus listen and the IO board than this one
// needs to leave its loop and exit.
void restartProgram();
// Whether restartProgram ran in this process.
bool restartRequested();
// Starts the program's own executable again, without arguments, through the
// system-command layer (a build that does not execute commands only logs
// it), and leaves it running. Only the first call in a process starts one.
void startNewInstance();
} // namespace ParamGroups

enum class GroupSwitchOutcome {
    Switched,        // files in place, restart action called
    SameGroup,       // the index is already the current group: logged only
    NgAlarmStanding, // refused: the clamp must not come up idle over a dirty mould
    IndexOutOfList,  // refused: no group has that index
    MissingFolder,   // refused: the group's folder is gone
    NoParamFile,     // refused: the group's folder holds no PARAM.db
    StagingFailed,   // refused: PARAM.db could not be copied aside
    IndexNotSaved,   // refused: "sysadd.txt" could not be written
    CopyFailed,      // databases closed, some files not in place: logged, restarted all the same
};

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
    // alarm standing, index within the group list, folder present, PARAM.db
    // in it. Then copies the group's PARAM.db aside, stores the index in
    // current and "sysadd.txt", logs the operation-log line, closes the
    // databases, replaces the template folders of cameras 1..cameraCount and
    // positions 1..detectCount and the rest of the group's files, puts
    // PARAM.db in place by a rename and calls the restart action once.
    GroupSwitchOutcome switchToGroup(SysParam &current, int index, bool ngAlarmStanding, int cameraCount,
                                     int detectCount);

private:
    bool copyGroupFiles(const QString &groupPath, int cameraCount, int detectCount);

    Actions m_actions;
};
