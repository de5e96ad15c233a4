#pragma once
// What the settings dialog needs of the main window, reached through one
// small interface so that the settings library never includes the main
// window: the camera views (live values, kind, defaults), the shown camera,
// the raw-frame switch, counters, the camera serials, the operation log and
// the databases. The main window implements it; tests give a fake.
// GUI thread only.
#include "foundation/settingscommit.h"

#include <QString>

class SettingsHost : public SettingsCommitHost
{
public:
    // Camera kind 2 (thermal) of camera view i.
    virtual bool isThermalCamera(int camera) const = 0;
    // MoJuWizard::shownCamera: a camera index, or cameraCount() when all
    // cameras are shown.
    virtual int shownCamera() const = 0;
    // shownCamera := camera and the grid shows it alone (ChangeCammer).
    virtual void showCamera(int camera) = 0;
    // The driver's defaults into the working copy's values of the camera
    // (CammerWidget::LoadCameraDefaults).
    virtual void loadCameraDefaults(int camera) = 0;
    // One automatic exposure run of the camera's driver.
    virtual void autoAdjustCamera(int camera) = 0;

    // MoJuWizard::saveRawFrames.
    virtual bool saveRawFrames() const = 0;
    virtual void setSaveRawFrames(bool on) = 0;

    // The counters into the Modbus registers (MoJuWizard::PublishCounters).
    virtual void publishCounters() = 0;
    // Serial save without clearing, in the order order[0 .. cameraCount-1]
    // (entry k: the slot of the camera shown at k); false when any row failed.
    virtual bool saveCameraSerials(const int *order) = 0;
    // Closes every database before the machine goes down (MoJuWizard::FLushAll).
    virtual void flushAll() = 0;
};
