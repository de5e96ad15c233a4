#include "settings/paramgroups.h"

#include "foundation/quitonsignal.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "platform/syscmd/syscmd.h"
#include "settings/paramgroupstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <atomic>

namespace {

std::atomic<bool> restartWanted{false};
std::atomic<bool> newInstanceStarted{false};

ParamGroups::InstanceStarter &instanceStarter()
{
    static ParamGroups::InstanceStarter starter;
    return starter;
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

QString switchOutcomeText(GroupSwitchOutcome outcome)
{
    switch (outcome) {
    case GroupSwitchOutcome::Switched:
        return QStringLiteral("switched, restarting");
    case GroupSwitchOutcome::SameGroup:
        return QStringLiteral("already the current group");
    case GroupSwitchOutcome::NgAlarmStanding:
        return QStringLiteral("refused: an NG alarm stands; nothing changed");
    case GroupSwitchOutcome::IndexOutOfList:
        return QStringLiteral("refused: no group has this index; nothing changed");
    case GroupSwitchOutcome::MissingFolder:
        return QStringLiteral("refused: the group folder is missing; nothing changed");
    case GroupSwitchOutcome::NoParamFile:
        return QStringLiteral("refused: the group holds no PARAM.db; nothing changed");
    case GroupSwitchOutcome::UnsafePath:
        return QStringLiteral("refused: the group folder is a link, lies outside paraGroup or has a name no group "
                              "action takes; nothing changed");
    case GroupSwitchOutcome::CopyFailed:
        return QStringLiteral("failed: the group could not be copied; nothing changed");
    case GroupSwitchOutcome::IndexNotSaved:
        return QStringLiteral("failed: the group index could not be saved; nothing changed");
    case GroupSwitchOutcome::ReplaceFailed:
        return QStringLiteral("failed: some files are not in place; restarting");
    }
    return {};
}

} // namespace ParamGroups

ParamGroupSwitcher::ParamGroupSwitcher(Actions actions) : m_actions(std::move(actions)) {}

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
    // The list shows linked folders too; the switch, like every other group
    // action, takes only a real folder directly inside "./paraGroup".
    const QString groupPath = ParamGroups::resolveGroupPath(name);
    if (groupPath.isEmpty()) {
        qWarning().noquote() << "paramgroup change refused: the group folder" << name
                             << "is a link, lies outside paraGroup or has a name no group action takes";
        return GroupSwitchOutcome::UnsafePath;
    }
    if (!QFileInfo(groupPath).isDir()) {
        qWarning().noquote() << "paramgroup change refused: no folder" << groupPath;
        return GroupSwitchOutcome::MissingFolder;
    }
    if (!QFileInfo(QDir(groupPath).filePath(ParamGroups::kParamFile)).isFile()) {
        qWarning().noquote() << "paramgroup change refused: no" << QDir(groupPath).filePath(ParamGroups::kParamFile);
        return GroupSwitchOutcome::NoParamFile;
    }

    ParamGroupStore store(m_actions);
    switch (store.restore(name, current, cameraCount, detectCount, QStringLiteral("paramgroup change to"))) {
    case GroupActionOutcome::Done:
        return GroupSwitchOutcome::Switched;
    case GroupActionOutcome::BadName:
        return GroupSwitchOutcome::UnsafePath;
    case GroupActionOutcome::NoGroup:
        return GroupSwitchOutcome::MissingFolder;
    case GroupActionOutcome::NoParamFile:
        return GroupSwitchOutcome::NoParamFile;
    case GroupActionOutcome::IndexNotSaved:
        return GroupSwitchOutcome::IndexNotSaved;
    case GroupActionOutcome::ReplaceFailed:
        return GroupSwitchOutcome::ReplaceFailed;
    case GroupActionOutcome::CopyFailed:
    case GroupActionOutcome::DefaultGroup:
    case GroupActionOutcome::RemoveFailed:
        break;
    }
    return GroupSwitchOutcome::CopyFailed;
}
