#pragma once
// The main window: a frame that builds the running system (startup.h runs the
// steps in order), owns its parts and wires them together. The machine cycle
// (CycleController), the operation log, the counters, the Modbus registers,
// the camera views and the IO link live in their own classes; the window's
// side of each seam lives in mainwindow/hosts/. The slots here keep the names
// the rest of the system calls and forward to those parts.
#include "detect/detecthost.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/operator/operatoractions.h"
#include "mainwindow/windowtimers.h"
#include "widgets/widgethost.h"

#include <QList>
#include <QRgb>
#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <QWidget>
#include <memory>
#include <vector>

class CameraWgtBox;
class CammerWidget;
class DottomDockWidget;
class DrawROIWidget;
class EditorHost;
class ImagePickForm;
class MaintenanceFlows;
class MenuBtnWidget;
class QBoxLayout;
class CycleCamera;
class CycleClock;
class CycleController;
class CycleHost;
class CycleOutputs;
class CycleTimer;
class ControlPort;
class ModbusLink;
class ModbusServer;
class OperationLog;
class ParamGroupSwitcher;
class SaveFialImageThread;
class StatisticsData;
class SettingsPreparation;

constexpr int kMaxCameras = 8;
constexpr int kMaxPositions = 8;

class MoJuWizard : public QWidget, public DetectHost, public CameraViewHost, public WidgetHost
{
    Q_OBJECT
    // The start-up steps build the parts into the private members.
    friend struct StartupAccess;

public:
    explicit MoJuWizard(QWidget *parent = nullptr);
    ~MoJuWizard() override;

    // False when start-up ended early (the operator agreed to clear the
    // camera serials and the machine restarts): main then ends the program
    // instead of running on with closed databases.
    bool startupComplete() const { return m_startupComplete; }

    // ---- DetectHost and CameraViewHost
    void InsertRecord(const QString &text) override;
    DetectHost *detectHost() override { return this; }
    ViewZoom viewZoom() const override { return m_zoom; }
    int editedPosition() const override { return editDetect; }
    void setEditedPosition(int position) { editDetect = position; }
    void restartDrawHint() override;
    void AppendModbusValue(int value) override;
    int currentDetect() const override { return m_cycleState.curDetect; }
    ResultRecord currentRecord() override;
    void handOverResult(const ResultRecord &record) override;

    // ---- WidgetHost
    CycleState *screenCycleState() const override { return const_cast<CycleState *>(&m_cycleState); }
    float runningCountdown() const override;
    // Shows the image-source browser below title, or hides it when shown.
    void toggleImagePicker(QWidget *title) override;
    int accessLevel() const override { return AccessLevel; }
    void setAccessLevel(int level) override { AccessLevel = level; }
    QSize screenSize() const override;
    QWidget *keyboardParent() const override { return const_cast<MoJuWizard *>(this); }
    // The edit the on-screen keyboards type into; null when none.
    Edit *currentEdit() const { return focusedEdit(); }

    // ---- records
    static bool CreateRecordDb();
    void FLushAll();
    void CountWrite();
    void PublishCounters();
    void PublishModbusValues();

    // ---- camera screen (mojuwizardscreen.cpp)
    // The title bars of the visible panels and the dock's clock, every 100 ms.
    void refreshScreen();
    // The editor page is the side menu's current page.
    bool editorVisible() const;
    // A mouse press anywhere (MApplication::notify): restarts the logout and
    // back-light timers; true when the press only woke a dark screen and
    // must reach no widget.
    bool onApplicationPress(QObject *target, QEvent *event);

    // ---- operator
    // The level that allows a protected action (the password box is asked
    // when protection is on and nobody is logged in); 0 when refused.
    int CheckOperatorLevel();
    // True for the service level, asking the password box unless it is set.
    bool CheckAdminLevel();
    void RestartCameras();
    void CloseCameras();
    // Every saved camera serial := "0" (the camera-count question).
    bool clearCameraSerials();
    // Register 1 of a Modbus client: the switch to parameter group index;
    // returns how it went, for the request's log line.
    QString switchParamGroup(int index);

    // ---- the parts, for the hosts, the other subsystems and tests
    // The cycle's state, shared by the window, the views and the cycle.
    CycleState &cycleState() { return m_cycleState; }
    const CycleState &cycleState() const { return m_cycleState; }
    // The machine cycle (null before start-up has built it).
    CycleController *cycle() const { return m_cycle.get(); }
    const WindowTimers &timers() const { return m_timers; }
    CameraWgtBox *cameraBox() const { return m_cameraBox; }
    CammerWidget *cameraView(int camera) const;
    MenuBtnWidget *sideMenu() const { return m_sideMenu; }
    DottomDockWidget *dock() const { return m_dock; }
    // The region editor page (owned by the side menu) and the image-source
    // browser (a window of its own, owned here), both built with the side menu.
    DrawROIWidget *roiEditor() const { return m_roiEditor; }
    ImagePickForm *imagePicker() const { return m_imagePicker; }
    ModbusServer *modbus() const { return m_modbusServer.get(); }
    ModbusLink *modbusLink() const { return m_modbusLink.get(); }
    OperationLog *operationLog() const { return m_operationLog.get(); }
    // The grey palette of 8-bit pictures.
    const QVector<QRgb> &greyTable() const { return m_greyTable; }
    // The connections of PARAM.db, SN.db and RECORD.db.
    const QSqlDatabase &dbIn() const { return m_dbIn; }
    const QSqlDatabase &dbT() const { return m_dbT; }
    const QSqlDatabase &dbRecord() const { return m_dbRecord; }
    // Ticks of Run so far and input-word changes it has seen.
    long long runTicks() const { return m_runTicks; }
    long long inputChangesSeen() const { return m_inputChangesSeen; }

public slots:
    // ---- cycle (mojuwizardcycle.cpp: forward to the CycleController)
    void Run();
    void TimerCheckInput0();
    void TimerCheckInput1();
    void TimerCheckInput2();
    void TimerCheckInput3();
    void TimerCheckInput4();
    void TimerCheckInput5();
    void TimerCheckInput6();
    void TimerCheckInput7();
    void TimerUp(int position);
    void RunAlgorithm(int camera, int position);
    void ResetRun();
    void TimerShow();
    void BackTrain();
    void SlotReTrain();
    void CheckNG(bool isClearNG);
    void OutTimerOutNG();
    void OutTimerNotAllowClose();
    void OutTimerNotAllowThimble();
    void InCheck();
    void StartDetect();
    void StopDetect();
    void SetStopDetect();
    void SlotStartStop();

    // ---- records
    void SlotCheckDate();
    void SlotModbusDataChange(QList<int> chg_WriteData_index);

    // ---- operator
    void SetViewMode(int mode);
    void ChangeCammer();
    void SlotManualTrig(int position);
    void SlotAdjustArea();
    void SlotSystemPara();
    void SlotShowStatisticsWidget();
    void SlotTemperatureChart();
    void SlotDrawHint();
    void TimerLogout();
    void TimerLCD();
    void ShowCameraReport();

protected:
    // Hides the keyboards on a press on the window itself.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void checkInput(int input);
    void releaseParts();
    // Every timer of the window, connected to what it drives
    // (windowtimers.cpp); start-up, before anything may start one.
    void makeTimers();
    // The cycle controller over the window's timers, IO link and views
    // (start-up, once the timers and views exist); released before them.
    void buildCycle();
    void releaseCycle();
    // The side menu into row (beside the camera grid) and the dock into
    // column (below it), connected to the window's slots.
    void buildScreenParts(QBoxLayout *row, QBoxLayout *column);
    // The region editor page, the browser and their connections (side menu
    // building, mojuwizardeditor.cpp).
    DrawROIWidget *buildEditor();
    void releaseEditor();

    bool m_startupComplete = false;
    // Who is logged in: 0 nobody, 1 the user password, 2 the service code.
    int AccessLevel = 0;
    // The detection position the region editor works on.
    int editDetect = 0;
    CycleState m_cycleState;
    WindowTimers m_timers;
    ViewZoom m_zoom;
    QVector<QRgb> m_greyTable;
    OperatorActions::TouchWatch m_touchWatch;

    // Children of the window (the grid, the side menu and the dock) and the
    // browser, a window of its own owned here.
    CameraWgtBox *m_cameraBox = nullptr;
    CammerWidget *m_cameraViews[kMaxCameras] = {};
    MenuBtnWidget *m_sideMenu = nullptr;
    DottomDockWidget *m_dock = nullptr;
    DrawROIWidget *m_roiEditor = nullptr;
    ImagePickForm *m_imagePicker = nullptr;

    QSqlDatabase m_dbRecord;
    QSqlDatabase m_dbIn;
    QSqlDatabase m_dbT;
    std::unique_ptr<ModbusServer> m_modbusServer;
    std::unique_ptr<ControlPort> m_controlPort;
    std::unique_ptr<OperationLog> m_operationLog;
    std::unique_ptr<ModbusLink> m_modbusLink;
    std::unique_ptr<ParamGroupSwitcher> m_groupSwitcher;
    std::unique_ptr<SettingsPreparation> m_settingsResources;
    // The advanced settings page's group and maintenance actions.
    std::unique_ptr<MaintenanceFlows> m_maintenanceFlows;
    std::unique_ptr<SaveFialImageThread> m_saveImageThread;
    // The lasting hourly counter store (gStatisticsData).
    std::unique_ptr<StatisticsData> m_statisticsData;
    std::unique_ptr<CycleOutputs> m_cycleOutputs;
    std::unique_ptr<CycleClock> m_cycleClock;
    std::unique_ptr<CycleHost> m_cycleHost;
    std::unique_ptr<EditorHost> m_editorHost;
    std::vector<std::unique_ptr<CycleTimer>> m_cycleTimers;
    std::vector<std::unique_ptr<CycleCamera>> m_cycleCameras;
    std::unique_ptr<CycleController> m_cycle;
    long long m_runTicks = 0;
    long long m_inputChangesSeen = 0;
    int m_lastInputWord = 0;
};
