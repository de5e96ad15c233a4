#include "mainwindow/cameras/cameraframeflow.h"

#include "camera/cameraconnection.h"
#include "camera/camerainterface.h"
#include "camera/thermalreading.h"
#include "foundation/sysparam.h"

#include <QJsonObject>

#include <cmath>

namespace {
bool cameraInRange(int cameraIndex) { return cameraIndex >= 0 && cameraIndex < SysParam::kCameras; }
} // namespace

CameraFrameFlow::CameraFrameFlow(CameraInterface *camera)
    : camera(camera)
    , isOpen(camera != nullptr)
{
}

bool CameraFrameFlow::grab(unsigned char *destination)
{
    return usable() && destination && camera->grabFrame(destination);
}

CameraFrameFlow::TickResult CameraFrameFlow::tick(const SysParam &settings, int cameraIndex)
{
    TickResult result;
    // A camera closed on purpose (exit from the settings) is neither counted
    // nor brought back.
    if (!usable())
        return result;
    int frames = 0;
    const bool any = camera->framesSinceLastCall(frames);
    frameRate = any ? frames : 0;
    if (any || !isGrabbing || !connected) {
        if (connected)
            return result;
    } else {
        // No frames while streaming: only a camera that says it is gone is
        // given up; a silent one that is still online is left alone.
        connected = camera->isOnline();
        if (connected)
            return result;
        camera->release();
        result.lost = true;
        result.lossNumber = lossCount++;
    }
    connected = camera->reconnect();
    if (connected) {
        applySettings(settings, cameraIndex);
        result.reconnected = true;
    }
    return result;
}

void CameraFrameFlow::applySettings(const SysParam &settings, int cameraIndex)
{
    if (!usable() || !cameraInRange(cameraIndex))
        return;
    isGrabbing = false;
    applyCameraSettings(*camera, settings, cameraIndex);
    isGrabbing = true;
}

void CameraFrameFlow::setTriggerMode(bool on)
{
    if (usable())
        camera->setTriggerMode(on);
}

void CameraFrameFlow::close()
{
    if (!usable())
        return;
    camera->close();
    isOpen = false;
}

void CameraFrameFlow::stopGrabbing()
{
    if (!usable())
        return;
    isGrabbing = false;
    camera->stopGrabbing();
}

void CameraFrameFlow::startGrabbing()
{
    if (!usable())
        return;
    isGrabbing = true;
    camera->startGrabbing();
}

void CameraFrameFlow::loadDefaults(SysParam &working, int cameraIndex)
{
    // A closed device has no defaults to give; asking would reopen nothing
    // and write made-up values into the working copy.
    if (usable() && cameraInRange(cameraIndex))
        camera->loadDefaults(working, cameraIndex);
}

void CameraFrameFlow::applyGain(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setGain(settings.adjustPlus[cameraIndex]);
}

void CameraFrameFlow::applyContrast(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setContrast(settings.contrast[cameraIndex]);
}

void CameraFrameFlow::applyExposure(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setExposure(settings.exposeTime[cameraIndex]);
}

void CameraFrameFlow::applyGamma(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setGamma(settings.gamma[cameraIndex]);
}

void CameraFrameFlow::applyMirror(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setMirror(settings.mirrorH[cameraIndex] != 0, settings.mirrorV[cameraIndex] != 0);
}

void CameraFrameFlow::applySharpness(const SysParam &settings, int cameraIndex)
{
    if (usable() && cameraInRange(cameraIndex))
        camera->setSharpness(settings.sharp[cameraIndex]);
}

void CameraFrameFlow::applyHDR(const SysParam &settings)
{
    if (usable())
        camera->setHDR(settings.autoShading != 0);
}

void CameraFrameFlow::whiteBalanceOnce(bool colorCamera)
{
    if (usable() && colorCamera)
        camera->onceWhiteBalance();
}

void CameraFrameFlow::restartGrabbing(const SysParam &settings)
{
    if (!usable())
        return;
    isGrabbing = false;
    camera->stopGrabbing();
    camera->setFrameRateLevel(settings.grabSpeed);
    if (isOpen) {
        isGrabbing = true;
        camera->startGrabbing();
    }
}

std::optional<int> CameraFrameFlow::queryTemperature(int detect, int region)
{
    if (!usable())
        return std::nullopt;
    const QVariant request(QJsonObject{{QStringLiteral("detect"), detect}, {QStringLiteral("funcNO"), region}});
    // Left invalid by a driver that does not measure: no reading, not 0.
    QVariant result;
    camera->getTemperature(request, result, 0);
    bool isNumber = false;
    const double celsius = result.toDouble(&isNumber);
    if (!result.isValid() || !isNumber || !plausibleTemperature(celsius))
        return std::nullopt;
    return int(std::lround(celsius));
}

void CameraFrameFlow::setMeasureConfig(const QVariant &config)
{
    if (usable())
        camera->setMeasureConfig(config, 0);
}
