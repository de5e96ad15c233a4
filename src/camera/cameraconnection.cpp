#include "camera/cameraconnection.h"

#include "camera/camerainterface.h"
#include "foundation/sysparam.h"

void applyCameraSettings(CameraInterface &camera, const SysParam &settings, int cameraIndex)
{
    if (cameraIndex < 0 || cameraIndex >= SysParam::kCameras)
        return;
    const int c = cameraIndex;
    camera.setTriggerMode(false);
    camera.setExposure(settings.exposeTime[c]);
    camera.setGain(settings.adjustPlus[c]);
    camera.setContrast(settings.contrast[c]);
    camera.setSharpness(settings.sharp[c]);
    camera.setGamma(settings.gamma[c]);
    camera.setHDR(settings.autoShading != 0);
    camera.setAutoExposure(settings.autoExposure != 0);
    camera.stopGrabbing();
    camera.setFrameRateLevel(settings.grabSpeed);
    camera.startGrabbing();
    camera.setMirror(settings.mirrorH[c] != 0, settings.mirrorV[c] != 0);
}

CameraConnectionWatch::Event CameraConnectionWatch::tick(CameraInterface &camera, bool grabbing,
                                                         const SysParam &settings, int cameraIndex)
{
    int frames = 0;
    const bool any = camera.framesSinceLastCall(frames);
    m_fps = any ? frames : 0;
    if (m_offline) {
        if (!camera.reconnect())
            return Event::None;
        m_offline = false;
        applyCameraSettings(camera, settings, cameraIndex);
        return Event::Reconnected;
    }
    if (any || !grabbing || camera.isOnline())
        return Event::None;
    camera.release();
    m_offline = true;
    ++m_lossCount;
    return Event::Lost;
}
