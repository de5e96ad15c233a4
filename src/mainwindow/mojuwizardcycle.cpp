// The machine-cycle slots of the main window forward to its CycleController
// (mainwindow/cycle/), which holds the logic; this file only builds the
// controller over the window's timers, IO link and camera views, and lets
// the controller reach the records, the registers and the screen.
#include "mainwindow/mojuwizard.h"

#include "detect/detecthost.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "machine/controlport.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/cameraserials.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/cycleadapters.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/operator/operatoractions.h"
#include "records/imagehandover.h"
#include "records/modbuslink.h"
#include "records/productionday.h"
#include "records/temperaturechartdata.h"
#include "widgets/warnbox.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

namespace {
constexpr int kInputMask = 0x3FF;
constexpr int kSimulatedPictureTicks = 10;
// Set to 1: the cameras of a detection run one after the other in the GUI
// thread instead of on the pool (same results).
constexpr const char *kSerialDetectionVariable = "MOULDMONITOR_SERIAL_DETECTION";
} // namespace

// What the cycle needs of the rest of the window.
class WindowCycleHost : public CycleHost
{
public:
    explicit WindowCycleHost(MoJuWizard &w) : w(w) {}

    void insertRecord(const QString &text) override { w.InsertRecord(text); }
    void checkProductionDay() override
    {
        if (gStatisticsData)
            gStatisticsData->checkDayChange();
    }
    void setRecordCycleStart(const QDateTime &start) override
    {
        TemperatureChartData::instance()->currentRecord.roundstart = start;
    }
    void setRecordCamera(int camera) override { TemperatureChartData::instance()->currentRecord.cameraIndex = camera; }
    DetectHost *detectHost() override { return &w; }
    void addStatistics(int hour, bool ok, int camera, int position) override
    {
        if (gStatisticsData)
            gStatisticsData->addResult(hour, ok, camera, position);
    }
    void countWrite() override { w.CountWrite(); }
    void publishCounters() override { w.PublishCounters(); }
    void clearModbusValues() override
    {
        if (w.modbusLink())
            w.modbusLink()->clearModbusValues();
    }
    void publishModbusValues() override { w.PublishModbusValues(); }
    void setRegister(int index, quint16 value) override
    {
        if (w.modbus())
            w.modbus()->setReadData(index, value);
    }
    void handOverPictures(int camera, int position, bool ng, bool ok) override
    {
        if (camera < 0 || camera >= kHandoverCameras || position < 0 || position >= kHandoverPositions)
            return;
        std::unique_ptr<QMutexLocker> lock;
        if (gImageMutex)
            lock = std::make_unique<QMutexLocker>(gImageMutex);
        if (ng)
            gImagePending[camera][position][kNgSlot] = 1;
        if (ok)
            gImagePending[camera][position][kOkSlot] = 1;
    }
    int checkOperatorLevel() override { return w.CheckOperatorLevel(); }
    // The stop-detection password is asked even with password protection
    // off: the box must be accepted, whatever level was set before.
    bool askPassword() override
    {
        const int before = w.AccessLevel;
        w.AccessLevel = 0;
        OperatorActions::runPasswordPrompt();
        const bool accepted = w.AccessLevel > 0;
        if (!accepted)
            w.AccessLevel = before;
        return accepted;
    }
    int ask(const QString &text) override { return DialogSeam::ask(text, &w); }
    void setBacklight(bool on) override { ::setBacklight(on); }
    void saveCameraSerials() override
    {
        const QList<QByteArray> serials = w.cameraBox ? w.cameraBox->serialTexts() : QList<QByteArray>();
        ::saveCameraSerials(false, serials, [this](const QString &text) { w.InsertRecord(text); });
    }
    void showWarning(const QString &text) override { DialogSeam::warn(text, &w); }
    // Called on every tick while a notice stands: a box the operator closed
    // comes back, an unchanged one is left alone.
    void showNotice(const QString &text) override
    {
        if (!gInitBox)
            return;
        if (gInitBox->text() != text) {
            gInitBox->setText(text);
            gInitBox->update();
            m_noticeRaised = false;
        }
        if (!gInitBox->isVisible()) {
            gInitBox->show();
            m_noticeRaised = false;
        }
        // Once above the full-screen window (which may be shown after the
        // notice), not at every tick over the dialogs the operator opens.
        if (!m_noticeRaised && w.isVisible()) {
            gInitBox->raise();
            m_noticeRaised = true;
        }
    }
    void hideNotice() override
    {
        if (gInitBox)
            gInitBox->hide();
    }
    void setViewMode(int mode) override { w.SetViewMode(mode); }
    void showAlarmView(int shownCamera) override
    {
        if (w.imagePicker) {
            w.imagePicker->clickSource(1);
            w.imagePicker->clickCamera(shownCamera);
        }
        if (w.roiEditor)
            w.roiEditor->refreshEditing();
        w.SetViewMode(ViewNgAlarm);
    }
    void leaveAlarmView(int) override
    {
        if (w.roiEditor)
            w.roiEditor->leaveEditing();
        w.SetViewMode(ViewNormal);
    }
    void saveEditedRegions() override
    {
        if (w.roiEditor)
            w.roiEditor->prepareReCheck();
    }
    void afterReCheck() override
    {
        if (w.roiEditor)
            w.roiEditor->finishReCheck();
    }
    bool editorVisible() const override { return w.editorVisible(); }
    void openEditorAfterSampling() override
    {
        if (w.roiEditor)
            w.roiEditor->refreshEditing();
    }
    void removeTemplates() override
    {
        if (w.roiEditor)
            w.roiEditor->SlotTempDeleteAll();
    }
    void repaintWindow() override { w.update(); }

private:
    MoJuWizard &w;
    bool m_noticeRaised = false;
};

void MoJuWizard::buildCycle()
{
    m_cycleOutputs = std::make_unique<ControlPortOutputs>(*gControlPort);
    m_cycleClock = std::make_unique<SystemCycleClock>();
    m_cycleHost = std::make_unique<WindowCycleHost>(*this);
    auto wrap = [this](QTimer *timer) -> CycleTimer * {
        if (!timer)
            return nullptr;
        m_cycleTimers.push_back(std::make_unique<QtCycleTimer>(timer));
        return m_cycleTimers.back().get();
    };
    CycleTimers timers;
    timers.run = wrap(runTimer);
    timers.show = wrap(showTimer);
    timers.inCheck = wrap(inCheckTimer);
    timers.ngPulse = wrap(ngPulseTimer);
    timers.outNg = wrap(outNgTimer);
    timers.notAllowClose = wrap(notAllowCloseTimer);
    timers.notAllowThimble = wrap(notAllowThimbleTimer);
    timers.lcd = wrap(lcdTimer);
    for (int k = 0; k < kMaxPositions; ++k) {
        timers.checkInput[k] = wrap(checkInputTimers[k]);
        timers.countdown[k] = wrap(countdownTimers[k]);
        timers.productSignal[k] = wrap(productSignalTimers[k]);
    }
    std::vector<CycleCamera *> cameras;
    for (CammerWidget *view : cameraViews) {
        if (!view)
            continue;
        m_cycleCameras.push_back(std::make_unique<SlotCycleCamera>(*view));
        cameras.push_back(m_cycleCameras.back().get());
    }
    m_cycle = std::make_unique<CycleController>(cycleState, *m_cycleOutputs, timers, *m_cycleClock, cameras,
                                                *m_cycleHost);
    // The latency benchmark compares both ways of running the cameras.
    if (qEnvironmentVariableIntValue(kSerialDetectionVariable) != 0) {
        m_cycle->setParallel(false);
        qInfo().noquote() << kSerialDetectionVariable << "set: the cameras of a detection run one after the other";
    }
}

void MoJuWizard::releaseCycle()
{
    m_cycle.reset();
    m_cycleCameras.clear();
    m_cycleTimers.clear();
    m_cycleHost.reset();
    m_cycleClock.reset();
    m_cycleOutputs.reset();
}

void MoJuWizard::Run()
{
    ++m_runTicks;
    // The simulated camera changes its picture only when triggered.
    if (gSimulatedCamera && m_runTicks % kSimulatedPictureTicks == 1) {
        for (CammerWidget *view : cameraViews) {
            if (view && view->isSimulated && view->isOpen && view->driver)
                view->driver->manualTrigger();
        }
    }
    if (m_cycle) {
        m_cycle->tick();
    } else if (gControlPort) {
        gControlPort->heartbeat();
    }
    if (gControlPort) {
        const int word = gControlPort->inWord & kInputMask;
        if (word != m_lastInputWord) {
            ++m_inputChangesSeen;
            m_lastInputWord = word;
            qInfo().noquote() << QStringLiteral("Run: input word 0x%1").arg(word, 3, 16, QLatin1Char('0'));
        }
    }
}

void MoJuWizard::checkInput(int input)
{
    if (m_cycle)
        m_cycle->checkInputExpired(input);
}

void MoJuWizard::TimerCheckInput0() { checkInput(0); }
void MoJuWizard::TimerCheckInput1() { checkInput(1); }
void MoJuWizard::TimerCheckInput2() { checkInput(2); }
void MoJuWizard::TimerCheckInput3() { checkInput(3); }
void MoJuWizard::TimerCheckInput4() { checkInput(4); }
void MoJuWizard::TimerCheckInput5() { checkInput(5); }
void MoJuWizard::TimerCheckInput6() { checkInput(6); }
void MoJuWizard::TimerCheckInput7() { checkInput(7); }

void MoJuWizard::TimerUp(int position)
{
    if (m_cycle)
        m_cycle->timerUp(position);
}

void MoJuWizard::RunAlgorithm(int camera, int position)
{
    if (m_cycle)
        m_cycle->runAlgorithm(camera, position);
}

void MoJuWizard::ResetRun()
{
    if (m_cycle)
        m_cycle->resetRun();
}

void MoJuWizard::TimerShow()
{
    if (m_cycle)
        m_cycle->timerShow();
}

void MoJuWizard::BackTrain()
{
    if (m_cycle)
        m_cycle->backTrain();
}

void MoJuWizard::SlotReTrain()
{
    if (m_cycle)
        m_cycle->reTrain();
}

void MoJuWizard::CheckNG(bool isClearNG)
{
    if (m_cycle)
        m_cycle->checkNG(isClearNG);
}

void MoJuWizard::OutTimerOutNG()
{
    if (m_cycle)
        m_cycle->outTimerOutNG();
}

void MoJuWizard::OutTimerNotAllowClose()
{
    if (m_cycle)
        m_cycle->outTimerNotAllowClose();
}

void MoJuWizard::OutTimerNotAllowThimble()
{
    if (m_cycle)
        m_cycle->outTimerNotAllowThimble();
}

void MoJuWizard::InCheck()
{
    if (m_cycle)
        m_cycle->inCheck();
}

void MoJuWizard::StartDetect()
{
    if (m_cycle)
        m_cycle->startDetect();
}

void MoJuWizard::StopDetect()
{
    if (m_cycle)
        m_cycle->stopDetect();
}

void MoJuWizard::SetStopDetect()
{
    if (m_cycle)
        m_cycle->setStopDetect();
}

void MoJuWizard::SlotStartStop()
{
    if (m_cycle)
        m_cycle->startStop();
}

void MoJuWizard::ShowCameraReport()
{
    if (m_cycle)
        m_cycle->showCameraReport();
}
