#pragma once
// The main window's timers: children of the window, all made and connected
// in MoJuWizard::makeTimers (windowtimers.cpp), so one place says which
// timer drives which step of the cycle or of the operator's screen.
#include "mainwindow/cycle/cyclestate.h"

class QTimer;

struct WindowTimers
{
    // The cycle's tick (single-shot, re-armed by every tick).
    QTimer *runTimer = nullptr;
    QTimer *showTimer = nullptr;
    QTimer *inCheckTimer = nullptr;
    // The drawing hint after a region parameter changed.
    QTimer *drawHintTimer = nullptr;
    QTimer *checkInputTimers[kCyclePositions] = {};
    QTimer *countdownTimers[kCyclePositions] = {};
    // The end of the NG ejector pulse (single-shot).
    QTimer *ngPulseTimer = nullptr;
    QTimer *productSignalTimers[kCyclePositions] = {};
    QTimer *outNgTimer = nullptr;
    QTimer *notAllowCloseTimer = nullptr;
    QTimer *notAllowThimbleTimer = nullptr;
    // The operator's: automatic logout, the day change of the operation
    // log and the dark screen.
    QTimer *logoutTimer = nullptr;
    QTimer *checkDateTimer = nullptr;
    QTimer *lcdTimer = nullptr;
};
