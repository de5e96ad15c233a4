#pragma once
// What the two thermal makes (CameraFotric, HikIRCamera) share: the output
// buffer under the frame mutex, the new-frame flag and counters, and the
// connection state derived from whether frames keep coming. Their device is
// never reopened by reconnect: it reports whether a frame is waiting.
//
// The buffers are sized once by open, for the colour mode then wished;
// setColorMode afterwards only stores a wish for the next open, so the length
// grabFrame copies never changes under the camera view's buffers.
#include "camera/camerainterface.h"
#include "camera/thermalregions.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class ThermalCamera : public CameraInterface
{
    Q_OBJECT
public:
    ThermalCamera(const CameraInfo &info, bool withMutex);
    ~ThermalCamera() override;

    bool grabFrame(unsigned char *destination) override;
    bool isColorMode() const override { return opened ? bufferColorMode : colorMode; }
    void setColorMode(bool color) override { colorMode = color; }
    void size(int &width, int &height) const override;
    QString name() const override { return deviceName; }
    int cameraKind() const override { return CAMERA_THERMAL; }
    // Counts a poll without frames; from the third on the waiting frame is
    // dropped and the camera reported offline. A camera that stopped
    // answering its requests (answersRequests) is offline at once, and its
    // frames are not counted, so that the view takes the lost-camera path.
    bool isOnline() const override;
    bool framesSinceLastCall(int &n) override;
    // Whether a frame is waiting and the camera answers requests again
    // (recoverRequests); one resets the poll count.
    bool reconnect() override;

    void release() override {}
    QJsonObject autoAdjust(bool) override { return QJsonObject(); }
    void setExposure(int) override {}
    void setGain(int) override {}
    void setSharpness(int) override {}
    void setContrast(int) override {}
    void setGamma(int) override {}
    void setHDR(bool) override {}
    void onceWhiteBalance() override {}
    void setAutoExposure(bool) override {}
    void setPlayWindow(QWidget *) override {}
    void setMirror(bool, bool) override {}
    void setFrameRateLevel(int) override {}
    void setTriggerMode(bool) override {}
    void manualTrigger() override {}
    void loadDefaults(SysParam &, int) override {}

    bool isPrototype() const { return !frameMutex; }
    bool isOpened() const { return opened; }
    int outputLength() const { return frameLength; }
    int64_t droppedFrameCount() const override;

    // Measurement value of a region: 1 average, 2 maximum, other minimum.
    static constexpr int kModeAverage = 1;
    static constexpr int kModeMaximum = 2;

protected:
    // GUI thread: false while the camera is taken for lost because its
    // requests stopped being answered in time.
    virtual bool answersRequests() const { return true; }
    // GUI thread, from reconnect while the camera is offline: a short try to
    // bring the requests (and the stream) back; true when they answer.
    virtual bool recoverRequests() { return true; }
    // Sizes pixelCount, frameLength and outputBuffer for width x height in
    // the colour mode wished now.
    void sizeBuffers(int width, int height);
    // With frameMutex held: the waiting-frame flag the connection state
    // follows (newFrame for the REST make, the decoded frame for the other).
    virtual bool &waitingFlagLocked() { return newFrame; }
    // With frameMutex held, after outputBuffer got a whole new frame.
    void frameStoredLocked();
    // Any thread: a delivered frame not used (another size).
    void countDroppedFrame();
    static bool validRegion(int position, int index);

    CameraInfo cameraInfo;
    QString deviceName;
    // Written on the GUI thread by open and close only while no frame
    // callback can run (the stream or poll thread is stopped and joined).
    int frameWidth = 1920;
    int frameHeight = 1080;
    int pixelCount = 0;
    bool colorMode = false;       // the wish
    bool bufferColorMode = false; // what outputBuffer was sized for
    bool opened = false;
    int frameLength = 0;
    std::vector<uint8_t> outputBuffer; // guarded by frameMutex
    bool newFrame = false;             // guarded by frameMutex
    int frameCount = 0;                // guarded by frameMutex
    int lastFrameCount = 0;            // GUI thread
    mutable int missedPolls = 0;       // GUI thread
    std::unique_ptr<std::mutex> frameMutex;
    std::atomic<int64_t> droppedFrames{0};
    // Measurement state cleared: no mode, nothing configured, nothing read.
    void clearMeasurements();
    // After the objects of positions 0 and 1 are configured: a temperature
    // region of position 2 or 3 that is a copy of the region of the same
    // index at position 0 or 1 (the two-colour and turntable modes copy the
    // first side's regions onto the second: 2 := 0, 3 := 1) is read through
    // that region's object; one of its own has none and reads nothing.
    void linkCopiedPositions(const ThermalRegionList &regions);
    // The position whose object region (position, index) is read through,
    // or -1 when it has none.
    int measuredThrough(int position, int index) const;

    // Per position and region; GUI thread.
    std::array<std::array<int32_t, 50>, 8> regionMode{};
    std::array<std::array<bool, 50>, 8> regionConfigured{};
    std::array<std::array<int8_t, 50>, 8> readThrough{};
};
