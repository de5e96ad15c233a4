#include "mainwindow/hosts/mainwindowsettingshost.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "mainwindow/cameras/cameraserials.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"

#include <QDebug>

namespace {
CammerWidget *viewOf(const MoJuWizard &window, int camera)
{
    if (camera < 0 || camera >= gCameraCount || camera >= kMaxCameras)
        return nullptr;
    return window.cameraView(camera);
}
} // namespace

int MainWindowSettingsHost::cameraCount() const
{
    return gCameraCount;
}

void MainWindowSettingsHost::insertRecord(const QString &text)
{
    m_window.InsertRecord(text);
}

void MainWindowSettingsHost::applyCameraSetting(int camera, CameraSetting setting, bool working)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (!view)
        return;
    switch (setting) {
    case CameraSetting::Exposure:
        view->ApplyExposure(working);
        break;
    case CameraSetting::Gain:
        view->ApplyGain(working);
        break;
    case CameraSetting::Sharpness:
        view->ApplySharpness(working);
        break;
    case CameraSetting::Contrast:
        view->ApplyContrast(working);
        break;
    case CameraSetting::Gamma:
        view->ApplyGamma(working);
        break;
    case CameraSetting::Mirror:
        view->ApplyMirror(working);
        break;
    case CameraSetting::Hdr:
        view->ApplyHDR(working);
        break;
    }
}

void MainWindowSettingsHost::setTriggerMode(int camera, bool on)
{
    if (CammerWidget *view = viewOf(m_window, camera))
        view->SetTriggerMode(on);
}

void MainWindowSettingsHost::restartCameras()
{
    m_window.RestartCameras();
}

bool MainWindowSettingsHost::copyParaAndSave(int camera)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (!view || !view->pDetectParam)
        return false;
    view->CopyPara();
    return view->pDetectParam->save();
}

void MainWindowSettingsHost::setupLocator(int camera, int position)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (view && view->pDetectAlgorithm)
        view->pDetectAlgorithm->setupLocator(position);
}

void MainWindowSettingsHost::setupAligner(int camera, int position)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (view && view->pDetectAlgorithm)
        view->pDetectAlgorithm->setupAligner(position);
}

void MainWindowSettingsHost::trainPosition(int camera, int position)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (view && view->pDetectAlgorithm)
        view->pDetectAlgorithm->trainPosition(position);
}

void MainWindowSettingsHost::repaintCamera(int camera)
{
    if (CammerWidget *view = viewOf(m_window, camera))
        view->repaintView();
}

void MainWindowSettingsHost::setFirstSideActive(int active)
{
    m_window.cycleState().side = active;
}

bool MainWindowSettingsHost::isThermalCamera(int camera) const
{
    const CammerWidget *view = viewOf(m_window, camera);
    return view && view->isThermal;
}

int MainWindowSettingsHost::shownCamera() const
{
    return m_window.cycleState().shownCamera;
}

void MainWindowSettingsHost::showCamera(int camera)
{
    m_window.cycleState().shownCamera = camera;
    m_window.ChangeCammer();
}

void MainWindowSettingsHost::loadCameraDefaults(int camera)
{
    if (CammerWidget *view = viewOf(m_window, camera))
        view->LoadCameraDefaults();
}

void MainWindowSettingsHost::autoAdjustCamera(int camera)
{
    CammerWidget *view = viewOf(m_window, camera);
    if (view && view->isOpen && view->driver)
        view->driver->autoAdjust(true);
}

bool MainWindowSettingsHost::saveRawFrames() const
{
    return m_window.cycleState().saveRawFrames;
}

void MainWindowSettingsHost::setSaveRawFrames(bool on)
{
    m_window.cycleState().saveRawFrames = on;
}

void MainWindowSettingsHost::publishCounters()
{
    m_window.PublishCounters();
}

bool MainWindowSettingsHost::saveCameraSerials(const int *order)
{
    QList<QByteArray> serials;
    for (int k = 0; k < gCameraCount && k < kMaxCameras; ++k) {
        const CammerWidget *view = m_window.cameraView(k);
        serials << (view ? view->serialBytes() : QByteArray());
    }
    return ::saveCameraSerials(false, serials, order, [this](const QString &text) { m_window.InsertRecord(text); });
}

void MainWindowSettingsHost::flushAll()
{
    m_window.FLushAll();
}
