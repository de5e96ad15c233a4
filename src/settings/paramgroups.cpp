#include "settings/paramgroups.h"

#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "foundation/quitonsignal.h"
#include "platform/syscmd/syscmd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr int kTextGroupRestored = 286;

std::atomic<bool> restartWanted{false};
std::atomic<bool> newInstanceStarted{false};

ParamGroups::InstanceStarter &instanceStarter()
{
    static ParamGroups::InstanceStarter starter;
    return starter;
}

// Copies every file below from into the same place below to, replacing files
// that exist; skip names a top-level file of from that is not copied.
bool copyTree(const QString &from, const QString &to, const QString &skip)
{
    bool ok = true;
    const QDir source(QFileInfo(from).absoluteFilePath());
    const QDir destination(QFileInfo(to).absoluteFilePath());
    QDirIterator it(source.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = source.relativeFilePath(path);
        if (relative == skip)
            continue;
        const QString target = destination.filePath(relative);
        // Replacing a file by itself would delete it before the copy.
        if (QFileInfo(target).canonicalFilePath() == it.fileInfo().canonicalFilePath())
            continue;
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target)) {
                qCritical().noquote() << "parameter group: cannot make" << target;
                ok = false;
            }
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFileInfo::exists(target) && !QFile::remove(target)) {
            qCritical().noquote() << "parameter group: cannot replace" << target;
            ok = false;
            continue;
        }
        if (!QFile::copy(path, target)) {
            qCritical().noquote() << "parameter group: cannot copy" << path << "to" << target;
            ok = false;
        }
    }
    return ok;
}

// Puts the staged file in place in one step where the system can (POSIX
// rename replaces the target atomically); elsewhere removes the old one first.
bool replaceByRename(const QString &staged, const QString &target)
{
    if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(target);
    return QFile::rename(staged, target);
}

} // namespace

namespace ParamGroups {

QStringList groupNames()
{
    QStringList names = QDir(kGroupRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    std::sort(names.begin(), names.end());
    return names;
}

QString templateFolderName(int camera, int position)
{
    return QStringLiteral("cammer%1%2").arg(camera).arg(position);
}

void restartProgram()
{
    qInfo() << "restart requested";
    restartWanted = true;
    requestQuit(0);
}

bool restartRequested()
{
    return restartWanted.load();
}

InstanceStarter setInstanceStarter(InstanceStarter starter)
{
    InstanceStarter previous = std::move(instanceStarter());
    instanceStarter() = std::move(starter);
    return previous;
}

qint64 startDetached(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setWorkingDirectory(QDir::currentPath());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        qCritical().noquote() << "cannot start" << SysCmd::describe(program, args) << ":" << process.errorString();
        return 0;
    }
    return pid;
}

qint64 startNewInstance()
{
    if (newInstanceStarted.exchange(true))
        return 0;
    const QString program = QCoreApplication::applicationFilePath();
    if (!instanceStarter()) {
        qInfo().noquote() << "restart: no instance starter installed, would start" << program;
        return 0;
    }
    const qint64 pid = instanceStarter()(program, {});
    if (pid > 0)
        qInfo() << "restart: new instance started, process id" << pid;
    else
        qCritical() << "restart: the new instance did not start; the program ends without it";
    return pid;
}

} // namespace ParamGroups

ParamGroupSwitcher::ParamGroupSwitcher(Actions actions) : m_actions(std::move(actions)) {}

bool ParamGroupSwitcher::copyGroupFiles(const QString &groupPath, int cameraCount, int detectCount)
{
    bool ok = true;
    for (int i = 1; i <= cameraCount; ++i) {
        for (int j = 1; j <= detectCount; ++j) {
            QDir folder(ParamGroups::templateFolderName(i, j));
            if (folder.exists() && !folder.removeRecursively()) {
                qCritical().noquote() << "parameter group: cannot remove" << folder.path();
                ok = false;
            }
        }
    }
    return copyTree(groupPath, QDir::currentPath(), ParamGroups::kParamFile) && ok;
}

GroupSwitchOutcome ParamGroupSwitcher::switchToGroup(SysParam &current, int index, bool ngAlarmStanding,
                                                     int cameraCount, int detectCount)
{
    if (index == current.paramGroupIndex) {
        qInfo() << "paramgroup index is same" << ", index is" << index;
        return GroupSwitchOutcome::SameGroup;
    }
    if (ngAlarmStanding) {
        qWarning() << "paramgroup change refused while an NG alarm stands" << ", index is" << index;
        return GroupSwitchOutcome::NgAlarmStanding;
    }
    const QStringList names = ParamGroups::groupNames();
    if (!paramGroupIndexInRange(index, names.size())) {
        qWarning() << "paramgroup change refused: no group" << ", index is" << index << "of" << names.size();
        return GroupSwitchOutcome::IndexOutOfList;
    }
    const QString name = names.at(index);
    const QString groupPath = QDir(ParamGroups::kGroupRoot).filePath(name);
    if (!QFileInfo(groupPath).isDir()) {
        qWarning().noquote() << "paramgroup change refused: no folder" << groupPath;
        return GroupSwitchOutcome::MissingFolder;
    }
    const QString groupParamFile = QDir(groupPath).filePath(ParamGroups::kParamFile);
    if (!QFileInfo(groupParamFile).isFile()) {
        qWarning().noquote() << "paramgroup change refused: no" << groupParamFile;
        return GroupSwitchOutcome::NoParamFile;
    }
    // The group's settings are copied aside first: a copy that fails leaves
    // the working set-up untouched.
    QFile::remove(ParamGroups::kStagingFile);
    if (!QFile::copy(groupParamFile, ParamGroups::kStagingFile)) {
        qCritical().noquote() << "paramgroup change refused: cannot copy" << groupParamFile;
        QFile::remove(ParamGroups::kStagingFile);
        return GroupSwitchOutcome::StagingFailed;
    }
    const int previousIndex = current.paramGroupIndex;
    current.paramGroupIndex = index;
    if (!saveParamGroupIndex(current)) {
        qCritical() << "paramgroup change refused: the group index could not be saved";
        current.paramGroupIndex = previousIndex;
        QFile::remove(ParamGroups::kStagingFile);
        return GroupSwitchOutcome::IndexNotSaved;
    }
    qInfo().noquote() << "paramgroup change to" << name << ", index is" << index;
    // On the way out from here: the board is held before the databases close.
    runBeforeQuit();
    if (m_actions.insertRecord)
        m_actions.insertRecord(uiText(kTextGroupRestored).arg(name));
    if (m_actions.flushAll)
        m_actions.flushAll();

    bool ok = copyGroupFiles(groupPath, cameraCount, detectCount);
    if (!replaceByRename(ParamGroups::kStagingFile, ParamGroups::kParamFile)) {
        qCritical().noquote() << "parameter group: cannot put" << ParamGroups::kParamFile << "in place";
        ok = false;
    }
    if (m_actions.restart)
        m_actions.restart();
    else
        ParamGroups::restartProgram();
    return ok ? GroupSwitchOutcome::Switched : GroupSwitchOutcome::CopyFailed;
}
