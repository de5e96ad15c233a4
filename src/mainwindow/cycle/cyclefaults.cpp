// The faults that hold the outputs whatever a verdict says (a camera lost,
// missing or back without a new picture judged, the IO board silent, the
// simulated camera standing in) and the one standing notice that says why.
#include "mainwindow/cycle/cyclecontroller.h"

#include "foundation/sysparam.h"
#include "machine/boardoutputs.h"

#include <QDebug>

bool CycleController::simulatedCameras() const
{
    for (const CycleCamera *camera : m_cameras) {
        if (camera->simulated())
            return true;
    }
    return false;
}

bool CycleController::outputsUntrusted() const
{
    // The simulated camera's pictures are stored files: a mould nobody
    // looks at is never released, whatever they show.
    return !m_state.camerasOkShown || m_linkDown || m_missingCameras > 0 || m_cameraBack || simulatedCameras();
}

bool CycleController::camerasAbsent() const
{
    return m_missingCameras > 0 || simulatedCameras();
}

void CycleController::setMissingCameras(int count)
{
    m_missingCameras = qMax(0, count);
    if (m_missingCameras > 0)
        qCritical() << m_missingCameras << "camera(s) found but not opened: mould closing held for this run";
}

void CycleController::holdOutputs()
{
    const SysParam &p = currentSettings();
    out(ioout::Clamp, true);
    // Only a camera that is not there for the whole run holds the ejector:
    // after a passing fault nothing in a cycle without the product check
    // would allow it again. In the pulse modes output 1 is a pulse line,
    // at rest when idle.
    if (camerasAbsent() && p.okNgPulse == 0 && p.productNgEjectorPulse == 0)
        out(ioout::Ejector, true);
}

void CycleController::camerasBack()
{
    m_cameraBack = true;
    for (size_t c = 0; c < m_lostCameras.size(); ++c) {
        if (!m_lostCameras[c])
            continue;
        m_lostCameras[c] = false;
        const QString line = cameraBackLogText(int(c) + 1);
        qInfo().noquote() << line;
        m_host.insertRecord(line);
    }
}

void CycleController::freshRun()
{
    if (!m_cameraBack)
        return;
    m_cameraBack = false;
    qInfo() << "cameras back: the outputs follow the verdicts again";
}

void CycleController::updateNotice()
{
    CycleState &s = m_state;
    CycleNotice due = CycleNotice::None;
    if (!s.camerasOkShown || m_missingCameras > 0)
        due = CycleNotice::CameraLost;
    else if (m_linkDown)
        due = CycleNotice::IoBoardSilent;
    else if (m_cameraBack)
        due = CycleNotice::CameraBack;
    else if (s.timeoutShown)
        due = CycleNotice::CycleTimeout;
    else if (simulatedCameras())
        due = CycleNotice::NoCamera;
    s.outputsHeld = outputsUntrusted();
    if (due != m_notice && due != CycleNotice::None)
        qWarning().noquote() << "standing notice:" << cycleNoticeText(due, 1).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (due != CycleNotice::None)
        m_host.showNotice(cycleNoticeText(due));
    else if (m_notice != CycleNotice::None)
        m_host.hideNotice();
    m_notice = due;
}

bool CycleController::clampMustStayHeld() const
{
    return outputsUntrusted() || m_state.viewMode == ViewNgAlarm || m_state.timeoutShown;
}

bool CycleController::watchIoLink()
{
    const bool up = m_outputs.linkUp();
    if (up) {
        if (m_linkDown)
            qInfo() << "IO board answers again";
        m_linkDown = false;
        return true;
    }
    if (!m_linkDown)
        qCritical() << "IO board does not answer: mould closing held";
    m_linkDown = true;
    // Whatever reaches the board first when it answers again must hold.
    holdOutputs();
    commit();
    return false;
}
