#pragma once
// The advanced page's buttons done for real: the questions, messages and
// progress boxes around ParamGroupStore, MaintenanceActions and the version
// library. Questions and messages go through the dialog seam, so tests
// answer them. The main window installs one with setAdvancedActions once
// it exists (it gives the host hooks below). GUI thread only.
#include "settings/advancedactions.h"
#include "settings/maintenance.h"
#include "settings/paramgroupstore.h"

#include <QDateTime>
#include <functional>

class SysParam;

struct MaintenanceHost
{
    // Opened cameras (gCameraCount) and detection positions in use (gDetectCount).
    std::function<int()> cameraCount;
    std::function<int()> detectCount;
    // The current settings record (gSysParam).
    std::function<SysParam *()> currentSettings;
    // MoJuWizard::InsertRecord, MoJuWizard::FLushAll, MoJuWizard::CloseCameras.
    std::function<void(const QString &text)> insertRecord;
    std::function<void()> flushAll;
    std::function<void()> closeCameras;
    // Ends this instance and starts a new one (ParamGroups::restartProgram when not set).
    std::function<void()> restart;
    // Ends the process (exitAfterDelay(0) when not set).
    std::function<void()> exitProgram;
    // The update archive picked on the stick (a file dialog when not set);
    // empty when none was picked.
    std::function<QString(QWidget *page, const QString &stick)> chooseUpdateFile;
    // The date and time the operator confirms (the kit's time editor when
    // not set); invalid when cancelled.
    std::function<QDateTime(QWidget *page)> chooseDateTime;
    // Finds the stick (Maintenance::mountStickDefault when not set).
    std::function<QString()> mountStick;
    // Waits while the GUI thread runs on (BackgroundWork::pause when not set).
    std::function<void(int ms)> pause;
    // Whether long actions show their progress box (off in tests).
    bool showProgress = true;
};

class MaintenanceFlows : public AdvancedActions
{
public:
    explicit MaintenanceFlows(MaintenanceHost host);

    int backupGroup(const QString &name, const std::function<void()> &storeAndCommit, QWidget *page) override;
    void restoreGroup(const QString &name, QWidget *page) override;
    bool deleteGroup(const QString &name, QWidget *page) override;
    void exportData(QWidget *page) override;
    void updateApp(QWidget *page) override;
    void exitSystem(const std::function<void()> &storeAndCommit, QWidget *page) override;
    void modifyTime(const std::function<void()> &storeAndCommit, QWidget *page) override;
    void calibrateTouch(QWidget *page) override;
    void restoreFactory(QWidget *page) override;
    bool versionLibrary(QWidget *page) override;

    // The time editor's confirmation (the second half of modifyTime): the
    // question, then, as on exit, the dialog stored and committed and the
    // settings saved before the clock is set and the machine reboots.
    void applyTime(const QDateTime &when, const std::function<void()> &storeAndCommit, QWidget *page);

private:
    MaintenanceActions::Hooks actionHooks() const;
    ParamGroupStore::Actions groupActions() const;
    // Mounts the stick, asking whether to retry while none is found.
    QString stickOrCancel(MaintenanceActions &actions, QWidget *page);
    bool refuseName(const QString &name, QWidget *page);
    // Runs work with the progress box shown (when the host wants one).
    void withProgress(MaintenanceActions &actions, QWidget *page, const std::function<void()> &work);
    int cameras() const;
    int positions() const;

    MaintenanceHost m_host;
};
