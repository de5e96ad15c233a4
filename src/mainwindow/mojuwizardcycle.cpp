// The machine-cycle slots of the main window forward to its CycleController
// (mainwindow/cycle/), which holds the logic; this file builds the controller
// over the window's timers, IO link and camera views.
#include "mainwindow/mojuwizard.h"

#include "foundation/globals.h"
#include "machine/controlport.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/cycleadapters.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/hosts/windowcyclehost.h"

#include <QDebug>
#include <QTimer>

namespace {
constexpr int kInputMask = 0x3FF;
constexpr int kSimulatedPictureTicks = 10;
// Set to 1: the cameras of a detection run one after the other in the GUI
// thread instead of on the pool (same results).
constexpr const char *kSerialDetectionVariable = "MOULDMONITOR_SERIAL_DETECTION";
} // namespace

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
    timers.run = wrap(m_timers.runTimer);
    timers.show = wrap(m_timers.showTimer);
    timers.inCheck = wrap(m_timers.inCheckTimer);
    timers.ngPulse = wrap(m_timers.ngPulseTimer);
    timers.outNg = wrap(m_timers.outNgTimer);
    timers.notAllowClose = wrap(m_timers.notAllowCloseTimer);
    timers.notAllowThimble = wrap(m_timers.notAllowThimbleTimer);
    timers.lcd = wrap(m_timers.lcdTimer);
    for (int k = 0; k < kMaxPositions; ++k) {
        timers.checkInput[k] = wrap(m_timers.checkInputTimers[k]);
        timers.countdown[k] = wrap(m_timers.countdownTimers[k]);
        timers.productSignal[k] = wrap(m_timers.productSignalTimers[k]);
    }
    std::vector<CycleCamera *> cameras;
    for (CammerWidget *view : m_cameraViews) {
        if (!view)
            continue;
        m_cycleCameras.push_back(std::make_unique<SlotCycleCamera>(*view));
        cameras.push_back(m_cycleCameras.back().get());
    }
    m_cycle = std::make_unique<CycleController>(m_cycleState, *m_cycleOutputs, timers, *m_cycleClock, cameras,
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
        for (CammerWidget *view : m_cameraViews) {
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
