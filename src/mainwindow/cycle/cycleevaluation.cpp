// The evaluation of a detection position over all cameras: registers,
// interlock outputs and pulses, re-detection or the NG alarm, counters and
// pictures; and the ends of the output pulses.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/boardoutputs.h"
#include "machine/modbusregisters.h"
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
    const SysParam &p = currentSettings();
    if (s.regionEditing)
        return;
    const int d = qBound(0, s.curDetect, kCyclePositions - 1);
    const int g = halfOf(d, p.machineMode);

    const Verdicts v = publishVerdicts();
    if (!v.anyNg) {
        out(ioout::ProductSignal, false);
        commit();
    }
    // In the product-NG-ejector-pulse mode an NG product is ejected by its
    // pulse lines; it raises no alarm.
    const bool productPulseNg = p.productNgEjectorPulse != 0 && g == 0;
    FollowUp next;
    if (p.okNgPulse != 0)
        next = pulseResult(p, v.anyNg);
    else if (!v.anyNg)
        next = goodResult(p, g, d);
    else
        next = ngResult(g, d, productPulseNg, v.ngCameras);

    if (next.temperaturePulse && p.tempAlarmNoStop != 0 && v.anyTempNg)
        startTemperaturePulse(p);
    if (next.display && s.viewMode != ViewNgAlarm && s.viewMode != ViewEditing)
        showResult();
    if (!v.anyNg && g == 1 && p.detectEnable[0] != 0 && p.cutEjectorOnClamp != 0 && p.productNoEjector == 0
        && p.productNgEjectorPulse == 0) {
        out(ioout::Ejector, true);
        commit();
    }
    if ((s.reDetectBudget[g] == 0 || !v.anyNg) && !isClearNG && !s.manualRun)
        countResult(g, v.ngCameras);
    if (productPulseNg && v.anyNg)
        ejectNgProduct(p);
    if (!v.anyNg)
        startTimedCuts(p, g);

    evaluatePictures(g, v.anyNg);

    if (!v.anyNg || p.okNgPulse != 0) {
        handOverComposedPictures();
        if (g == 1)
            m_host.countWrite();
    }
    s.manualRun = false;
}

CycleController::Verdicts CycleController::publishVerdicts()
{
    Verdicts all;
    bool anyAreaNg = false;
    for (int c = 0; c < cameraCount(); ++c) {
        const CameraVerdict v = m_cameras[size_t(c)]->verdict();
        if (!v.cameraOk) {
            all.anyNg = true;
            all.ngCameras.push_back(c);
            m_cameras[size_t(c)]->startAlarmBlink();
        }
        anyAreaNg = anyAreaNg || !v.areaOk;
        all.anyTempNg = all.anyTempNg || !v.temperatureOk;
        const int flags = modbusreg::CameraFlags + modbusreg::CameraFlagStride * c;
        m_host.setRegister(flags + modbusreg::CameraWholeFlag, flag(v.cameraOk));
        m_host.setRegister(flags + modbusreg::CameraImageFlag, flag(v.areaOk));
        m_host.setRegister(flags + modbusreg::CameraTemperatureFlag, flag(v.temperatureOk));
    }
    m_host.setRegister(modbusreg::AnyNg, flag(!all.anyNg));
    m_host.setRegister(modbusreg::AnyImageNg, flag(!anyAreaNg));
    m_host.setRegister(modbusreg::AnyTemperatureNg, flag(!all.anyTempNg));
    m_state.anyCameraNg = all.anyNg;
    return all;
}

CycleController::FollowUp CycleController::pulseResult(const SysParam &p, bool anyNg)
{
    out(ioout::Clamp, anyNg || outputsUntrusted());
    out(ioout::Ejector, !anyNg && !camerasAbsent());
    out(ioout::Alarm, anyNg);
    commit();
    if (p.clampPulse > 0)
        m_timers.notAllowClose->start(p.clampPulse * 100);
    return {true, !anyNg};
}

CycleController::FollowUp CycleController::goodResult(const SysParam &p, int g, int d)
{
    CycleState &s = m_state;
    if (g == 0) {
        if (p.productNoEjector == 0 && p.productNgEjectorPulse == 0 && !camerasAbsent())
            out(ioout::Ejector, false);
    } else if (!s.backTrainDone) {
        // A good cavity check proves the mould clean, unless a camera or the board is gone meanwhile.
        if (!outputsUntrusted())
            out(ioout::Clamp, false);
    }
    // The re-detection asked for by another position still runs.
    if (m_reDetectPosition < 0 || m_reDetectPosition == d) {
        s.reDetectPending = 0;
        m_reDetectPosition = -1;
    }
    commit();
    if (s.viewMode == ViewNgAlarm && (p.productNgEjectorPulse == 0 || g == 1))
        releaseAlarm(g);
    return {true, true};
}

CycleController::FollowUp CycleController::ngResult(int g, int d, bool productPulseNg,
                                                    const std::vector<int> &ngCameras)
{
    CycleState &s = m_state;
    if (productPulseNg || s.viewMode == ViewNgAlarm) {
        // nothing: the product pulse follows, or the alarm already stands
    } else if (s.reDetectBudget[g] > 0) {
        s.reDetectPending = 1;
        m_reDetectPosition = d;
    } else {
        raiseAlarm(g, ngCameras);
    }
    return {productPulseNg, false};
}

void CycleController::startTemperaturePulse(const SysParam &p)
{
    out(ioout::Alarm, true);
    commit();
    m_timers.ngPulse->start(p.ngPulseTime * 100);
}

void CycleController::showResult()
{
    CycleState &s = m_state;
    s.viewMode = ViewResult;
    m_host.setViewMode(ViewResult);
    m_timers.show->start(kResultShowMs);
    s.shownDetect = s.curDetect;
    m_host.repaintWindow();
}

void CycleController::countResult(int g, const std::vector<int> &ngCameras)
{
    CycleState &s = m_state;
    for (int c : ngCameras)
        s.ngThisCycle[c] = true;
    // A machine cycle is counted once, at its cavity check.
    if (g != 1)
        return;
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

void CycleController::ejectNgProduct(const SysParam &p)
{
    for (int i = 0; i < kRoiOutputSlots; ++i) {
        if (m_state.roiOutputLatch[i])
            out(gRoiOutputMap[i], true);
    }
    if (p.productNoEjector == 0)
        out(ioout::Ejector, true);
    commit();
    if (p.ejectorPulse > 0)
        m_timers.outNg->start(p.ejectorPulse * 100);
}

void CycleController::startTimedCuts(const SysParam &p, int g)
{
    if (p.timedClampCut != 0 && g == 1 && p.clampPulse > 0)
        m_timers.notAllowClose->start(p.clampPulse * 100);
    if (p.timedEjectorCut != 0 && g == 0 && p.ejectorPulse > 0)
        m_timers.notAllowThimble->start(p.ejectorPulse * 100);
}

void CycleController::handOverComposedPictures()
{
    CycleState &s = m_state;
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
}

void CycleController::evaluatePictures(int g, bool anyNg)
{
    Q_UNUSED(anyNg);
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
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
    const SysParam &p = currentSettings();
    // Whatever the clamp settings planned (an early cut, a cut on the cavity
    // alarm), the alarm stops the countdowns that would have carried it out.
    out(ioout::Clamp, true);
    commit();
    if (s.screenOff) {
        m_host.setBacklight(true);
        if (p.screenOffTime > 0 && m_timers.lcd)
            m_timers.lcd->start(p.screenOffTime * 1000);
    }
    m_host.setRegister(modbusreg::NgAlarm, quint16(g + 1));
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
    const SysParam &p = currentSettings();
    m_host.setRegister(modbusreg::NgAlarm, 0);
    m_host.leaveAlarmView(s.shownCamera);
    if (g == 0) {
        out(ioout::Alarm, false);
        if (!camerasAbsent())
            out(ioout::Ejector, false);
        commit();
        s.viewMode = ViewNormal;
        resetRun();
        s.runState = RunDetecting;
        if (p.machineMode == MachineMode::Standard && p.semiAuto == 0) {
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
    const SysParam &p = currentSettings();
    m_timers.outNg->stop();
    if (p.productNoEjector == 0)
        out(ioout::Ejector, false);
    if (p.productNgEjectorPulse != 0) {
        for (int i = 0; i < kRoiOutputSlots; ++i) {
            if (!m_state.roiOutputLatch[i])
                continue;
            // A region line on the clamp never releases it over an unproven mould.
            if (gRoiOutputMap[i] == ioout::Clamp && clampMustStayHeld())
                continue;
            out(gRoiOutputMap[i], false);
        }
    }
    commit();
}

void CycleController::outTimerNotAllowClose()
{
    m_timers.notAllowClose->stop();
    if (currentSettings().okNgPulse != 0) {
        if (!clampMustStayHeld())
            out(ioout::Clamp, false);
        out(ioout::Ejector, false);
        if (m_state.viewMode != ViewNgAlarm)
            out(ioout::Alarm, false);
        commit();
    } else if (m_state.runState != RunStopped) {
        out(ioout::Clamp, true);
        commit();
    }
}

void CycleController::outTimerNotAllowThimble()
{
    m_timers.notAllowThimble->stop();
    if (currentSettings().okNgPulse != 0) {
        if (!clampMustStayHeld())
            out(ioout::Clamp, false);
        out(ioout::Ejector, false);
        commit();
    } else if (m_state.runState != RunStopped) {
        out(ioout::Ejector, true);
        commit();
    }
}

void CycleController::ngPulseEnd()
{
    m_timers.ngPulse->stop();
    // The temperature pulse ends; a standing NG alarm keeps its output.
    if (m_state.viewMode == ViewNgAlarm)
        return;
    out(ioout::Alarm, false);
    commit();
}

void CycleController::productSignalEnd(int j)
{
    if (j < 0 || j >= kCyclePositions)
        return;
    out(ioout::ProductSignal, true);
    commit();
    m_timers.productSignal[j]->stop();
}
