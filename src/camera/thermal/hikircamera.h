#pragma once
// The network thermal camera, make key "hikircamera_IID": one channel of a
// one- or two-channel device ("IRCamera" thermal, kind 2; "RGBCamera"
// visible, kind 1) through the network camera SDK (NET_DVR_) and its stream
// player (PlayM4_). The SDK hands the live stream to the data callback, the
// player decodes it and hands each YV12 frame to the display callback, which
// only copies it; the polling thread HKHotCameraThread converts the newest
// one every 30 ms.
//
// Temperature regions of positions 0 (points) and 1 (rectangles) become
// thermometry rules: rule k = j + 10 p for region indices j below 10, so that
// no two regions share a rule; copies of them at positions 2 and 3 are read
// through their rules. The rule records go back as the camera sent them but
// for the fields the driver sets. A temperature that cannot be read, or one
// no sensor measures, leaves the result invalid, never 0.
#include "camera/thermal/thermalcamera.h"

#include <QThread>

#include <atomic>
#include <map>
#include <optional>
#include <mutex>
#include <vector>

struct DISPLAY_INFO;
class HikIRCamera;

class HKHotCameraThread : public QThread
{
public:
    HKHotCameraThread(HikIRCamera *camera, QObject *parent);
    std::atomic<bool> running{false};
    HikIRCamera *const camera;

    // Pause before the first pass (300 ms unless changed; tests shorten it).
    static void setStartDelay(int milliseconds);

protected:
    void run() override;
};

// Player port -> driver; guarded by gPlayPortMutex, which is never held
// together with a frame mutex.
extern std::map<int, HikIRCamera *> gPlayPortCameras;
extern std::mutex gPlayPortMutex;

class HikIRCamera : public ThermalCamera
{
    Q_OBJECT
public:
    HikIRCamera(); // prototype
    explicit HikIRCamera(const CameraInfo &info);
    ~HikIRCamera() override;

    bool open() override;
    void close() override;
    bool startGrabbing() override;
    void stopGrabbing() override;
    QJsonObject autoAdjust(bool on) override;
    void setContrast(int value) override;
    void setExposure(int value) override { updateThermometry(value, false); }
    void setGain(int value) override { updateThermometry(value, false); }
    void setSharpness(int value) override { updateThermometry(value, false); }
    void setGamma(int value) override { updateThermometry(value, false); }
    void setPlayWindow(QWidget *window) override;
    void setMeasureConfig(const QVariant &config, int mode) override;
    void getTemperature(const QVariant &request, QVariant &result, int mode) override;
    QString iid() const override { return CameraIid::kHikIR; }
    int cameraKind() const override { return channelKind; }
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;

    // The region temperature (offset added, truncated), or false.
    bool readTemperature(int position, int index, int &temperature);

    static constexpr int kRulesPerPosition = 10;
    // The device's factory address for a local address: 192.168.n.64, n the
    // local address's third number (0 when it is not one).
    static QString factoryAddressFor(const QString &localAddress);
    // The distance written into the rules of camera `camera`'s regions: the
    // settings' distance of that camera; none (the camera's own value
    // stays) when no settings are loaded or the camera is not known.
    static std::optional<int> ruleDistance(int camera);

    int currentChannel() const { return channel; }
    int currentPlayPort() const { return playPort; }

private:
    friend class HKHotCameraThread;
    static void dataCallback(int32_t handle, uint32_t type, uint8_t *data, uint32_t length, void *user);
    static void displayCallback(DISPLAY_INFO *info);
    void onStreamData(uint32_t type, uint8_t *data, uint32_t length);
    void onDecodedFrame(const uint8_t *data, int64_t length);
    // Polling thread: converts a waiting decoded frame.
    void convertWaitingFrame();
    bool &waitingFlagLocked() override { return decodedFrame; }
    void thermalSetup();
    void updateThermometry(int value, bool setsRange);
    int32_t login(const char *address, uint8_t *deviceInfo);
    void unregisterPort(int port);

    int32_t loginId = -2;
    int32_t channel = 1;
    int32_t channelKind = CAMERA_THERMAL;
    int32_t realPlayHandle = -1;
    std::atomic<int32_t> playPort{-1};   // written by the data callback while playing
    std::vector<uint8_t> yv12Buffer;     // guarded by frameMutex
    bool decodedFrame = false;           // guarded by frameMutex
    std::vector<uint8_t> statusBuffer;   // GUI thread
    std::array<std::array<int32_t, 50>, 8> regionOffset{};
    int temperatureRange = 2;
    QWidget *playWindow = nullptr; // kept, not drawn into: frames are decoded without a window
    HKHotCameraThread *pollThread = nullptr; // child of this driver
    bool pollThreadStarted = false;
};
