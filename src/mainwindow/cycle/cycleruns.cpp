// Detection runs: the countdown steps, one camera's run (sampling or
// detection with its own interlock outputs), the result display and
// template re-sampling.
#include "mainwindow/cycle/cyclecontroller.h"

#include "detect/detecthost.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/boardoutputs.h"
#include "mainwindow/cycle/detectionrun.h"

#include <QDebug>

namespace {
constexpr float kLastStep = 0.11f;
constexpr float kStep = 0.1f;
} // namespace

void CycleController::timerUp(int k)
{
    // A countdown step during a modal dialog of a tick waits for the next step.
    if (m_depth > 0 || k < 0 || k >= kCyclePositions)
        return;
    ReentryGuard guard(*this);
    timerUpStep(k);
}

void CycleController::timerUpStep(int k)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (k == 1 && p.preCutTime >= 1 && p.preCutTime <= 99 && p.okNgPulse == 0
        && float(p.preCutTime) + 0.01f >= s.remaining[1] * 10.0f) {
        out(ioout::Clamp, true);
        commit();
    }
    if (p.machineMode == MachineMode::Standard)
        s.curDetect = k;
    else
        s.curDetect = (k <= 1 ? k : k - 2) + (s.side == 0 ? 2 : 0);

    if (s.remaining[k] > kLastStep) {
        s.remaining[k] -= kStep;
        for (CycleCamera *camera : m_cameras)
            camera->repaintCountdown();
        return;
    }
    // A counted-down check may release only a board that has taken the hold
    // committed before it: while the board answers but that withdrawal has
    // not reached it, the check waits for the next step of its countdown. A
    // board silent for too long is held as silent, so the wait ends there at
    // the latest.
    if (m_timers.countdown[k]->isActive() && !m_outputs.writeWithdrawals()) {
        qWarning("cycle: the board has not taken the hold yet; the check waits one step");
        return;
    }
    m_timers.countdown[k]->stop();
    m_host.clearModbusValues();
    runAllCameras(s.curDetect);
    m_host.publishModbusValues();
    bool allOk = true;
    for (CycleCamera *camera : m_cameras)
        allOk = allOk && camera->verdict().cameraOk;
    checkNG(false);
    showCameraReport();
    s.detectPhase = PhaseDone;

    if (s.viewMode != ViewNgAlarm && allOk && k == 1 && s.reDetectPending == 0 && p.templateAutoUpdate != 0) {
        s.autoUpdateDone = true;
        for (CycleCamera *camera : m_cameras)
            camera->saveReTrainImage(1);
    }
}

bool CycleController::frameTrustworthy(int c, QString *why)
{
    CycleCamera &camera = *m_cameras[size_t(c)];
    if (!camera.connected()) {
        *why = QStringLiteral("camera lost");
        return false;
    }
    if (camera.simulated())
        return true;
    const qint64 last = m_lastFrameAt[size_t(c)];
    if (last < 0) {
        *why = QStringLiteral("no picture received yet");
        return false;
    }
    if (currentSettings().externalTrigger != 0) {
        // A triggered camera's picture must belong to this cycle.
        if (m_cycleStartAt >= 0 && last < m_cycleStartAt) {
            *why = QStringLiteral("no picture since the cycle started");
            return false;
        }
        return true;
    }
    const qint64 age = m_clock.monotonicMs() - last;
    if (age > kStaleFrameMs) {
        *why = QStringLiteral("newest picture is %1 ms old").arg(age);
        return false;
    }
    return true;
}

void CycleController::runAllCameras(int d)
{
    CycleState &s = m_state;
    if (s.runState == RunSampling) {
        for (int c = 0; c < cameraCount(); ++c)
            runAlgorithm(c, d);
        return;
    }
    freshRun();
    const int n = cameraCount();
    std::vector<bool> trusted(static_cast<size_t>(n), false);
    std::vector<QString> why(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) {
        if (m_cameras[size_t(c)]->grabFrame())
            m_lastFrameAt[size_t(c)] = m_clock.monotonicMs();
        trusted[size_t(c)] = frameTrustworthy(c, &why[size_t(c)]);
    }
    DetectHost *target = m_host.detectHost();
    const int h = halfOf(d, currentSettings().machineMode);
    auto before = [&](int c) {
        s.armedMask[h] &= ~(1 << c);
        if (s.saveRawFrames)
            m_cameras[size_t(c)]->saveRawFrame(d, m_clock.now().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
        m_host.setRecordCamera(c);
        if (!trusted[size_t(c)]) {
            m_cameras[size_t(c)]->markFailed(d);
            qWarning().noquote() << QStringLiteral("camera %1 position %2 judged NG without detection: %3")
                                        .arg(c + 1).arg(d + 1).arg(why[size_t(c)]);
        }
    };
    auto after = [&](int c) { afterDetection(c, d); };
    if (!target) {
        for (int c = 0; c < n; ++c) {
            before(c);
            if (trusted[size_t(c)])
                m_cameras[size_t(c)]->markFailed(d);
            after(c);
        }
        return;
    }
    auto record = [&](int c) {
        ResultRecord r = target->currentRecord();
        r.cameraIndex = c;
        return r;
    };
    m_detectionRun->run(m_cameras, trusted, d, *target, record, before, after);
}

void CycleController::runAlgorithm(int c, int d)
{
    if (c < 0 || c >= cameraCount() || d < 0 || d >= kCyclePositions)
        return;
    CycleState &s = m_state;
    if (s.runState == RunSampling) {
        s.armedMask[halfOf(d, currentSettings().machineMode)] &= ~(1 << c);
        if (s.saveRawFrames)
            m_cameras[size_t(c)]->saveRawFrame(d, m_clock.now().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
        sampleCamera(c, d);
        return;
    }
    freshRun();
    if (m_cameras[size_t(c)]->grabFrame())
        m_lastFrameAt[size_t(c)] = m_clock.monotonicMs();
    std::vector<bool> trusted(size_t(cameraCount()), false);
    QString why;
    trusted[size_t(c)] = frameTrustworthy(c, &why);
    const int h = halfOf(d, currentSettings().machineMode);
    s.armedMask[h] &= ~(1 << c);
    if (s.saveRawFrames)
        m_cameras[size_t(c)]->saveRawFrame(d, m_clock.now().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")));
    m_host.setRecordCamera(c);
    DetectHost *target = m_host.detectHost();
    if (!trusted[size_t(c)] || !target) {
        m_cameras[size_t(c)]->markFailed(d);
        qWarning().noquote() << QStringLiteral("camera %1 position %2 judged NG without detection: %3")
                                    .arg(c + 1).arg(d + 1).arg(target ? why : QStringLiteral("no result host"));
    } else {
        DetectionRun::detectNow(*m_cameras[size_t(c)], d, *target);
    }
    afterDetection(c, d);
}

void CycleController::sampleCamera(int c, int d)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    CycleCamera &camera = *m_cameras[size_t(c)];
    if (camera.samplePending(d)) {
        if (p.detectEnable[d] != 0)
            camera.saveReTrainImage(d);
        camera.setSamplePending(d, false);
        CameraVerdict v = camera.verdict();
        v.cameraOk = true;
        camera.setVerdict(v);
        bool left = false;
        for (CycleCamera *other : m_cameras) {
            for (int e = 0; e < detectCount(); ++e)
                left = left || (p.detectEnable[e] != 0 && other->samplePending(e));
        }
        if (!left) {
            startDetect();
            if (p.okNgPulse == 0) {
                out(ioout::Clamp, true);
                commit();
            }
            s.runState = RunSampling;
            if (m_host.checkOperatorLevel() <= 0) {
                s.runState = RunDetecting;
            } else {
                s.viewMode = ViewEditing;
                m_host.openEditorAfterSampling();
                m_host.setViewMode(ViewEditing);
                s.regionEditing = true;
            }
        }
    }
    camera.repaint();
}

void CycleController::afterDetection(int c, int d)
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    CycleCamera &camera = *m_cameras[size_t(c)];
    const int h = halfOf(d, p.machineMode);
    if (!camera.verdict().cameraOk && p.okNgPulse == 0) {
        bool alarmTest = true;
        if (h == 0) {
            if (p.productNoEjector == 0 && p.productNgEjectorPulse == 0) {
                out(ioout::Ejector, true);
                if (p.preCutTime == 0 && p.cavityAlarmCutsClamp == 0 && p.separateDetectSignals == 0)
                    out(ioout::Clamp, true);
            }
            alarmTest = p.productNgEjectorPulse == 0;
        } else if (p.preCutTime == 0 || s.reDetectBudget[1] == 0) {
            out(ioout::Clamp, true);
        }
        if (alarmTest && s.reDetectBudget[h] == 0)
            out(ioout::Alarm, true);
    }
    if (p.productNgEjectorPulse != 0 && h == 0) {
        for (int line : camera.failedRegionOutputs(d)) {
            if (line < 0 || line >= kRoiOutputSlots) {
                qWarning() << "region output line" << line << "of camera" << c + 1 << "is not 0 to 9: ignored";
                continue;
            }
            s.roiOutputLatch[line] = true;
        }
    }
    if (s.imageState[c][d] == ImageArmed && s.reDetectBudget[h] == 0)
        camera.pushRawRing(d);
    commit();
    camera.repaint();
}

void CycleController::resetRun()
{
    for (CycleCamera *camera : m_cameras) {
        camera->setVerdict(CameraVerdict());
        camera->resetRegions(detectCount());
    }
    for (int d = 0; d < detectCount(); ++d)
        m_state.remaining[d] = 0;
}

void CycleController::showCameraReport()
{
    for (CycleCamera *camera : m_cameras)
        camera->showReport(m_state.curDetect);
}

void CycleController::reTrain()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (m_host.editorVisible() || m_host.checkOperatorLevel() <= 0)
        return;
    if (m_host.ask(uiText(137)) != 1 || m_host.editorVisible() || s.viewMode == ViewNgAlarm)
        return;
    s.viewMode = ViewNormal;
    for (CycleCamera *camera : m_cameras) {
        CameraVerdict v = camera->verdict();
        v.cameraOk = true;
        camera->setVerdict(v);
        camera->resetRegions(detectCount());
    }
    if (s.runState == RunStopped) {
        startDetect();
        if (p.timedClampCut != 0 && p.clampPulse > 0) {
            out(ioout::Clamp, true);
            commit();
        }
    }
    s.runState = RunSampling;
    m_host.removeTemplates();
    for (CycleCamera *camera : m_cameras) {
        for (int d = 0; d < detectCount(); ++d) {
            if (p.detectEnable[d] != 0)
                camera->setSamplePending(d, true);
            camera->clearIgnoreMask(d);
        }
    }
    m_host.insertRecord(uiText(139));
    m_host.saveCameraSerials();
    m_host.repaintWindow();
}

void CycleController::backTrain()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (p.okNgPulse == 0) {
        if (!clampMustStayHeld())
            out(ioout::Clamp, false);
        if (p.cutEjectorOnClamp != 0 && p.detectEnable[0] != 0 && p.productNoEjector == 0
            && p.productNgEjectorPulse == 0 && p.machineMode == MachineMode::Standard)
            out(ioout::Ejector, true);
    }
    commit();
    s.runState = RunDetecting;
    s.regionEditing = false;
    checkNG(true);
    s.detectPhase = PhaseDone;
    s.backTrainDone = true;
}

void CycleController::timerShow()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    m_timers.show->stop();
    const int dc = detectCount();
    if (s.viewMode != ViewNgAlarm && s.reDetectPending == 0 && s.curDetect == s.shownDetect) {
        s.curDetect = (s.curDetect + 1) % dc;
        if (s.curDetect % 2 == 0 && p.productCheck == 0)
            s.curDetect = (s.curDetect + 1) % dc;
    }
    s.detectPhase = PhaseWaiting;
    if (s.viewMode == ViewResult) {
        s.viewMode = ViewNormal;
        m_host.setViewMode(ViewNormal);
        m_host.repaintWindow();
    }
    if (s.backTrainDone) {
        s.backTrainDone = false;
        for (CycleCamera *camera : m_cameras) {
            for (int d = 0; d < dc; ++d) {
                if (p.detectEnable[d] != 0)
                    camera->retrain(d);
            }
        }
    } else if (s.autoUpdateDone) {
        s.autoUpdateDone = false;
        for (CycleCamera *camera : m_cameras)
            camera->retrain(1);
    }
}
