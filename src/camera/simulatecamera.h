#pragma once
// The camera without hardware, make key "simulatecamera_IID", used when no
// real camera opens. Its frame is a 1920 x 1080 picture file loaded on each
// manual trigger, alternating "cammer<N>/template0.bmp" and template1.bmp
// (N = device index x 10 + 15). No SDK, no callback thread, no lock.
#include "camera/camerainterface.h"

#include <vector>

class SimulateCamera : public CameraInterface
{
    Q_OBJECT
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

    SimulateCamera(); // prototype
    explicit SimulateCamera(const CameraInfo &info);

    bool open() override;
    void close() override {}
    bool startGrabbing() override { return true; }
    void stopGrabbing() override {}
    void release() override {}
    bool reconnect() override { return false; }
    QJsonObject autoAdjust(bool) override { return QJsonObject(); }
    void setExposure(int) override {}
    void setGain(int) override {}
    void setSharpness(int) override {}
    void setContrast(int) override {}
    void setGamma(int) override {}
    void setHDR(bool) override {}
    void onceWhiteBalance() override {}
    void setAutoExposure(bool) override {}
    void setColorMode(bool color) override { colorMode = color; }
    void setPlayWindow(QWidget *) override {}
    void setMirror(bool, bool) override {}
    void setFrameRateLevel(int) override {}
    void setMeasureConfig(const QVariant &, int) override {}
    void getTemperature(const QVariant &, QVariant &, int) override {}
    bool framesSinceLastCall(int &) override { return true; }
    void setTriggerMode(bool) override {}
    void manualTrigger() override;
    bool isColorMode() const override { return colorMode; }
    void size(int &width, int &height) const override;
    QString iid() const override { return CameraIid::kSimulate; }
    QString name() const override { return deviceName; }
    bool grabFrame(unsigned char *destination) override;
    void loadDefaults(SysParam &, int) override {}
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;
    int cameraKind() const override { return CAMERA_SIMULATED; }
    bool isOnline() const override { return true; }

    // The file the next trigger loads.
    QString nextPicturePath() const;

private:
    bool loadPicture(const QString &path);

    QString deviceName;
    int frameWidth = kWidth;
    int frameHeight = kHeight;
    int pixelCount = 0;
    bool colorMode = false;
    bool bufferColorMode = false;
    int frameLength = 0;
    std::vector<uint8_t> outputBuffer;
    bool newFrame = false;
    int deviceIndex = 0;
    int pictureCounter = 0;
};
