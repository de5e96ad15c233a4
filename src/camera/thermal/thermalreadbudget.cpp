#include "camera/thermal/thermalreadbudget.h"

#include <QDebug>

#include <algorithm>

int ThermalReadBudget::begin(int position, int index)
{
    const Clock::time_point now = Clock::now();
    const bool sameRun = inRun && position == runPosition && index > lastIndex
        && now - runStart < std::chrono::milliseconds(kRunWindowMs);
    if (!sameRun) {
        if (inRun && !runMissed)
            missedRuns = 0;
        inRun = true;
        runPosition = position;
        runStart = now;
        leftMs = kRunBudgetMs;
        runMissed = false;
    }
    lastIndex = index;
    if (leftMs <= 0) {
        miss();
        return 0;
    }
    return leftMs;
}

void ThermalReadBudget::spent(int elapsedMs, bool timedOut)
{
    leftMs = std::max(0, leftMs - std::max(0, elapsedMs));
    if (timedOut)
        miss();
}

void ThermalReadBudget::miss()
{
    if (runMissed)
        return;
    runMissed = true;
    ++missedRuns;
    if (missedRuns == kMissedRunsLost)
        qWarning() << "thermal camera missed its time for temperatures" << missedRuns << "runs in a row: lost";
}

void ThermalReadBudget::clearLost()
{
    missedRuns = 0;
    inRun = false;
}
