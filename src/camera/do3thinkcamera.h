#pragma once
// Visible-light cameras through the Do3think SDK (dvp functions, success =
// 1), make key "do3thinkcamera_IID". Frames arrive on the SDK's stream
// callback thread; one of every frameRateLevel + 1 frames is used.
#include "camera/streamingcamera.h"

#include "platform/dvpsdk/dvpcameraapi.h"

#include <atomic>
#include <vector>

// Device records of the Do3think make, found by enumeration; a CameraInfo
// index names one. Appended to, never emptied, so an index stays valid.
extern std::vector<DvpCameraInfo> gDo3thinkDeviceList;

class Do3thinkCamera : public StreamingCamera
{
    Q_OBJECT
public:
    Do3thinkCamera(); // prototype
    explicit Do3thinkCamera(const CameraInfo &info);
    ~Do3thinkCamera() override;

    bool open() override;
    void close() override;
    bool startGrabbing() override;
    void stopGrabbing() override;
    void setExposure(int value) override;
    void setGain(int value) override;
    void setSharpness(int value) override;
    void setContrast(int value) override;
    void setGamma(int value) override;
    void setHDR(bool on) override;
    void setFrameRateLevel(int level) override;
    void setTriggerMode(bool on) override;
    QString iid() const override { return CameraIid::kDo3think; }
    void loadDefaults(SysParam &params, int camera) override;
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;

protected:
    // The SDK opens by the friendly name kept from the enumeration.
    bool findDeviceAgain() override { return true; }

private:
    static int streamCallback(dvpHandle handle, int event, void *context, DvpFrame *frame, void *data);
    static int eventCallback(dvpHandle handle, int event, void *context, int parameter, void *variant);
    void onFrame(const DvpFrame &frame, const uint8_t *data);

    DvpCameraInfo deviceRecord{};
    dvpHandle sdkHandle = 0;
    bool handleOpen = false;
    DvpRegion savedRoi{};
    std::vector<uint8_t> conversionBuffer; // stream thread while streaming
    int skipCounter = 0;                   // stream thread
    std::atomic<int> frameRateLevel{0};    // set on the GUI thread, read by the stream thread
    int deviceIndex = -1;
};
