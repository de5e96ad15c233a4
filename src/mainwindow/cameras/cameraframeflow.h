#pragma once
// What a camera view does with its driver: pulling the newest frame, the
// once-a-second frame count with loss and reconnection, the settings push
// and the thin forwarders. No widget: the view calls it and shows the
// outcome. Every driver call is made only while the camera is open (isOpen);
// after close() every operation does nothing. GUI thread only.
#include <QVariant>
#include <optional>

class CameraInterface;
class SysParam;

class CameraFrameFlow
{
public:
    // camera is borrowed (the view owns it) and may be null (nothing to drive).
    explicit CameraFrameFlow(CameraInterface *camera);

    // The newest frame into destination (one frame's bytes); true when the
    // driver had one not taken yet.
    bool grab(unsigned char *destination);

    // What one tick of the frame count found.
    struct TickResult
    {
        // The camera went from online to offline in this tick; lossNumber is
        // the running number of this loss (1 for the first of the run).
        bool lost = false;
        int lossNumber = 0;
        // A reconnection succeeded and the settings were applied again.
        bool reconnected = false;
    };
    // Once a second: frameRate := frames since the last tick. A camera that
    // delivers no frames while streaming is asked whether it is online; gone,
    // it is released and reconnected at once and then every tick until that
    // succeeds, after which the settings of `settings` are applied again.
    TickResult tick(const SysParam &settings, int cameraIndex);

    // Trigger off; exposure, gain, contrast, sharpness, gamma; HDR, auto
    // exposure; stop, frame-rate level, start; mirror.
    void applySettings(const SysParam &settings, int cameraIndex);

    // Forwarders (values of camera cameraIndex of the record given).
    void setTriggerMode(bool on);
    void close();
    void stopGrabbing();
    void loadDefaults(SysParam &working, int cameraIndex);
    void applyGain(const SysParam &settings, int cameraIndex);
    void applyContrast(const SysParam &settings, int cameraIndex);
    void applyExposure(const SysParam &settings, int cameraIndex);
    void applyGamma(const SysParam &settings, int cameraIndex);
    void applyMirror(const SysParam &settings, int cameraIndex);
    void applySharpness(const SysParam &settings, int cameraIndex);
    void applyHDR(const SysParam &settings);
    void whiteBalanceOnce(bool colorCamera);
    void restartGrabbing(const SysParam &settings);
    void startGrabbing();

    // Temperature of region `region` of position `detect` from a thermal
    // driver (request {"detect": d, "funcNO": i}, mode 0); nothing when the
    // camera is closed or the driver gives no number.
    std::optional<int> queryTemperature(int detect, int region);
    // Hands a measurement set-up to the driver (mode 0).
    void setMeasureConfig(const QVariant &config);

    CameraInterface *camera;
    bool isOpen;
    bool isGrabbing = false;
    bool connected = true;
    // Running number of the next loss.
    int lossCount = 1;
    // Frames the driver received during the last second.
    int frameRate = 0;

private:
    bool usable() const { return isOpen && camera; }
};
