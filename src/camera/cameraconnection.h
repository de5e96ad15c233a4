#pragma once
// What a camera view does with its driver besides polling frames: the
// settings push after open and reconnect, and the once-a-second connection
// watch. The camera view of the main window calls these; logging the loss
// and repainting stay with the view.
class CameraInterface;
class SysParam;

// The settings push, in the order the drivers expect: trigger off,
// exposure, gain, contrast, sharpness, gamma, HDR, auto exposure, stop,
// frame-rate level, start, mirror. Values of camera `cameraIndex` (0..7).
// Only for an open camera.
void applyCameraSettings(CameraInterface &camera, const SysParam &settings, int cameraIndex);

class CameraConnectionWatch
{
public:
    enum class Event { None, Lost, Reconnected };

    // One tick (every second): counts frames; a grabbing camera that
    // delivered none while online is asked isOnline, and when it is gone it
    // is released (Lost). While offline every tick tries reconnect, and a
    // success is followed by the settings push (Reconnected).
    Event tick(CameraInterface &camera, bool grabbing, const SysParam &settings, int cameraIndex);

    bool offline() const { return m_offline; }
    int lossCount() const { return m_lossCount; }
    // Frames counted by the last tick.
    int framesPerSecond() const { return m_fps; }

private:
    bool m_offline = false;
    int m_lossCount = 0;
    int m_fps = 0;
};
