#pragma once
// How long the GUI thread may wait for one thermal camera's temperatures in
// one detection run: all its requests together share kRunBudgetMs. A run
// reads one position's regions in rising index order; a read of another
// position, of an index not above the last one, or later than kRunWindowMs
// after the run's first read begins the next run. A run that runs out of
// time (a request timed out, or none was left) is missed: its remaining
// reads are not asked for, so the camera is NG for that run, and after
// kMissedRunsLost missed runs in a row the camera counts as lost until it
// answers again. GUI thread only.
#include <chrono>

class ThermalReadBudget
{
public:
    static constexpr int kRunBudgetMs = 100;
    static constexpr int kRunWindowMs = 1000;
    static constexpr int kMissedRunsLost = 3;

    // A read of (position, index) begins: the milliseconds its request may
    // take, 0 when the run has none left (the read is then not made).
    int begin(int position, int index);
    // The request took elapsedMs; timedOut when it ended for lack of time.
    void spent(int elapsedMs, bool timedOut);
    // What the current run has left, in milliseconds.
    int leftInRun() const { return leftMs; }
    bool lost() const { return missedRuns >= kMissedRunsLost; }
    // The camera answered again.
    void clearLost();

private:
    using Clock = std::chrono::steady_clock;
    void miss();

    bool inRun = false;
    int runPosition = -1;
    int lastIndex = -1;
    Clock::time_point runStart;
    int leftMs = 0;
    bool runMissed = false;
    int missedRuns = 0; // consecutive
};
