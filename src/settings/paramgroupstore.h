#pragma once
// The advanced tab's parameter-group actions without a widget: backing the
// working set-up up as a named group, restoring a group (which restarts the
// program) and deleting one. The list and the switch by index live in
// settings/paramgroups.h. GUI thread only.
//
// Every name is checked before any file is touched, and every group path is
// resolved inside "./paraGroup": a name that is empty, holds a path
// separator, a quote or a control character, or starts with a dot ("." and
// ".." among them), is refused, so nothing outside the group folders can
// ever be written or deleted.
//
// The tab asks the questions (entries 282-285, 287) and commits the settings
// before a backup; these calls only act.
#include "settings/paramgroups.h"

#include <QString>
#include <functional>

class SysParam;

enum class GroupNameCheck {
    Ok,
    Empty,         // empty or only blanks
    Separator,     // holds "/" or "\"
    DotName,       // "." or "..", or any name starting with a dot (hidden, never listed)
    Quote,         // holds ' or "
    ControlChar,   // holds a character below U+0020 or U+007F
    TooLong,       // more than the 255 bytes a folder name may have
};

namespace ParamGroups {
// Whether name may name a group folder.
GroupNameCheck checkGroupName(const QString &name);
// Absolute path of the group's folder below "./paraGroup"; empty when the
// name is refused, or the folder exists but is a link or resolves (through
// links on the way) outside "./paraGroup".
QString resolveGroupPath(const QString &name);
// Position of name in groupNames(), or -1.
int groupIndexOf(const QString &name);
} // namespace ParamGroups

enum class GroupActionOutcome {
    Done,
    BadName,        // refused by checkGroupName or resolveGroupPath
    NoGroup,        // no such group folder
    NoParamFile,    // the group (restore) or the working directory (backup) holds no PARAM.db
    DefaultGroup,   // "default" is never deleted
    CopyFailed,     // a copy could not be made or checked; nothing was replaced
    IndexNotSaved,  // "sysadd.txt" could not be written; nothing was replaced
    RemoveFailed,   // some of the group could not be removed
    ReplaceFailed,  // databases closed, some files not in place: logged, restarted all the same
};

class ParamGroupStore
{
public:
    // The same log, flush and restart hooks as the switch by index.
    using Actions = ParamGroupSwitcher::Actions;

    explicit ParamGroupStore(Actions actions = {});

    // "default" is the factory group and is never backed up over
    // (DefaultGroup). Copies "PARAM.db" and the template folders of cameras 1..cameraCount
    // and positions 1..detectCount into a staging folder, checks the copy and
    // only then puts it in place of the group (an older group of that name is
    // replaced whole, so no stale template remains). Then stores the group's
    // index in current.paramGroupIndex and "sysadd.txt". A missing template
    // folder is skipped. *index gets the group's position when given.
    GroupActionOutcome backup(const QString &name, SysParam &current, int cameraCount, int detectCount,
                              int *index = nullptr);

    // Restores the group: only a group folder holding "PARAM.db" is taken. It
    // is first copied whole into a staging folder and read back (a failed
    // copy changes nothing and the program goes on), the group index is
    // stored, the operation-log line (entry 286) written and every database
    // closed; then the template folders of cameras 1..cameraCount and
    // positions 1..detectCount are removed, the staged files renamed into the
    // working directory ("PARAM.db" last) and the restart action called.
    // logPrefix begins its log lines ("paramgroup restore"; the switch by
    // index passes "paramgroup change to").
    GroupActionOutcome restore(const QString &name, SysParam &current, int cameraCount, int detectCount,
                               const QString &logPrefix = QStringLiteral("paramgroup restore"));

    // Removes the group folder. "default", refused names and links are never
    // removed. The stored group index is left as it is.
    GroupActionOutcome remove(const QString &name);

    // Hidden working folders (not listed as groups).
    static constexpr const char *kBackupStaging = ".backup.staging";
    static constexpr const char *kBackupOld = ".backup.old";
    static constexpr const char *kRestoreStaging = ".paraGroup.restore";

private:
    Actions m_actions;
};
