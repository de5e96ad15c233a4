#pragma once
// Machine-vision GigE and USB3 cameras through the MV_CC_ SDK, make key
// "hikcamera_IID". Frames arrive on the SDK's image callback thread; colour
// frames are converted to 3-byte RGB by the SDK and expanded to 4 bytes.
#include "camera/streamingcamera.h"

#include "platform/mvsdk/mvcameracontrol.h"

#include <vector>

// The SDK device records kept by the last enumeration (at most 256), shared
// by all HikCamera objects. GUI thread only.
extern std::vector<MvDeviceInfo *> gHikDeviceList;

class HikCamera : public StreamingCamera
{
    Q_OBJECT
public:
    HikCamera(); // prototype
    explicit HikCamera(const CameraInfo &info);
    ~HikCamera() override;

    bool open() override;
    void close() override;
    bool startGrabbing() override;
    void stopGrabbing() override;
    void setExposure(int value) override;
    void setGain(int value) override;
    void setSharpness(int value) override;
    void setGamma(int value) override;
    void setFrameRateLevel(int level) override;
    void setTriggerMode(bool on) override;
    QString iid() const override { return CameraIid::kHik; }
    void loadDefaults(SysParam &params, int camera) override;
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;

    bool isColorSensor() const { return colorSensor; }

    // The manufacturer test: "Hik", failing that "GEV", in the record's name.
    static bool isOwnMake(const MvDeviceInfo &record);
    static QString serialOf(const MvDeviceInfo &record);

protected:
    bool findDeviceAgain() override;

private:
    static void imageCallback(unsigned char *data, MvFrameInfo *info, void *user);
    static void exceptionCallback(unsigned messageType, void *user);
    void onFrame(const unsigned char *data, const MvFrameInfo &info);
    bool openRecord(MvDeviceInfo *record);

    MvDeviceInfo *deviceRecord = nullptr;
    void *sdkHandle = nullptr;
    bool colorSensor = true;
    std::vector<uint8_t> conversionBuffer; // callback thread while streaming
    MvPixelConvertParam rgbConvertRequest{};
};
