#include "mainwindow/settingshostadapter.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "mainwindow/cameras/cameraserials.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "settings/maintenanceflows.h"

#include <QDebug>

namespace {
CammerWidget *viewOf(const MoJuWizard &window, int camera)
{
    if (camera < 0 || camera >= gCameraCount || camera >= kMaxCameras)
        return nullptr;
    return window.cameraViews[camera];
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
    m_window.firstSideActive = active;
}

bool MainWindowSettingsHost::isThermalCamera(int camera) const
{
    const CammerWidget *view = viewOf(m_window, camera);
    return view && view->isThermal;
}

int MainWindowSettingsHost::shownCamera() const
{
    return m_window.shownCamera;
}

void MainWindowSettingsHost::showCamera(int camera)
{
    m_window.shownCamera = camera;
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
    return m_window.saveRawFrames;
}

void MainWindowSettingsHost::setSaveRawFrames(bool on)
{
    m_window.saveRawFrames = on;
}

void MainWindowSettingsHost::publishCounters()
{
    m_window.PublishCounters();
}

bool MainWindowSettingsHost::saveCameraSerials(const int *order)
{
    QList<QByteArray> serials;
    for (int k = 0; k < gCameraCount && k < kMaxCameras; ++k) {
        const CammerWidget *view = m_window.cameraViews[k];
        serials << (view ? view->serialBytes() : QByteArray());
    }
    return ::saveCameraSerials(false, serials, order, [this](const QString &text) { m_window.InsertRecord(text); });
}

void MainWindowSettingsHost::flushAll()
{
    m_window.FLushAll();
}

void installMaintenanceFlows(MoJuWizard &window)
{
    // The main window lives until the process ends, and so do these.
    static std::unique_ptr<MaintenanceFlows> flows;
    if (flows)
        return;
    MaintenanceHost host;
    host.cameraCount = [] { return gCameraCount; };
    host.detectCount = [] { return gDetectCount; };
    host.currentSettings = [] { return gSysParam; };
    host.insertRecord = [&window](const QString &text) { window.InsertRecord(text); };
    host.flushAll = [&window] { window.FLushAll(); };
    host.closeCameras = [&window] { window.CloseCameras(); };
    flows = std::make_unique<MaintenanceFlows>(std::move(host));
    setAdvancedActions(flows.get());
}
