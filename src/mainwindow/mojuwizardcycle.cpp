// The machine-cycle slots of the main window. Until the cycle is built they
// keep the system alive and observable: Run refreshes the IO link's
// heartbeat, reads the inputs, pulls every camera's newest frame and re-arms
// itself; the others log that they were called.
#include "mainwindow/mojuwizard.h"

#include "foundation/sysparam.h"
#include "machine/controlport.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/mainglobals.h"
#include "records/modbuslink.h"

#include <QDebug>
#include <QTimer>

namespace {
constexpr int kTickMs = 100;
constexpr int kCameraMissingTickMs = 500;
constexpr int kInputMask = 0x3FF;
} // namespace

void MoJuWizard::Run()
{
    ++m_runTicks;
    if (gControlPort) {
        // Without it the IO thread stops talking to the board after 10 s.
        gControlPort->heartbeat();
        for (int i = 0; i < ControlPort::kEdgeInputs; ++i) {
            if (gControlPort->inputEdge(i))
                qInfo().noquote() << "Run: input" << i << "became active";
        }
        const int word = gControlPort->inWord & kInputMask;
        if (word != m_lastInputWord) {
            ++m_inputChangesSeen;
            m_lastInputWord = word;
            qInfo().noquote() << QStringLiteral("Run: input word 0x%1").arg(word, 3, 16, QLatin1Char('0'));
        }
    }
    bool allConnected = true;
    for (CammerWidget *view : cameraViews) {
        if (!view)
            continue;
        view->GrabFrame();
        allConnected = allConnected && view->connected;
    }
    // An input change calls Run between two ticks; the tick keeps its pace.
    if (runTimer && !runTimer->isActive())
        runTimer->start(allConnected ? kTickMs : kCameraMissingTickMs);
}

void MoJuWizard::checkInput(int input)
{
    if (checkInputTimers[input])
        checkInputTimers[input]->stop();
    qInfo() << "MoJuWizard::TimerCheckInput" << input << "(the input filter comes with the machine cycle)";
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
    if (position >= 0 && position < kMaxPositions && countdownTimers[position])
        countdownTimers[position]->stop();
    qInfo() << "MoJuWizard::TimerUp" << position << "(detection runs come with the machine cycle)";
}

void MoJuWizard::RunAlgorithm(int camera, int position)
{
    qInfo() << "MoJuWizard::RunAlgorithm" << camera << position << "(not built yet)";
}

void MoJuWizard::ResetRun()
{
    qInfo() << "MoJuWizard::ResetRun (not built yet)";
}

void MoJuWizard::TimerShow()
{
    if (showTimer)
        showTimer->stop();
    qInfo() << "MoJuWizard::TimerShow (not built yet)";
}

void MoJuWizard::BackTrain()
{
    qInfo() << "MoJuWizard::BackTrain (not built yet)";
}

void MoJuWizard::SlotReTrain()
{
    qInfo() << "MoJuWizard::SlotReTrain (not built yet)";
}

void MoJuWizard::CheckNG(bool isClearNG)
{
    qInfo() << "MoJuWizard::CheckNG" << isClearNG << "(not built yet)";
}

void MoJuWizard::OutTimerOutNG()
{
    if (outNgTimer)
        outNgTimer->stop();
    qInfo() << "MoJuWizard::OutTimerOutNG (not built yet)";
}

void MoJuWizard::OutTimerNotAllowClose()
{
    if (notAllowCloseTimer)
        notAllowCloseTimer->stop();
    qInfo() << "MoJuWizard::OutTimerNotAllowClose (not built yet)";
}

void MoJuWizard::OutTimerNotAllowThimble()
{
    if (notAllowThimbleTimer)
        notAllowThimbleTimer->stop();
    qInfo() << "MoJuWizard::OutTimerNotAllowThimble (not built yet)";
}

void MoJuWizard::InCheck()
{
    if (inCheckTimer)
        inCheckTimer->stop();
    qInfo() << "MoJuWizard::InCheck (not built yet)";
}

void MoJuWizard::StartDetect()
{
    runState = RunDetecting;
    detectPhase = PhaseWaiting;
    if (m_modbusLink)
        m_modbusLink->publishRunning(true);
    qInfo() << "MoJuWizard::StartDetect";
}

void MoJuWizard::StopDetect()
{
    runState = RunStopped;
    if (m_modbusLink)
        m_modbusLink->publishRunning(false);
    qInfo() << "MoJuWizard::StopDetect";
}

void MoJuWizard::SetStopDetect()
{
    qInfo() << "MoJuWizard::SetStopDetect (not built yet)";
}

void MoJuWizard::SlotStartStop()
{
    qInfo() << "MoJuWizard::SlotStartStop (not built yet)";
}
