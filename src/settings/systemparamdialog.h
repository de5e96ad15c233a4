#pragma once
// The settings dialog: five pages over the working copy (system, camera,
// input/output, advanced, operation record). OK stores every page and
// commits; the camera page's values reach the live drivers at once and the
// commit puts them back when the operator declines. The dialog has no cancel
// button; closing it any other way (Escape, the window going away) also puts
// the drivers back. GUI thread only.
#include "settings/settingsmodel.h"
#include "widgets/ccompdialogframe.h"

#include <QList>

class QLabel;
class QTabWidget;
class SettingsHost;
class TabParamWidget;
class SystemParamWidget;
class CameraParamWidget;
class InputOutputParamWidget;
class AdvanceParamWidget;
class RecordWidget;

class SystemParamDialog : public CComp_DialogFrame
{
    Q_OBJECT
public:
    // Edits working against current. The opener copies current into working
    // first (MoJuWizard::SlotSystemPara).
    SystemParamDialog(SysParam &current, SysParam &working, SettingsHost &host, QWidget *parent = nullptr);
    // The same on gSysParam and gSysParamEdit.
    explicit SystemParamDialog(SettingsHost &host, QWidget *parent = nullptr);
    ~SystemParamDialog() override;

    SettingsModel &model() { return m_model; }
    QTabWidget *tabWidget() const { return m_tabWidget; }
    QLabel *versionLabel() const { return m_versionLabel; }
    SystemParamWidget *systemPage() const { return m_systemPage; }
    CameraParamWidget *cameraPage() const { return m_cameraPage; }
    InputOutputParamWidget *ioPage() const { return m_ioPage; }
    AdvanceParamWidget *advancedPage() const { return m_advancedPage; }
    RecordWidget *recordPage() const { return m_recordPage; }
    // What the last commit of this dialog decided (Unchanged before any).
    CommitOutcome lastOutcome() const { return m_lastOutcome; }
    bool seeThrough() const { return m_seeThrough; }

    void buildTabs();
    void storeAllTabs();
    // Store every page and commit, without closing (backup, exit).
    CommitOutcome storeAndCommit();
    // The power-off sequence; false when the operator cancelled it.
    bool powerOff();

public slots:
    void acceptDialog() override;
    void reject() override;
    void showModeChange(int mode);
    void currentTabChanged(int index);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void closeKeyboardsAndPickers();

    SettingsModel m_model;
    QLabel *m_versionLabel = nullptr;
    QTabWidget *m_tabWidget = nullptr;
    SystemParamWidget *m_systemPage = nullptr;
    CameraParamWidget *m_cameraPage = nullptr;
    InputOutputParamWidget *m_ioPage = nullptr;
    AdvanceParamWidget *m_advancedPage = nullptr;
    RecordWidget *m_recordPage = nullptr;
    CommitOutcome m_lastOutcome = CommitOutcome::Unchanged;
    bool m_seeThrough = false;
};
