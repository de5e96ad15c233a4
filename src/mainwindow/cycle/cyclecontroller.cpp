// The tick of the machine cycle, its input filter and the helpers the other
// parts of the controller share.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "machine/boardoutputs.h"
#include "mainwindow/cycle/detectionrun.h"

#include <QDebug>

namespace {
constexpr int kWhiteBalanceTick = 50;
} // namespace

CycleController::CycleController(CycleState &state, CycleOutputs &outputs, const CycleTimers &timers,
                                 CycleClock &clock, std::vector<CycleCamera *> cameras, CycleHost &host)
    : m_state(state)
    , m_outputs(outputs)
    , m_timers(timers)
    , m_clock(clock)
    , m_cameras(std::move(cameras))
    , m_host(host)
    , m_detectionRun(std::make_unique<DetectionRun>(true))
    , m_lastFrameAt(m_cameras.size(), -1)
    , m_lostCameras(m_cameras.size(), false)
{
}

CycleController::~CycleController() = default;

void CycleController::setParallel(bool parallel) { m_detectionRun->setParallel(parallel); }
bool CycleController::parallel() const { return m_detectionRun->parallel(); }

void CycleController::out(int output, bool level) { m_outputs.setOutput(output, level); }
void CycleController::commit() { m_outputs.commitOutputs(); }

int CycleController::detectCount() const
{
    return qBound(1, gDetectCount, kCyclePositions);
}

int CycleController::halfOf(int position, int machineMode)
{
    return isTwoSided(machineMode) ? (position & 1) : position;
}

// ---- the tick

void CycleController::tick()
{
    if (m_depth > 0) {
        m_tickDeferred = true;
        return;
    }
    ReentryGuard guard(*this);
    ++m_ticks;
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const int dc = detectCount();

    if (++s.runTickCount == kWhiteBalanceTick) {
        for (CycleCamera *camera : m_cameras)
            camera->whiteBalanceOnce();
    }
    bool busy = false;
    for (int k = 0; k < dc; ++k)
        busy = busy || m_timers.countdown[k]->isActive();
    if (busy)
        s.forcedInput = -1;

    // Every input is asked on every tick, so an edge seen while busy is used up.
    for (int i = 0; i < kCyclePositions; ++i) {
        if (!m_outputs.inputEdge(i) || busy)
            continue;
        m_timers.checkInput[i]->stop();
        if (p.inputFilter <= 0)
            s.inputLatch[i] = true;
        else
            m_timers.checkInput[i]->start(p.inputFilter * 100);
    }

    for (size_t c = 0; c < m_cameras.size(); ++c) {
        if (m_cameras[c]->grabFrame())
            m_lastFrameAt[c] = m_clock.monotonicMs();
    }
    watchIoLink();

    // A camera that did not open at start-up stays lost for the whole run.
    bool allConnected = m_missingCameras == 0;
    for (size_t c = 0; c < m_cameras.size(); ++c) {
        if (!m_cameras[c]->connected()) {
            allConnected = false;
            m_lostCameras[c] = true;
        }
    }
    if (!allConnected) {
        s.runTickCount = 0;
        holdOutputs();
        commit();
        m_timers.inCheck->stop();
        m_timers.run->start(kCameraLostTickMs);
        if (s.camerasOkShown)
            qWarning() << "camera lost: mould closing held until every camera is back";
        s.camerasOkShown = false;
        updateNotice();
        m_outputs.heartbeat();
        return;
    }
    if (!s.camerasOkShown) {
        s.camerasOkShown = true;
        camerasBack();
    }

    if (s.viewMode == ViewNgAlarm) {
        tickAlarmRecheck();
        m_timers.inCheck->stop();
        endTick(kTickMs);
        return;
    }
    if (s.reDetectPending) {
        tickReDetect();
        m_timers.inCheck->stop();
        endTick(kTickMs);
        return;
    }
    tickDoorDetect();
    if (s.runState == RunStopped) {
        tickStopped();
        endTick(kTickMs);
        return;
    }
    if (tickManualTrigger()) {
        endTick(kTickMs);
        return;
    }
    tickProductSignal();
    tickPositions(busy);
    endTick(kTickMs);
}

void CycleController::endTick(int rearmMs)
{
    updateNotice();
    commit();
    m_timers.run->start(rearmMs);
    m_outputs.heartbeat();
}

void CycleController::checkInputExpired(int i)
{
    if (i < 0 || i >= kCyclePositions)
        return;
    m_timers.checkInput[i]->stop();
    m_state.inputLatch[i] = m_outputs.inputActive(i);
}

void CycleController::tickAlarmRecheck()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const bool semiAutoRecheck = s.curDetect >= 1 && p.semiAuto != 0 && (s.inputLatch[2] || s.forcedInput == 2);
    if (!(s.inputLatch[1] || s.forcedInput == 1 || semiAutoRecheck))
        return;
    s.inputLatch[0] = s.inputLatch[1] = false;
    s.forcedInput = -1;
    for (CycleCamera *camera : m_cameras) {
        for (int d = 0; d < detectCount(); ++d)
            camera->setDetectDone(d, false);
    }
    if (p.machineMode == MachineMode::Turntable) {
        const bool in0 = m_outputs.inputActive(0);
        const bool in3 = m_outputs.inputActive(3);
        if (in0 && !in3)
            s.side = 1;
        else if (!in0 && in3)
            s.side = 0;
    }
    reCheck();
}

void CycleController::reCheck()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const int d = qBound(0, s.curDetect, kCyclePositions - 1);
    m_host.saveEditedRegions();
    resetRun();
    const int h = halfOf(d, p.machineMode);
    s.armedMask[h] = 0;
    if (h == 1) {
        if (p.cavityAlarmCutsClamp == 0)
            out(ioout::Clamp, true);
    } else if (p.productNoEjector == 0 && p.productNgEjectorPulse == 0 && p.productAlarmCutsEjector == 0) {
        out(ioout::Ejector, true);
    }
    commit();
    std::vector<int> again;
    for (int c = 0; c < cameraCount(); ++c) {
        if (!m_cameras[size_t(c)]->detectDone(d) && p.detectEnable[d] != 0) {
            s.armedMask[h] |= 1 << c;
            if (s.imageState[c][d] == ImageNgHeld)
                s.imageState[c][d] = ImageNgRechecked;
            again.push_back(c);
        }
    }
    for (int c : again)
        runAlgorithm(c, d);
    checkNG(true);
    m_host.afterReCheck();
}

void CycleController::tickReDetect()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    // A countdown step of another position may have moved curDetect since.
    if (m_reDetectPosition >= 0)
        s.curDetect = m_reDetectPosition;
    const int d = qBound(0, s.curDetect, kCyclePositions - 1);
    const int h = halfOf(d, p.machineMode);
    if (s.reDetectBudget[h] <= 0)
        return;
    --s.reDetectBudget[h];
    s.armedMask[h] = 0;
    if (h == 1 && (p.preCutTime == 0 || s.reDetectBudget[1] == 0)) {
        out(ioout::Clamp, true);
        commit();
    }
    if (p.detectEnable[d] != 0) {
        for (int c = 0; c < cameraCount(); ++c)
            s.armedMask[h] |= 1 << c;
        runAllCameras(d);
    }
    checkNG(false);
}

void CycleController::tickDoorDetect()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (p.doorTriggersDetect == 0 || s.runState == RunStopped || !(s.inputLatch[1] || s.forcedInput == 1))
        return;
    s.forcedInput = -1;
    const bool twoSides = isTwoSided(p.machineMode);
    for (int c = 0; c < cameraCount(); ++c) {
        m_cameras[size_t(c)]->setDetectDone(1, false);
        s.imageState[c][1] = ImageArmed;
        if (twoSides) {
            m_cameras[size_t(c)]->setDetectDone(3, false);
            s.imageState[c][3] = ImageArmed;
        }
    }
    s.doorTriggered = 1;
    timerUpStep(1);
    s.doorTriggered = 0;
}

void CycleController::tickStopped()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (p.machineMode == MachineMode::TwoColour) {
        if (s.inputLatch[2] && p.sideMode != 1)
            s.side = 1;
        if (s.inputLatch[3] && p.sideMode != 0)
            s.side = 0;
    }
    m_timers.inCheck->stop();
}

bool CycleController::tickManualTrigger()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (s.manualDetect == gDetectCount)
        return false;
    const int k = s.manualDetect;
    s.manualDetect = gDetectCount;
    if (k < 0 || k >= kCyclePositions)
        return false;
    const bool twoSides = isTwoSided(p.machineMode);
    const bool enabled = p.detectEnable[k] != 0 || (twoSides && k + 2 < kCyclePositions && p.detectEnable[k + 2] != 0);
    if (!enabled)
        return false;
    m_host.checkProductionDay();
    m_host.setRecordCycleStart(m_clock.now());
    const int now = int(m_clock.epochMs() / 100);
    s.cycleTime = now - s.lastCycleStart;
    s.lastCycleStart = now;
    m_cycleStartAt = m_clock.monotonicMs();
    s.manualRun = true;
    if (k == 0)
        std::fill(std::begin(s.roiOutputLatch), std::end(s.roiOutputLatch), false);
    s.reDetectBudget[0] = s.reDetectBudget[1] = 0;
    for (int c = 0; c < cameraCount(); ++c)
        s.imageState[c][k] = ImageArmed;
    timerUpStep(k);
    if (s.viewMode != ViewNgAlarm)
        return false;
    if (p.okNgPulse == 0) {
        out(ioout::Clamp, true);
        if (k == 0 && p.productNoEjector == 0 && p.productNgEjectorPulse == 0)
            out(ioout::Ejector, true);
    }
    commit();
    return true;
}

void CycleController::tickProductSignal()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    auto signal = [&](int j) {
        if (p.productSignalPulse[j] == 0) {
            out(ioout::ProductSignal, true);
            commit();
        } else {
            m_timers.productSignal[j]->start(p.productSignalPulse[j] * 100);
        }
    };
    if (s.inputLatch[3] && p.productCheck != 0)
        signal(0);
    if (s.inputLatch[4])
        signal(1);
}
