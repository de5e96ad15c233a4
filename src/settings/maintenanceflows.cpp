#include "settings/maintenanceflows.h"

#include "foundation/dialogseam.h"
#include "foundation/quitonsignal.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "foundation/texttable.h"
#include "settings/maintenanceprogress.h"
#include "settings/versiondownloaddialog.h"
#include "widgets/periodpicker.h"

#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QScreen>

namespace {

constexpr int kTextGroupNameEmpty = 282;
constexpr int kTextBackupQuestion = 283;
constexpr int kTextOverwriteQuestion = 284;
constexpr int kTextRestoreQuestion = 285;
constexpr int kTextDeleteQuestion = 287;
constexpr int kTextExitQuestion = 294;
constexpr int kTextExitRecord = 295;
constexpr int kTextExitMessage = 296;

} // namespace

MaintenanceFlows::MaintenanceFlows(MaintenanceHost host) : m_host(std::move(host)) {}

void MaintenanceFlows::withProgress(MaintenanceActions &actions, QWidget *page, const std::function<void()> &work)
{
    std::unique_ptr<MaintenanceProgressView> progress;
    if (m_host.showProgress) {
        progress = std::make_unique<MaintenanceProgressView>(ownText(OwnText::Working), page);
        QObject::connect(&actions, &MaintenanceActions::progress, progress.get(), &MaintenanceProgressView::setProgress);
        progress->show();
    }
    work();
}

int MaintenanceFlows::cameras() const
{
    return m_host.cameraCount ? m_host.cameraCount() : 1;
}

int MaintenanceFlows::positions() const
{
    return m_host.detectCount ? m_host.detectCount() : gDetectCount;
}

MaintenanceActions::Hooks MaintenanceFlows::actionHooks() const
{
    MaintenanceActions::Hooks hooks;
    hooks.flushAll = m_host.flushAll;
    hooks.insertRecord = m_host.insertRecord;
    hooks.mountStick = m_host.mountStick;
    hooks.pause = m_host.pause;
    return hooks;
}

ParamGroupStore::Actions MaintenanceFlows::groupActions() const
{
    return {m_host.insertRecord, m_host.flushAll, m_host.restart};
}

bool MaintenanceFlows::refuseName(const QString &name, QWidget *page)
{
    const GroupNameCheck check = ParamGroups::checkGroupName(name);
    if (check == GroupNameCheck::Ok)
        return false;
    DialogSeam::warn(check == GroupNameCheck::Empty ? uiText(kTextGroupNameEmpty) : ownText(OwnText::BadGroupName), page);
    return true;
}

int MaintenanceFlows::backupGroup(const QString &name, const std::function<void()> &storeAndCommit, QWidget *page)
{
    if (refuseName(name, page))
        return -1;
    // The factory reset and the missing-file start-up rely on its files.
    if (name == QLatin1String(ParamGroups::kDefaultGroup)) {
        DialogSeam::warn(ownText(OwnText::FactoryGroupNotOverwritten), page);
        return -1;
    }
    if (DialogSeam::ask(uiText(kTextBackupQuestion)) != 1)
        return -1;
    if (storeAndCommit)
        storeAndCommit();
    if (ParamGroups::groupNames().contains(name) && DialogSeam::ask(uiText(kTextOverwriteQuestion)) != 1)
        return -1;
    SysParam *current = m_host.currentSettings ? m_host.currentSettings() : gSysParam;
    if (!current)
        return -1;
    ParamGroupStore store(groupActions());
    int index = -1;
    const GroupActionOutcome outcome = store.backup(name, *current, cameras(), positions(), &index);
    if (outcome != GroupActionOutcome::Done) {
        DialogSeam::warn(ownText(outcome == GroupActionOutcome::DefaultGroup ? OwnText::FactoryGroupNotOverwritten
                                                                               : OwnText::GroupActionFailed),
                         page);
        return -1;
    }
    return index;
}

void MaintenanceFlows::restoreGroup(const QString &name, QWidget *page)
{
    if (refuseName(name, page))
        return;
    if (DialogSeam::ask(uiText(kTextRestoreQuestion)) != 1)
        return;
    SysParam *current = m_host.currentSettings ? m_host.currentSettings() : gSysParam;
    if (!current)
        return;
    ParamGroupStore store(groupActions());
    const GroupActionOutcome outcome = store.restore(name, *current, cameras(), positions());
    // After Done or ReplaceFailed the program is on its way out.
    if (outcome != GroupActionOutcome::Done && outcome != GroupActionOutcome::ReplaceFailed)
        DialogSeam::warn(ownText(OwnText::GroupActionFailed), page);
}

bool MaintenanceFlows::deleteGroup(const QString &name, QWidget *page)
{
    if (refuseName(name, page))
        return false;
    if (name == QLatin1String(ParamGroups::kDefaultGroup)) {
        DialogSeam::warn(ownText(OwnText::DefaultGroupKept), page);
        return false;
    }
    if (DialogSeam::ask(uiText(kTextDeleteQuestion)) != 1)
        return false;
    const GroupActionOutcome outcome = ParamGroupStore().remove(name);
    if (outcome == GroupActionOutcome::DefaultGroup)
        DialogSeam::warn(ownText(OwnText::DefaultGroupKept), page);
    else if (outcome != GroupActionOutcome::Done)
        DialogSeam::warn(ownText(OwnText::GroupActionFailed), page);
    return outcome == GroupActionOutcome::Done;
}

QString MaintenanceFlows::stickOrCancel(MaintenanceActions &actions, QWidget *page)
{
    for (;;) {
        const QString stick = actions.mountStick();
        if (!stick.isEmpty())
            return stick;
        if (DialogSeam::ask(uiText(Maintenance::kTextNoStickRetry), page) != 1)
            return {};
    }
}

void MaintenanceFlows::exportData(QWidget *page)
{
    if (DialogSeam::ask(uiText(Maintenance::kTextExportQuestion)) != 1)
        return;
    MaintenanceActions actions(actionHooks());
    const QString stick = stickOrCancel(actions, page);
    if (stick.isEmpty())
        return;
    ExportResult result;
    withProgress(actions, page, [&] { result = actions.exportData(stick, cameras(), positions()); });
    if (result.ok) {
        QString text = uiText(Maintenance::kTextExportDone) + QLatin1Char('\n')
                       + ownText(OwnText::ExportCopied).arg(result.filesCopied).arg(result.databasesCopied);
        if (!result.skipped.isEmpty())
            text += QLatin1Char('\n') + ownText(OwnText::ExportSkipped).arg(result.skipped.size());
        DialogSeam::warn(text, page);
    }
    else
        DialogSeam::warn(ownText(OwnText::ExportFailed) + QLatin1Char('\n')
                             + result.failures.value(0),
                         page);
}

void MaintenanceFlows::updateApp(QWidget *page)
{
    MaintenanceActions actions(actionHooks());
    const QString stick = stickOrCancel(actions, page);
    if (stick.isEmpty())
        return;
    QString path;
    if (m_host.chooseUpdateFile) {
        path = m_host.chooseUpdateFile(page, stick);
    } else {
        QFileDialog dialog(page, QStringLiteral("选择投影数据文件目录"), QStringLiteral("../../ProjectData/"));
        dialog.setDirectory(stick);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setViewMode(QFileDialog::List);
        dialog.setNameFilter(QStringLiteral("*.[r,t]ar*"));
        if (const QScreen *screen = QApplication::primaryScreen())
            dialog.resize(screen->size().width() - 50, screen->size().height() - 100);
        QFont font(QStringLiteral("SimHei"));
        font.setPointSize(20);
        dialog.setFont(font);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.size() <= 2)
        return;
    if (DialogSeam::ask(uiText(Maintenance::kTextUpdateQuestion)) != 1)
        return;
    UpdateOutcome outcome = UpdateOutcome::CopyFailed;
    withProgress(actions, page, [&] { outcome = actions.installUpdate(path); });
    if (outcome == UpdateOutcome::CopyFailed)
        DialogSeam::warn(ownText(OwnText::UpdateCopyFailed), page);
}

void MaintenanceFlows::exitSystem(const std::function<void()> &storeAndCommit, QWidget *page)
{
    if (DialogSeam::ask(uiText(kTextExitQuestion)) != 1)
        return;
    // From here on nothing watches the mould any longer: the board is held
    // while the operator reads the last message and the cameras close.
    runBeforeQuit();
    if (m_host.insertRecord)
        m_host.insertRecord(uiText(kTextExitRecord));
    if (storeAndCommit)
        storeAndCommit();
    SysParam *current = m_host.currentSettings ? m_host.currentSettings() : gSysParam;
    if (current && !saveSysParam(*current))
        qCritical() << "exit: the settings could not be saved";
    // The operator ends it with OK (a message box, not the warning box).
    DialogSeam::inform(uiText(kTextExitMessage), page);
    if (m_host.closeCameras)
        m_host.closeCameras();
    if (m_host.exitProgram)
        m_host.exitProgram();
    else
        exitAfterDelay(0);
}

void MaintenanceFlows::modifyTime(const std::function<void()> &storeAndCommit, QWidget *page)
{
    if (m_host.chooseDateTime) {
        const QDateTime when = m_host.chooseDateTime(page);
        if (when.isValid())
            applyTime(when, storeAndCommit, page);
        return;
    }
    auto *editor = new modifyTimeWidget;
    editor->setAttribute(Qt::WA_DeleteOnClose);
    if (QWidget *window = page ? page->window() : nullptr)
        editor->move(window->x() + (window->width() - editor->width()) / 2,
                     window->y() + (window->height() - editor->height()) / 2);
    editor->setWindowModality(Qt::WindowModal);
    QPointer<QWidget> guardedPage(page);
    QObject::connect(editor, &modifyTimeWidget::sendModifyTime, editor,
                     [this, guardedPage, storeAndCommit](const QDateTime &when) {
                         applyTime(when, storeAndCommit, guardedPage.data());
                     });
    editor->show();
}

void MaintenanceFlows::applyTime(const QDateTime &when, const std::function<void()> &storeAndCommit, QWidget *page)
{
    if (DialogSeam::ask(uiText(Maintenance::kTextTimeQuestion)) != 1)
        return;
    // The reboot ends the dialog: what the operator edited in it is stored,
    // committed and saved first, as on exit.
    if (storeAndCommit)
        storeAndCommit();
    SysParam *current = m_host.currentSettings ? m_host.currentSettings() : gSysParam;
    if (current && !saveSysParam(*current))
        qCritical() << "set time: the settings could not be saved";
    MaintenanceActions actions(actionHooks());
    actions.setClock(when);
    if (!actions.rebootAfterClockChange())
        DialogSeam::warn(ownText(OwnText::CommandDidNotRun), page);
}

void MaintenanceFlows::calibrateTouch(QWidget *page)
{
    MaintenanceActions actions(actionHooks());
    if (!actions.calibrateTouch())
        DialogSeam::warn(ownText(OwnText::CommandDidNotRun), page);
}

void MaintenanceFlows::restoreFactory(QWidget *page)
{
    if (DialogSeam::ask(uiText(Maintenance::kTextFactoryReset) + QStringLiteral("?")) != 1)
        return;
    MaintenanceActions actions(actionHooks());
    FactoryResetOutcome outcome = FactoryResetOutcome::CopyFailed;
    withProgress(actions, page, [&] { outcome = actions.restoreFactorySettings(); });
    if (outcome == FactoryResetOutcome::NoArchive)
        DialogSeam::warn(ownText(OwnText::NoFactoryArchive), page);
    else if (outcome == FactoryResetOutcome::PendingUpdate)
        DialogSeam::warn(ownText(OwnText::UpdatePending), page);
    else if (outcome == FactoryResetOutcome::CopyFailed)
        DialogSeam::warn(ownText(OwnText::FactoryResetFailed), page);
}

bool MaintenanceFlows::versionLibrary(QWidget *page)
{
    VersionDownloadDialog dialog(page);
    if (!dialog.connected()) {
        DialogSeam::warn(ownText(OwnText::NoServer), page);
        return true;
    }
    return dialog.exec() == QDialog::Accepted;
}
