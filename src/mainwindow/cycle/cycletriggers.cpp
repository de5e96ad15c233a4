// The input edges that start a cycle or re-arm the second cavity, and the
// delay countdowns they start; apart from the tick so its order reads at once.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "machine/boardoutputs.h"

#include <QtGlobal>
#include <algorithm>
#include <iterator>

bool CycleController::tickPositions(bool busy)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    for (int pos = 0; pos < kCyclePositions; ++pos) {
        if (busy)
            return true;
        if (!(s.inputLatch[pos] || s.forcedInput == pos))
            continue;
        s.inputLatch[pos] = false;
        s.forcedInput = -1;

        bool starts = false;
        if (p.machineMode == MachineMode::Standard || p.machineMode == MachineMode::TwoColour)
            starts = pos == 0 || (pos == 2 && p.separateDetectSignals != 0);
        else
            starts = (pos == 0 && p.sideMode != 1) || (p.sideMode != 0 && pos == 3);
        if (starts)
            cycleStart(pos);
        if (s.armedMask[1] != 0)
            secondCavityTrigger(pos);
        if (s.armedMask[1] != 0 && startDelays(pos))
            return true;
    }
    return false;
}

void CycleController::cycleStart(int pos)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const int dc = detectCount();
    std::fill(std::begin(s.ngThisCycle), std::end(s.ngThisCycle), false);
    m_host.checkProductionDay();
    m_host.setRecordCycleStart(m_clock.now());
    const int now = int(m_clock.epochMs() / 100);
    s.cycleTime = now - s.lastCycleStart;
    s.lastCycleStart = now;
    m_cycleStartAt = m_clock.monotonicMs();
    freshRun();
    if (s.timeoutShown) {
        s.timeoutShown = false;
        updateNotice();
    } else if (p.inputTimeout > 0) {
        m_timers.inCheck->start(p.inputTimeout * 1000);
    }
    s.armedMask[0] = s.armedMask[1] = 0;
    m_outputs.clearDoorOpened();
    std::fill(std::begin(s.roiOutputLatch), std::end(s.roiOutputLatch), false);
    s.reDetectBudget[0] = 0;
    s.reDetectBudget[1] = p.okNgPulse != 0 ? 0 : qMax(0, p.reDetectCount);
    for (int c = 0; c < cameraCount(); ++c) {
        for (int d = 0; d < dc; ++d) {
            if (p.detectEnable[d] != 0)
                s.armedMask[d & 1] |= 1 << c;
            m_cameras[size_t(c)]->setDetectDone(d, false);
            s.imageState[c][d] = ImageArmed;
        }
    }
    if (p.okNgPulse == 0) {
        bool clamp = true;
        bool ejector = true;
        if (p.machineMode == MachineMode::Standard && p.separateDetectSignals == 1) {
            if (pos == 0)
                clamp = false;
            if (pos == 2)
                ejector = false;
        }
        if (p.preCutTime == 0 && p.cavityAlarmCutsClamp == 0 && clamp)
            out(ioout::Clamp, true);
        if (s.armedMask[0] != 0) {
            if (p.productNgEjectorPulse != 0 || p.productAlarmCutsEjector != 0) {
                // The per-region lines and the ejector start the cycle at
                // rest; the clamp stays as it is: nothing has been judged yet.
                for (int o = ioout::Spare; o < ioout::Count; ++o)
                    out(o, false);
                if (p.productNgEjectorPulse != 0 || !camerasAbsent())
                    out(ioout::Ejector, false);
            } else if (p.productNoEjector == 0 && ejector) {
                out(ioout::Ejector, true);
            }
        }
        commit();
    }
    if (p.machineMode == MachineMode::Turntable)
        s.side = pos == 0 ? 1 : 0;
}

void CycleController::secondCavityTrigger(int pos)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    bool rearm = false;
    if (p.machineMode == MachineMode::TwoColour) {
        if (pos == 2 && p.sideMode != 1) {
            s.side = 1;
            rearm = true;
        } else if (p.sideMode != 0 && pos == 3) {
            s.side = 0;
            rearm = true;
        }
    } else if (p.machineMode == MachineMode::Standard) {
        rearm = pos == 2 && p.semiAuto != 0;
    } else if (p.machineMode == MachineMode::Turntable) {
        rearm = pos == 2;
    }
    if (!rearm)
        return;
    s.armedMask[1] = 0;
    const bool twoSides = isTwoSided(p.machineMode);
    for (int c = 0; c < cameraCount(); ++c) {
        for (int d = 0; d < detectCount(); ++d)
            m_cameras[size_t(c)]->setDetectDone(d, false);
        if (p.detectEnable[1] != 0 || (twoSides && p.detectEnable[3] != 0))
            s.armedMask[1] |= 1 << c;
    }
    if (p.okNgPulse == 0) {
        if (p.preCutTime == 0)
            out(ioout::Clamp, true);
        commit();
    }
}

bool CycleController::startDelays(int pos)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const bool twoSides = isTwoSided(p.machineMode);
    const int n = twoSides ? 2 : detectCount();
    for (int k = 0; k < n; ++k) {
        const int idx = k + ((twoSides && s.side == 0) ? 2 : 0);
        if (p.detectEnable[idx] == 0 || m_timers.countdown[k]->isActive())
            continue;
        bool match = p.detectInput[k] == pos;
        if (p.machineMode == MachineMode::Standard) {
            if (!match && k == s.forcedDetect) {
                match = true;
                s.delaySum = 0;
                s.forcedDetect = -1;
            }
        } else if (p.machineMode == MachineMode::TwoColour) {
            match = match || (p.detectInput[k] == 255 && (pos == 2 || pos == 3));
        } else {
            match = match || (p.detectInput[k] == 255 && (pos == 0 || pos == 3));
        }
        if (!match)
            continue;
        if (k == 0 || twoSides || p.semiAuto != 0 || p.productCheck == 0)
            s.delaySum = p.trigInDelay[k];
        else
            s.delaySum += p.trigInDelay[k];
        // The cycle start withdrew the last cycle's permissions in this tick;
        // the board must hold before this check may release it. When the
        // board answers but the hold did not reach it in time, the check
        // waits for the next countdown step.
        const bool atOnce = s.delaySum <= 0 && m_outputs.writeWithdrawals();
        if (s.delaySum <= 0 && !atOnce)
            qWarning("cycle: the board did not confirm the hold in time; the check waits one step");
        if (atOnce) {
            s.remaining[k] = 0;
            timerUpStep(k);
            if (s.runState == RunStopped)
                return true;
        } else {
            s.remaining[k] = qMax(float(s.delaySum), 1.0f) / 10.0f;
            m_timers.countdown[k]->start(kTickMs);
            s.detectPhase = PhaseCounting;
        }
    }
    m_host.repaintWindow();
    return false;
}
