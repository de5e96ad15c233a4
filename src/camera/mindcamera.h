#pragma once
// Visible-light cameras through the MindCamera SDK, make key
// "mindcamera_IID". Frames pass the SDK's image processor into a private
// buffer on the SDK's frame thread and are copied out under the frame mutex.
#include "camera/streamingcamera.h"

#include "platform/mindsdk/mindcameraapi.h"

constexpr int kMindDeviceSlots = 12;
// Refilled by every enumeration and by reconnect. GUI thread only.
extern MindDeviceInfo gMindDeviceList[kMindDeviceSlots];
extern int gMindDeviceCount;

class MindCamera : public StreamingCamera
{
    Q_OBJECT
public:
    MindCamera(); // prototype
    explicit MindCamera(const CameraInfo &info);
    ~MindCamera() override;

    bool open() override;
    void close() override;
    bool startGrabbing() override;
    void stopGrabbing() override;
    QJsonObject autoAdjust(bool on) override;
    void setExposure(int value) override;
    void setGain(int value) override;
    void setSharpness(int value) override;
    void setContrast(int value) override;
    void setGamma(int value) override;
    void setHDR(bool on) override;
    void onceWhiteBalance() override;
    void setMirror(bool horizontal, bool vertical) override;
    void setFrameRateLevel(int level) override;
    void setTriggerMode(bool on) override;
    QString iid() const override { return CameraIid::kMind; }
    void loadDefaults(SysParam &params, int camera) override;
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;

    bool isColorSensor() const { return colorSensor; }

protected:
    bool findDeviceAgain() override;

private:
    static void frameCallback(int handle, unsigned char *raw, MindFrameHead *head, void *context);
    static void connectionCallback(int handle, unsigned message, unsigned parameter, void *context);
    void onFrame(unsigned char *raw, MindFrameHead &head);
    void setUpResolution();
    void setUpOutputFormat();

    MindDeviceInfo deviceRecord{};
    int sdkHandle = 0;
    MindCapability capability{};
    bool colorSensor = true;
    std::vector<uint8_t> ispBuffer;        // frame thread while streaming
    std::vector<uint8_t> conversionBuffer; // frame thread while streaming
    int deviceIndex = -1;
};
