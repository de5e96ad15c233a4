#include "settings/paramgroupstore.h"

#include "foundation/quitonsignal.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "settings/filecopy.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

constexpr int kTextGroupRestored = 286;
constexpr int kMaxNameBytes = 255;

QString groupRootPath()
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(QString::fromLatin1(ParamGroups::kGroupRoot)));
}

// Removes a folder that may be left over from an interrupted action.
bool clearFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        return QFile::remove(path);
    return !info.exists() || QDir(path).removeRecursively();
}

// Moves every file below staged to the same place below target, replacing
// files there.
bool mergeByRename(const QString &staged, const QString &target)
{
    bool ok = true;
    const QDir from(staged);
    QDirIterator it(staged, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString destination = QDir(target).filePath(from.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(destination).absolutePath()) || !FileCopy::replaceByRename(file, destination))
            ok = false;
    }
    return ok;
}

} // namespace

namespace ParamGroups {

GroupNameCheck checkGroupName(const QString &name)
{
    if (name.trimmed().isEmpty())
        return GroupNameCheck::Empty;
    if (name.startsWith(QLatin1Char('.')))
        return GroupNameCheck::DotName;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\'))
            return GroupNameCheck::Separator;
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\''))
            return GroupNameCheck::Quote;
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return GroupNameCheck::ControlChar;
    }
    if (name.toUtf8().size() > kMaxNameBytes)
        return GroupNameCheck::TooLong;
    return GroupNameCheck::Ok;
}

QString resolveGroupPath(const QString &name)
{
    if (checkGroupName(name) != GroupNameCheck::Ok)
        return {};
    const QString root = groupRootPath();
    const QString path = QDir::cleanPath(QDir(root).absoluteFilePath(name));
    if (QFileInfo(path).absolutePath() != root)
        return {};
    const QFileInfo info(path);
    if (info.isSymLink())
        return {};
    if (info.exists()) {
        // The root itself may be a link (an installation can place it
        // elsewhere); the group must still lie directly inside it.
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        if (QFileInfo(info.canonicalFilePath()).absolutePath() != canonicalRoot)
            return {};
    }
    return path;
}

int groupIndexOf(const QString &name)
{
    return groupNames().indexOf(name);
}

} // namespace ParamGroups

ParamGroupStore::ParamGroupStore(Actions actions) : m_actions(std::move(actions)) {}

GroupActionOutcome ParamGroupStore::backup(const QString &name, SysParam &current, int cameraCount,
                                           int detectCount, int *index)
{
    // Factory reset and the start-up's missing-file copies take their files
    // from it; a backup would replace them by the working set-up.
    if (name == QLatin1String(ParamGroups::kDefaultGroup)) {
        qWarning() << "parameter group backup refused: the factory group is kept";
        return GroupActionOutcome::DefaultGroup;
    }
    const QString groupPath = ParamGroups::resolveGroupPath(name);
    if (groupPath.isEmpty()) {
        qWarning().noquote() << "parameter group backup refused: bad name" << name;
        return GroupActionOutcome::BadName;
    }
    if (!QFileInfo(ParamGroups::kParamFile).isFile()) {
        qWarning() << "parameter group backup refused: no PARAM.db in the working directory";
        return GroupActionOutcome::NoParamFile;
    }
    QDir().mkpath(groupRootPath());
    const QString staging = QDir(groupRootPath()).filePath(kBackupStaging);
    const QString old = QDir(groupRootPath()).filePath(kBackupOld);
    if (!clearFolder(staging) || !clearFolder(old) || !QDir().mkpath(staging)) {
        qCritical().noquote() << "parameter group backup: cannot prepare" << staging;
        return GroupActionOutcome::CopyFailed;
    }

    bool ok = true;
    for (int i = 1; i <= cameraCount && ok; ++i) {
        for (int j = 1; j <= detectCount && ok; ++j) {
            const QString folder = ParamGroups::templateFolderName(i, j);
            if (!QFileInfo(folder).isDir())
                continue;
            const FileCopy::Report report = FileCopy::copyTree(folder, QDir(staging).filePath(folder));
            ok = report.ok;
        }
    }
    QString why;
    if (ok && !FileCopy::copyFileChecked(ParamGroups::kParamFile,
                                         QDir(staging).filePath(ParamGroups::kParamFile), &why)) {
        qCritical().noquote() << "parameter group backup:" << why;
        ok = false;
    }
    if (!ok) {
        qCritical().noquote() << "parameter group backup of" << name << "failed; the group is left as it was";
        clearFolder(staging);
        return GroupActionOutcome::CopyFailed;
    }

    // The old group goes aside only now, and comes back if the new one
    // cannot take its place.
    const bool hadGroup = QFileInfo(groupPath).isDir();
    if (hadGroup && !QDir().rename(groupPath, old)) {
        qCritical().noquote() << "parameter group backup: cannot move the old group" << groupPath;
        clearFolder(staging);
        return GroupActionOutcome::CopyFailed;
    }
    if (!QDir().rename(staging, groupPath)) {
        qCritical().noquote() << "parameter group backup: cannot put" << groupPath << "in place";
        if (hadGroup)
            QDir().rename(old, groupPath);
        clearFolder(staging);
        return GroupActionOutcome::CopyFailed;
    }
    clearFolder(old);

    const int position = ParamGroups::groupIndexOf(name);
    if (index)
        *index = position;
    const int previousIndex = current.paramGroupIndex;
    current.paramGroupIndex = position;
    if (!saveParamGroupIndex(current)) {
        current.paramGroupIndex = previousIndex;
        qCritical() << "parameter group backup: the group index could not be saved";
        return GroupActionOutcome::IndexNotSaved;
    }
    qInfo().noquote() << "parameter group backed up as" << name << ", index is" << position;
    return GroupActionOutcome::Done;
}

GroupActionOutcome ParamGroupStore::restore(const QString &name, SysParam &current, int cameraCount,
                                            int detectCount, const QString &logPrefix)
{
    const QString groupPath = ParamGroups::resolveGroupPath(name);
    if (groupPath.isEmpty()) {
        qWarning().noquote() << "parameter group restore refused: bad name" << name;
        return GroupActionOutcome::BadName;
    }
    if (!QFileInfo(groupPath).isDir()) {
        qWarning().noquote() << "parameter group restore refused: no group" << name;
        return GroupActionOutcome::NoGroup;
    }
    if (!QFileInfo(QDir(groupPath).filePath(ParamGroups::kParamFile)).isFile()) {
        qWarning().noquote() << "parameter group restore refused: no PARAM.db in" << name;
        return GroupActionOutcome::NoParamFile;
    }
    const QString staging = QDir::current().absoluteFilePath(kRestoreStaging);
    if (!clearFolder(staging)) {
        qCritical().noquote() << "parameter group restore: cannot clear" << staging;
        return GroupActionOutcome::CopyFailed;
    }
    const FileCopy::Report report = FileCopy::copyTree(groupPath, staging);
    if (!report.ok) {
        clearFolder(staging);
        qCritical().noquote() << QStringLiteral("%1 %2 failed: the group could not be copied (%3); nothing changed, "
                                                "the program goes on")
                                     .arg(logPrefix, name, report.failures.value(0));
        return GroupActionOutcome::CopyFailed;
    }

    const int position = ParamGroups::groupIndexOf(name);
    const int previousIndex = current.paramGroupIndex;
    current.paramGroupIndex = position;
    if (!saveParamGroupIndex(current)) {
        current.paramGroupIndex = previousIndex;
        clearFolder(staging);
        qCritical().noquote() << logPrefix << name
                              << "failed: the group index could not be saved; nothing changed, the program goes on";
        return GroupActionOutcome::IndexNotSaved;
    }
    qInfo().noquote() << logPrefix << name << ", index is" << position;
    // On the way out from here: the board is held before the databases close.
    runBeforeQuit();
    if (m_actions.insertRecord)
        m_actions.insertRecord(uiText(kTextGroupRestored).arg(name));
    if (m_actions.flushAll)
        m_actions.flushAll();

    bool ok = true;
    for (int i = 1; i <= cameraCount; ++i) {
        for (int j = 1; j <= detectCount; ++j) {
            const QString folder = ParamGroups::templateFolderName(i, j);
            if (!clearFolder(folder)) {
                qCritical().noquote() << "parameter group restore: cannot remove" << folder;
                ok = false;
            }
        }
    }
    // Everything but PARAM.db first, so the settings change only once the
    // templates they name are in place.
    const QDir stagingDir(staging);
    const QStringList entries =
        stagingDir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry == QLatin1String(ParamGroups::kParamFile))
            continue;
        const QString staged = stagingDir.filePath(entry);
        const QString target = QDir::current().absoluteFilePath(entry);
        // A folder the working directory has already (one the restore did
        // not clear) takes the group's files beside its own, as a copy into
        // it always did; everything else moves in whole. Both are renames,
        // which need no room on a full disk.
        const bool merge = QFileInfo(staged).isDir() && QFileInfo(target).isDir() && !QFileInfo(target).isSymLink();
        const bool placed = merge ? mergeByRename(staged, target) : FileCopy::replaceByRename(staged, target);
        if (!placed) {
            qCritical().noquote() << "parameter group restore: cannot put" << entry << "in place";
            ok = false;
        }
    }
    if (!FileCopy::replaceByRename(stagingDir.filePath(ParamGroups::kParamFile),
                                   QDir::current().absoluteFilePath(ParamGroups::kParamFile))) {
        qCritical() << "parameter group restore: cannot put PARAM.db in place";
        ok = false;
    }
    clearFolder(staging);
    if (m_actions.restart)
        m_actions.restart();
    else
        ParamGroups::restartProgram();
    return ok ? GroupActionOutcome::Done : GroupActionOutcome::ReplaceFailed;
}

GroupActionOutcome ParamGroupStore::remove(const QString &name)
{
    if (name == QLatin1String(ParamGroups::kDefaultGroup)) {
        qWarning() << "parameter group delete refused: the factory group is kept";
        return GroupActionOutcome::DefaultGroup;
    }
    const QString groupPath = ParamGroups::resolveGroupPath(name);
    if (groupPath.isEmpty()) {
        qWarning().noquote() << "parameter group delete refused: bad name" << name;
        return GroupActionOutcome::BadName;
    }
    if (!QFileInfo(groupPath).isDir()) {
        qWarning().noquote() << "parameter group delete refused: no group" << name;
        return GroupActionOutcome::NoGroup;
    }
    if (!QDir(groupPath).removeRecursively()) {
        qCritical().noquote() << "parameter group delete: cannot remove all of" << groupPath;
        return GroupActionOutcome::RemoveFailed;
    }
    qInfo().noquote() << "parameter group deleted:" << name;
    return GroupActionOutcome::Done;
}
