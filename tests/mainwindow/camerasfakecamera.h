#pragma once
// A camera driver that records every call in order and answers as the test
// sets it up: frame size and colour, kind, frames to count, online state,
// reconnect result, temperature reply. For the camera-view tests.
#include "camera/camerainterface.h"
#include "foundation/sysparam.h"

#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <vector>

class RecordingCamera : public CameraInterface
{
public:
    RecordingCamera(int width, int height, bool color, int kind = CAMERA_VISIBLE, QString serial = "SER-0001")
        : width(width)
        , height(height)
        , color(color)
        , kind(kind)
        , serial(std::move(serial))
    {
    }

    // What the next calls answer.
    int width;
    int height;
    bool color;
    int kind;
    QString serial;
    int framesToCount = 10;
    bool online = true;
    bool reconnectSucceeds = false;
    QVariant temperatureReply; // invalid: leaves the result untouched
    std::vector<uint8_t> nextFrame; // handed out once by grabFrame
    QVariant lastMeasureConfig;
    QVariant lastTemperatureRequest;
    int loadedDefaultExposure = 77;

    QStringList calls;

    bool open() override { return log("open"), true; }
    void close() override { log("close"); }
    bool startGrabbing() override { return log("startGrabbing"), true; }
    void stopGrabbing() override { log("stopGrabbing"); }
    void release() override { log("release"); }
    bool reconnect() override
    {
        log("reconnect");
        online = reconnectSucceeds;
        return reconnectSucceeds;
    }
    QJsonObject autoAdjust(bool on) override { return log(QString("autoAdjust(%1)").arg(on)), QJsonObject(); }
    void setExposure(int v) override { log(QString("setExposure(%1)").arg(v)); }
    void setGain(int v) override { log(QString("setGain(%1)").arg(v)); }
    void setSharpness(int v) override { log(QString("setSharpness(%1)").arg(v)); }
    void setContrast(int v) override { log(QString("setContrast(%1)").arg(v)); }
    void setGamma(int v) override { log(QString("setGamma(%1)").arg(v)); }
    void setHDR(bool on) override { log(QString("setHDR(%1)").arg(on)); }
    void onceWhiteBalance() override { log("onceWhiteBalance"); }
    void setAutoExposure(bool on) override { log(QString("setAutoExposure(%1)").arg(on)); }
    void setColorMode(bool c) override { log(QString("setColorMode(%1)").arg(c)); }
    void setPlayWindow(QWidget *) override { log("setPlayWindow"); }
    void setMirror(bool h, bool v) override { log(QString("setMirror(%1,%2)").arg(h).arg(v)); }
    void setFrameRateLevel(int level) override { log(QString("setFrameRateLevel(%1)").arg(level)); }
    void setMeasureConfig(const QVariant &config, int mode) override
    {
        log(QString("setMeasureConfig(%1)").arg(mode));
        lastMeasureConfig = config;
    }
    void getTemperature(const QVariant &request, QVariant &result, int mode) override
    {
        log(QString("getTemperature(%1)").arg(mode));
        lastTemperatureRequest = request;
        if (temperatureReply.isValid())
            result = temperatureReply;
    }
    bool framesSinceLastCall(int &n) override
    {
        log("framesSinceLastCall");
        n = framesToCount;
        return n > 0;
    }
    void setTriggerMode(bool on) override { log(QString("setTriggerMode(%1)").arg(on)); }
    void manualTrigger() override { log("manualTrigger"); }
    bool isColorMode() const override { return color; }
    void size(int &w, int &h) const override
    {
        w = width;
        h = height;
    }
    QString iid() const override { return QStringLiteral("recording_IID"); }
    QString name() const override { return serial; }
    bool grabFrame(unsigned char *destination) override
    {
        log("grabFrame");
        if (nextFrame.empty())
            return false;
        std::memcpy(destination, nextFrame.data(), nextFrame.size());
        nextFrame.clear();
        return true;
    }
    void loadDefaults(SysParam &params, int camera) override
    {
        log(QString("loadDefaults(%1)").arg(camera));
        params.exposeTime[camera] = loadedDefaultExposure;
    }
    QList<CameraInfo> enumerate() override { return {}; }
    std::unique_ptr<CameraInterface> create(const CameraInfo &) override { return nullptr; }
    int cameraKind() const override { return kind; }
    bool isOnline() const override
    {
        const_cast<RecordingCamera *>(this)->log("isOnline");
        return online;
    }

    // Calls since the last take, and forget them.
    QStringList take()
    {
        QStringList out = calls;
        calls.clear();
        return out;
    }

private:
    void log(const QString &call) { calls << call; }
};

// Distinct values for every camera setting of camera c, so a call log shows
// where each value came from.
inline void fillCameraSettings(SysParam &p, int c, int base)
{
    p.exposeTime[c] = base + 1;
    p.adjustPlus[c] = base + 2;
    p.contrast[c] = base + 3;
    p.sharp[c] = base + 4;
    p.gamma[c] = base + 5;
    p.autoShading = 1;
    p.autoExposure = 0;
    p.grabSpeed = 3;
    p.mirrorH[c] = 1;
    p.mirrorV[c] = 0;
}

// The settings push of camera c as the driver sees it.
inline QStringList expectedSettingsPush(const SysParam &p, int c)
{
    return {"setTriggerMode(0)",
            QString("setExposure(%1)").arg(p.exposeTime[c]),
            QString("setGain(%1)").arg(p.adjustPlus[c]),
            QString("setContrast(%1)").arg(p.contrast[c]),
            QString("setSharpness(%1)").arg(p.sharp[c]),
            QString("setGamma(%1)").arg(p.gamma[c]),
            QString("setHDR(%1)").arg(p.autoShading != 0),
            QString("setAutoExposure(%1)").arg(p.autoExposure != 0),
            "stopGrabbing",
            QString("setFrameRateLevel(%1)").arg(p.grabSpeed),
            "startGrabbing",
            QString("setMirror(%1,%2)").arg(p.mirrorH[c] != 0).arg(p.mirrorV[c] != 0)};
}
