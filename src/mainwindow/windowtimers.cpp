// Every timer of the main window, made here and connected to what it
// drives: the cycle's timers to their CycleController entries, the tick and
// the operator's timers to the window's slots. None is started here; the
// cycle and the start-up steps start them.
#include "mainwindow/mojuwizard.h"

#include "mainwindow/cycle/cyclecontroller.h"

#include <QTimer>

void MoJuWizard::makeTimers()
{
    const auto make = [this](bool singleShot) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(singleShot);
        return timer;
    };
    // Before start-up has built the cycle, and after it is released, a
    // timeout does nothing.
    const auto toCycle = [this](QTimer *timer, void (CycleController::*entry)()) {
        connect(timer, &QTimer::timeout, this, [this, entry] {
            if (m_cycle)
                (m_cycle.get()->*entry)();
        });
    };
    const auto toCycleAt = [this](QTimer *timer, void (CycleController::*entry)(int), int index) {
        connect(timer, &QTimer::timeout, this, [this, entry, index] {
            if (m_cycle)
                (m_cycle.get()->*entry)(index);
        });
    };

    WindowTimers &t = m_timers;
    // Single-shot: every tick re-arms it with the pause it needs.
    t.runTimer = make(true);
    connect(t.runTimer, &QTimer::timeout, this, &MoJuWizard::Run);
    t.showTimer = make(false);
    toCycle(t.showTimer, &CycleController::timerShow);
    t.inCheckTimer = make(false);
    toCycle(t.inCheckTimer, &CycleController::inCheck);
    t.drawHintTimer = make(false);
    connect(t.drawHintTimer, &QTimer::timeout, this, &MoJuWizard::SlotDrawHint);
    for (int k = 0; k < kMaxPositions; ++k) {
        t.checkInputTimers[k] = make(false);
        toCycleAt(t.checkInputTimers[k], &CycleController::checkInputExpired, k);
        t.countdownTimers[k] = make(false);
        toCycleAt(t.countdownTimers[k], &CycleController::timerUp, k);
        t.productSignalTimers[k] = make(false);
        toCycleAt(t.productSignalTimers[k], &CycleController::productSignalEnd, k);
    }
    // The pulse end must see the alarm state: a standing NG alarm keeps its output.
    t.ngPulseTimer = make(true);
    toCycle(t.ngPulseTimer, &CycleController::ngPulseEnd);
    t.outNgTimer = make(false);
    toCycle(t.outNgTimer, &CycleController::outTimerOutNG);
    t.notAllowCloseTimer = make(false);
    toCycle(t.notAllowCloseTimer, &CycleController::outTimerNotAllowClose);
    t.notAllowThimbleTimer = make(false);
    toCycle(t.notAllowThimbleTimer, &CycleController::outTimerNotAllowThimble);

    t.logoutTimer = make(false);
    connect(t.logoutTimer, &QTimer::timeout, this, &MoJuWizard::TimerLogout);
    t.checkDateTimer = make(false);
    connect(t.checkDateTimer, &QTimer::timeout, this, &MoJuWizard::SlotCheckDate);
    t.lcdTimer = make(false);
    connect(t.lcdTimer, &QTimer::timeout, this, &MoJuWizard::TimerLCD);
}
