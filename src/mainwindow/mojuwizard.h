#pragma once
// The main window: a frame that builds the running system (startup.h runs the
// steps in order), owns its parts and wires them together. The operation
// log, the counters, the Modbus registers, the camera views and the IO link
// live in their own classes; the slots here keep the names the rest of the
// system calls and forward to them. The machine-cycle slots (Run, TimerUp,
// CheckNG ...) are small stand-ins until the cycle is built: the timers and
// connections that drive them exist already.
#include "detect/detecthost.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/operator/operatoractions.h"
#include "widgets/widgethost.h"

#include <QDir>
#include <QList>
#include <QRgb>
#include <QSqlDatabase>
#include <QSqlQuery>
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
class QTimer;
class SaveFialImageThread;
class StatisticsData;
class SettingsPreparation;

constexpr int kMaxCameras = 8;
constexpr int kMaxPositions = 8;

// RunState, ViewMode, DetectPhase and ImageSaveState: mainwindow/cycle/cyclestate.h.

class MoJuWizard : public QWidget, public DetectHost, public CameraViewHost, public WidgetHost
{
    Q_OBJECT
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
    ViewZoom viewZoom() const override;
    int editedPosition() const override { return editDetect; }
    void restartDrawHint() override;
    void AppendModbusValue(int value) override;
    int currentDetect() const override { return curDetect; }
    ResultRecord currentRecord() override;
    void handOverResult(const ResultRecord &record) override;

    // ---- WidgetHost
    CycleState *screenCycleState() const override { return const_cast<CycleState *>(&cycleState); }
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
    // The side menu into row (beside the camera grid) and the dock into
    // column (below it), connected to the window's slots.
    void buildScreenParts(QBoxLayout *row, QBoxLayout *column);
    // The title bars of the visible panels and the dock's clock, every 100 ms.
    void refreshScreen();
    MenuBtnWidget *sideMenu = nullptr;
    DottomDockWidget *dock = nullptr;
    // The region editor page (owned by the side menu) and the image-source
    // browser (a window of its own, owned here), both built with the side menu.
    DrawROIWidget *roiEditor = nullptr;
    ImagePickForm *imagePicker = nullptr;
    // The editor page is the side menu's current page.
    bool editorVisible() const;
    // A mouse press anywhere (MApplication::notify): restarts the logout and
    // back-light timers; true when the press only woke a dark screen and
    // must reach no widget.
    bool onApplicationPress(QObject *target, QEvent *event);
    OperatorActions::TouchWatch touchWatch;

    // ---- operator
    int CheckOperatorLevel();
    bool CheckAdminLevel();
    void RestartCameras();
    void CloseCameras();
    // Every saved camera serial := "0" (the camera-count question).
    bool clearCameraSerials();
    // Register 1 of a Modbus client: the switch to parameter group index;
    // returns how it went, for the request's log line.
    QString switchParamGroup(int index);

    // The parts, for the other subsystems and tests.
    CammerWidget *cameraView(int camera) const;
    ModbusServer *modbus() const { return modbusServer.get(); }
    ModbusLink *modbusLink() const { return m_modbusLink.get(); }
    OperationLog *operationLog() const { return m_operationLog.get(); }
    // Ticks of Run so far and input-word changes it has seen.
    long long runTicks() const { return m_runTicks; }
    long long inputChangesSeen() const { return m_inputChangesSeen; }

public slots:
    // ---- cycle (stand-ins until the cycle is built)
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

public:
    // ---- child objects
    CameraWgtBox *cameraBox = nullptr;
    CammerWidget *cameraViews[kMaxCameras] = {};
    std::unique_ptr<ModbusServer> modbusServer;

    // The cycle's state; the members below of the same names refer into it,
    // so the window, the views and the cycle controller share one state.
    CycleState cycleState;
    // The machine cycle (null before start-up has built it).
    CycleController *cycle() const { return m_cycle.get(); }

    // ---- view and folders
    int &shownCamera = cycleState.shownCamera;
    bool &timeoutShown = cycleState.timeoutShown;
    // [camera][position][0 NG, 1 OK]
    QDir alarmDirs[kMaxCameras][kMaxPositions][2];
    QDir statisticsDir;
    QDir recordDir;
    QString recordDate;

    // ---- timers (children of the window)
    QTimer *runTimer = nullptr;
    QTimer *showTimer = nullptr;
    QTimer *inCheckTimer = nullptr;
    QTimer *drawHintTimer = nullptr;
    QTimer *checkInputTimers[kMaxPositions] = {};
    QTimer *countdownTimers[kMaxPositions] = {};
    float (&remaining)[kMaxPositions] = cycleState.remaining;
    QTimer *ngPulseTimer = nullptr;
    QTimer *productSignalTimers[kMaxPositions] = {};
    QTimer *outNgTimer = nullptr;
    QTimer *notAllowCloseTimer = nullptr;
    QTimer *notAllowThimbleTimer = nullptr;
    QTimer *logoutTimer = nullptr;
    QTimer *checkDateTimer = nullptr;
    QTimer *lcdTimer = nullptr;

    // ---- cycle state
    int &screenOff = cycleState.screenOff;
    int &manualDetect = cycleState.manualDetect;
    int (&armedMask)[2] = cycleState.armedMask;
    int (&imageState)[kMaxCameras][kMaxPositions] = cycleState.imageState;
    QVector<QRgb> greyTable;
    int &curDetect = cycleState.curDetect;
    int &shownDetect = cycleState.shownDetect;
    int editDetect = 0;
    int &runState = cycleState.runState;
    int &viewMode = cycleState.viewMode;
    int &detectPhase = cycleState.detectPhase;
    int AccessLevel = 0;
    // The active side of machine modes 1 and 2: 1 runs positions 0 and 1,
    // 0 runs positions 2 and 3.
    int &firstSideActive = cycleState.side;
    int &forcedDetect = cycleState.forcedDetect;
    int &doorTriggered = cycleState.doorTriggered;
    bool &saveRawFrames = cycleState.saveRawFrames;
    bool (&roiOutputLatch)[kRoiOutputSlots] = cycleState.roiOutputLatch;
    int (&reDetectBudget)[2] = cycleState.reDetectBudget;
    int &reDetectPending = cycleState.reDetectPending;
    QSqlDatabase dbRecord;
    QSqlDatabase dbIn;
    std::unique_ptr<QSqlQuery> paramQuery;
    QSqlDatabase dbT;
    std::unique_ptr<QSqlQuery> serialQuery;
    int &cycleTime = cycleState.cycleTime;
    int &lastCycleStart = cycleState.lastCycleStart;
    bool (&ngThisCycle)[kMaxCameras] = cycleState.ngThisCycle;
    int &forcedInput = cycleState.forcedInput;
    bool &manualRun = cycleState.manualRun;
    bool (&inputLatch)[kMaxPositions] = cycleState.inputLatch;
    bool &anyCameraNg = cycleState.anyCameraNg;
    bool &camerasOkShown = cycleState.camerasOkShown;

    // ---- zoom state of the camera views
    double offsetX = 0;
    double offsetY = 0;
    double zoomX = 1.0;
    double zoomY = 1.0;
    int zoomMode = 0;
    int pixelX = 0;
    int pixelY = 0;
    int pixelValue = 0;

protected:
    // Hides the keyboards on a press on the window itself.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void checkInput(int input);
    void releaseParts();
    // The cycle controller over the window's timers, IO link and views
    // (start-up, once the timers and views exist); released before them.
    void buildCycle();
    void releaseCycle();
    // The region editor page, the browser and their connections (side menu
    // building, mojuwizardeditor.cpp).
    DrawROIWidget *buildEditor();
    void releaseEditor();

    bool m_startupComplete = false;
    std::unique_ptr<ControlPort> m_controlPort;
    std::unique_ptr<OperationLog> m_operationLog;
    std::unique_ptr<ModbusLink> m_modbusLink;
    std::unique_ptr<ParamGroupSwitcher> m_groupSwitcher;
    std::unique_ptr<SettingsPreparation> m_settingsResources;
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
