// Starting and stopping detection, the operator's start/stop and manual
// trigger, and the cycle time-out.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/boardoutputs.h"
#include "machine/modbusregisters.h"

#include <QDebug>

void CycleController::startDetect()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    m_outputs.loadIdleOutputs();
    if (p.cutEjectorOnClamp != 0 || (p.separateDetectSignals == 1 && p.timedEjectorCut != 0 && p.ejectorPulse > 0))
        out(ioout::Ejector, true);
    // Rest levels allow closing and ejection; a fault keeps them held.
    if (outputsUntrusted())
        holdOutputs();
    commit();
    s.viewMode = ViewNormal;
    s.reDetectPending = 0;
    m_reDetectPosition = -1;
    s.reDetectBudget[0] = s.reDetectBudget[1] = 0;
    resetRun();
    s.runState = RunDetecting;
}

void CycleController::stopDetect()
{
    m_outputs.loadIdleOutputs();
    if (currentSettings().noClampWhenStopped == 1)
        out(ioout::Clamp, true);
    // Stopped, the rest levels may allow closing and ejection; a fault
    // (no camera, a camera that did not open, the board silent) still holds.
    if (outputsUntrusted())
        holdOutputs();
    commit();
    setStopDetect();
}

void CycleController::setStopDetect()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    const bool firstHalf = p.machineMode == MachineMode::Standard ? s.curDetect == 0 : (s.curDetect % 2) == 0;
    s.armedMask[firstHalf ? 0 : 1] = 0;
    for (int k = 0; k < detectCount(); ++k) {
        if (m_timers.countdown[k]->isActive()) {
            m_timers.countdown[k]->stop();
            s.remaining[k] = 0;
        }
    }
    // A re-run still due would judge and release on a stopped machine.
    s.reDetectPending = 0;
    m_reDetectPosition = -1;
    s.runState = RunStopped;
}

void CycleController::startStop()
{
    CycleState &s = m_state;
    const SysParam &p = currentSettings();
    if (m_host.editorVisible())
        return;
    QString text;
    if (s.runState == RunStopped) {
        m_host.setRegister(modbusreg::Running, 1);
        startDetect();
        if (p.timedClampCut != 0 && p.clampPulse > 0) {
            out(ioout::Clamp, true);
            commit();
        }
        text = QStringLiteral("手动设置开始检测");
    } else {
        bool allowed = false;
        if (p.stopDetectPassword == 0 || p.passwordEnabled != 0)
            allowed = m_host.checkOperatorLevel() > 0;
        else
            allowed = m_host.askPassword();
        if (!allowed)
            return;
        if (m_host.ask(QStringLiteral("确定要停止检测吗？")) != 1 || m_host.editorVisible())
            return;
        // The cycle went on while the question was open; an NG alarm raised
        // meanwhile has stopped detection already and must stay as it is.
        if (s.viewMode == ViewNgAlarm) {
            qInfo() << "stop detection: an NG alarm was raised during the question; it stands";
            return;
        }
        m_host.setRegister(modbusreg::Running, 0);
        stopDetect();
        text = QStringLiteral("手动设置停止检测");
    }
    m_host.insertRecord(text);
    m_host.repaintWindow();
}

void CycleController::manualTrigger(int position)
{
    CycleState &s = m_state;
    if (m_host.editorVisible() || position < 0 || position >= kCyclePositions)
        return;
    if (position == 0 && currentSettings().productCheck == 0) {
        m_host.showWarning(QStringLiteral("警告：成品检测没有启用！"));
        return;
    }
    s.manualDetect = position;
    for (CycleCamera *camera : m_cameras) {
        for (int d = 0; d < detectCount(); ++d)
            camera->setDetectDone(d, false);
        if (camera->simulated())
            camera->manualTrigger();
    }
}

void CycleController::inCheck()
{
    out(ioout::Clamp, true);
    commit();
    m_timers.inCheck->stop();
    m_host.insertRecord(uiText(335));
    m_state.timeoutShown = true;
    updateNotice();
}
