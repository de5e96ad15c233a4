#pragma once
// The main window as the settings dialog's host: the camera views, the
// shown camera, counters, serials and the operation log, reached by the
// settings library through SettingsHost. GUI thread only.
#include "settings/settingshost.h"

class MoJuWizard;

class MainWindowSettingsHost : public SettingsHost
{
public:
    explicit MainWindowSettingsHost(MoJuWizard &window) : m_window(window) {}

    int cameraCount() const override;
    void insertRecord(const QString &text) override;
    void applyCameraSetting(int camera, CameraSetting setting, bool working) override;
    void setTriggerMode(int camera, bool on) override;
    void restartCameras() override;
    bool copyParaAndSave(int camera) override;
    void setupLocator(int camera, int position) override;
    void setupAligner(int camera, int position) override;
    void trainPosition(int camera, int position) override;
    void repaintCamera(int camera) override;
    void setFirstSideActive(int active) override;

    bool isThermalCamera(int camera) const override;
    int shownCamera() const override;
    void showCamera(int camera) override;
    void loadCameraDefaults(int camera) override;
    void autoAdjustCamera(int camera) override;
    bool saveRawFrames() const override;
    void setSaveRawFrames(bool on) override;
    void publishCounters() override;
    bool saveCameraSerials(const int *order) override;
    void flushAll() override;

private:
    MoJuWizard &m_window;
};
