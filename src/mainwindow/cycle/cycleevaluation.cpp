// The evaluation of a detection position over all cameras: registers,
// interlock outputs and pulses, re-detection or the NG alarm, counters and
// pictures; and the ends of the output pulses.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cycle/mainglobals.h"
#include "records/counters.h"

#include <QDebug>

namespace {
constexpr int kAlarmCameraEntry = 151; // "%1号相机、"
constexpr int kAlarmSuffixEntry = 152; // " 报警"
quint16 flag(bool ok) { return ok ? 1 : 2; }
} // namespace

QString CycleController::alarmLogLine(const std::vector<int> &ngCameras)
{
    QString line;
    for (int c : ngCameras)
        line += uiText(kAlarmCameraEntry).arg(c + 1);
    line.chop(1);
    return line + uiText(kAlarmSuffixEntry);
}

void CycleController::checkNG(bool isClearNG)
{
    CycleState &s = m_state;
    const SysParam &p = sp();
    if (s.regionEditing)
        return;
    const int d = qBound(0, s.curDetect, kCyclePositions - 1);
    const int g = halfOf(d, p.machineMode);

    bool anyNg = false;
    bool anyAreaNg = false;
    bool anyTempNg = false;
    std::vector<int> ngCameras;
    for (int c = 0; c < cameraCount(); ++c) {
        const CameraVerdict v = m_cameras[size_t(c)]->verdict();
        if (!v.cameraOk) {
            anyNg = true;
            ngCameras.push_back(c);
            m_cameras[size_t(c)]->startAlarmBlink();
        }
        anyAreaNg = anyAreaNg || !v.areaOk;
        anyTempNg = anyTempNg || !v.temperatureOk;
        m_host.setRegister(153 + 3 * c, flag(v.cameraOk));
        m_host.setRegister(154 + 3 * c, flag(v.areaOk));
        m_host.setRegister(155 + 3 * c, flag(v.temperatureOk));
    }
    m_host.setRegister(150, flag(!anyNg));
    m_host.setRegister(151, flag(!anyAreaNg));
    m_host.setRegister(152, flag(!anyTempNg));
    s.anyCameraNg = anyNg;

    if (!anyNg) {
        out(4, false);
        commit();
    }

    const bool productPulseNg = p.productNgEjectorPulse != 0 && g == 0;
    bool display = false;
    bool temperaturePulse = false;
    if (p.okNgPulse != 0) {
        out(0, anyNg || outputsUntrusted());
        out(1, !anyNg && !camerasAbsent());
        out(2, anyNg);
        commit();
        if (p.clampPulse > 0)
            m_timers.notAllowClose->start(p.clampPulse * 100);
        display = true;
        temperaturePulse = !anyNg;
    } else if (!anyNg) {
        if (g == 0) {
            if (p.productNoEjector == 0 && p.productNgEjectorPulse == 0 && !camerasAbsent())
                out(1, false);
        } else if (!s.backTrainDone) {
            // A good cavity check proves the mould clean, unless a camera or the board is gone meanwhile.
            if (!outputsUntrusted())
                out(0, false);
        }
        // The re-detection asked for by another position still runs.
        if (m_reDetectPosition < 0 || m_reDetectPosition == d) {
            s.reDetectPending = 0;
            m_reDetectPosition = -1;
        }
        commit();
        if (s.viewMode == ViewNgAlarm && (p.productNgEjectorPulse == 0 || g == 1))
            releaseAlarm(g);
        display = true;
        temperaturePulse = true;
    } else {
        if (productPulseNg || s.viewMode == ViewNgAlarm) {
            // nothing: the product pulse below, or the alarm already stands
        } else if (s.reDetectBudget[g] > 0) {
            s.reDetectPending = 1;
            m_reDetectPosition = d;
        } else {
            raiseAlarm(g, ngCameras);
        }
        display = productPulseNg;
    }

    if (temperaturePulse && p.tempAlarmNoStop != 0 && anyTempNg) {
        out(2, true);
        commit();
        m_timers.ngPulse->start(p.ngPulseTime * 100);
    }
    if (display && s.viewMode != ViewNgAlarm && s.viewMode != ViewEditing) {
        s.viewMode = ViewResult;
        m_host.setViewMode(ViewResult);
        m_timers.show->start(kResultShowMs);
        s.shownDetect = s.curDetect;
        m_host.repaintWindow();
    }
    if (!anyNg && g == 1 && p.detectEnable[0] != 0 && p.cutEjectorOnClamp != 0 && p.productNoEjector == 0
        && p.productNgEjectorPulse == 0) {
        out(1, true);
        commit();
    }

    if ((s.reDetectBudget[g] == 0 || !anyNg) && !isClearNG && !s.manualRun) {
        for (int c : ngCameras)
            s.ngThisCycle[c] = true;
        if (g == 1) {
            bool ngCycle = false;
            for (int c = 0; c < cameraCount() && c < kCounterCameras; ++c) {
                if (s.ngThisCycle[c])
                    ++gNgCount[c];
                ++gTotalCount[c];
                ngCycle = ngCycle || s.ngThisCycle[c];
            }
            if (ngCycle)
                ++gNgCycleCount;
            ++gCycleCount;
            m_host.publishCounters();
        }
    }

    if (productPulseNg && anyNg) {
        for (int i = 0; i < kRoiOutputSlots; ++i) {
            if (s.roiOutputLatch[i])
                out(gRoiOutputMap[i], true);
        }
        if (p.productNoEjector == 0)
            out(1, true);
        commit();
        if (p.ejectorPulse > 0)
            m_timers.outNg->start(p.ejectorPulse * 100);
    }
    if (!anyNg) {
        if (p.timedClampCut != 0 && g == 1 && p.clampPulse > 0)
            m_timers.notAllowClose->start(p.clampPulse * 100);
        if (p.timedEjectorCut != 0 && g == 0 && p.ejectorPulse > 0)
            m_timers.notAllowThimble->start(p.ejectorPulse * 100);
    }

    evaluatePictures(g, anyNg);

    if (!anyNg || p.okNgPulse != 0) {
        for (int c = 0; c < cameraCount(); ++c) {
            for (int e = 0; e < detectCount(); ++e) {
                int &state = s.imageState[c][e];
                const bool ok = state == ImageOkComposed || state == ImageNgOkReady;
                const bool ng = state == ImageNgReady || state == ImageNgOkReady;
                if (ok || ng) {
                    m_host.handOverPictures(c, e, ng, ok);
                    state = ImageNothing;
                }
            }
        }
        if (g == 1)
            m_host.countWrite();
    }
    s.manualRun = false;
}

void CycleController::evaluatePictures(int g, bool anyNg)
{
    Q_UNUSED(anyNg);
    CycleState &s = m_state;
    const SysParam &p = sp();
    const int d = qBound(0, s.curDetect, kCyclePositions - 1);
    const int hour = m_clock.now().time().hour();
    for (int c = 0; c < cameraCount(); ++c) {
        CycleCamera &camera = *m_cameras[size_t(c)];
        const bool ok = camera.verdict().cameraOk;
        int &state = s.imageState[c][d];
        if (state == ImageArmed) {
            bool composed = false;
            if (ok) {
                // A keep limit of 0 or below keeps nothing.
                if (gOkImageKeep > 0) {
                    state = ImageOkComposed;
                    camera.composePicture(d, true, s.doorTriggered != 0);
                    composed = true;
                } else {
                    state = ImageNothing;
                }
            } else if (gNgImageKeep > 0) {
                if (s.reDetectBudget[g] == 0) {
                    state = ((p.productNgEjectorPulse != 0 && g == 0) || p.okNgPulse != 0) ? ImageNgReady : ImageNgHeld;
                    camera.composePicture(d, false, s.doorTriggered != 0);
                    composed = true;
                }
            } else {
                state = ImageNothing;
            }
            if (composed && gStatisticsEnabled != 0)
                m_host.addStatistics(hour, ok, c, d);
        } else if (state == ImageNgSkipped || state == ImageNgTemplate) {
            camera.updatePicture(d, false, state);
        } else if (state == ImageNgRechecked) {
            if (ok) {
                camera.updatePicture(d, false, state);
                camera.composePicture(d, true, s.doorTriggered != 0);
                camera.updatePicture(d, true, state);
            } else {
                state = ImageNgHeld;
            }
        }
    }
}

void CycleController::raiseAlarm(int g, const std::vector<int> &ngCameras)
{
    CycleState &s = m_state;
    const SysParam &p = sp();
    // Whatever the clamp settings planned (an early cut, a cut on the cavity
    // alarm), the alarm stops the countdowns that would have carried it out.
    out(0, true);
    commit();
    if (s.screenOff) {
        m_host.setBacklight(true);
        if (p.screenOffTime > 0 && m_timers.lcd)
            m_timers.lcd->start(p.screenOffTime * 1000);
    }
    m_host.setRegister(1, quint16(g + 1));
    setStopDetect();
    s.shownCamera = cameraCount() == 1 ? 0 : cameraCount();
    s.viewMode = ViewNgAlarm;
    m_host.showAlarmView(s.shownCamera);
    s.reDetectPending = 0;
    m_reDetectPosition = -1;
    m_host.insertRecord(alarmLogLine(ngCameras));
}

void CycleController::releaseAlarm(int g)
{
    CycleState &s = m_state;
    const SysParam &p = sp();
    m_host.setRegister(1, 0);
    m_host.leaveAlarmView(s.shownCamera);
    if (g == 0) {
        out(2, false);
        if (!camerasAbsent())
            out(1, false);
        commit();
        s.viewMode = ViewNormal;
        resetRun();
        s.runState = RunDetecting;
        if (p.machineMode == 0 && p.semiAuto == 0) {
            s.forcedInput = 1;
            s.forcedDetect = 1;
        }
    } else {
        startDetect();
    }
}

// ---- pulse ends

void CycleController::outTimerOutNG()
{
    const SysParam &p = sp();
    m_timers.outNg->stop();
    if (p.productNoEjector == 0)
        out(1, false);
    if (p.productNgEjectorPulse != 0) {
        for (int i = 0; i < kRoiOutputSlots; ++i) {
            if (!m_state.roiOutputLatch[i])
                continue;
            // A region line on the clamp never releases it over an unproven mould.
            if (gRoiOutputMap[i] == 0 && clampMustStayHeld())
                continue;
            out(gRoiOutputMap[i], false);
        }
    }
    commit();
}

void CycleController::outTimerNotAllowClose()
{
    m_timers.notAllowClose->stop();
    if (sp().okNgPulse != 0) {
        if (!clampMustStayHeld())
            out(0, false);
        out(1, false);
        if (m_state.viewMode != ViewNgAlarm)
            out(2, false);
        commit();
    } else if (m_state.runState != RunStopped) {
        out(0, true);
        commit();
    }
}

void CycleController::outTimerNotAllowThimble()
{
    m_timers.notAllowThimble->stop();
    if (sp().okNgPulse != 0) {
        if (!clampMustStayHeld())
            out(0, false);
        out(1, false);
        commit();
    } else if (m_state.runState != RunStopped) {
        out(1, true);
        commit();
    }
}

void CycleController::ngPulseEnd()
{
    m_timers.ngPulse->stop();
    // The temperature pulse ends; a standing NG alarm keeps its output.
    if (m_state.viewMode == ViewNgAlarm)
        return;
    out(2, false);
    commit();
}

void CycleController::productSignalEnd(int j)
{
    if (j < 0 || j >= kCyclePositions)
        return;
    out(4, true);
    commit();
    m_timers.productSignal[j]->stop();
}
