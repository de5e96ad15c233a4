#pragma once
// State and operations shared by the drivers whose frames arrive on an SDK
// callback thread (the visible-light makes): the output buffer with its
// frame mutex, the new-frame flag, the frame counters and the connection
// flag.
//
// The camera view sizes its buffers once, from the first open; so a later
// open (reconnect) that finds another size, or a colour wish changed since,
// fails instead of handing out frames of another length.
//
// Online means: the SDK has not reported the device lost, and while frames
// are due they come usable (StreamWatch); a stream that never started or
// whose frames all misfit is lost too, so the view's connection watch
// releases and reconnects it.
#include "camera/camerainterface.h"
#include "camera/streamwatch.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class StreamingCamera : public CameraInterface
{
    Q_OBJECT
public:
    // deviceName from the record's serial; a device object (withMutex) gets
    // its own frame mutex, a prototype none.
    StreamingCamera(const CameraInfo &info, bool withMutex);
    ~StreamingCamera() override;

    bool grabFrame(unsigned char *destination) override;
    bool framesSinceLastCall(int &n) override;
    bool isColorMode() const override { return colorMode; }
    void setColorMode(bool color) override { colorMode = color; }
    void size(int &width, int &height) const override;
    QString name() const override { return deviceName; }
    bool isOnline() const override;
    int64_t droppedFrameCount() const override { return streamWatch.droppedFrames(); }
    int cameraKind() const override { return CAMERA_VISIBLE; }
    void release() override;
    // Offline until the device is found again, opened and streaming.
    bool reconnect() override;

    // Defaults for the operations most makes ignore.
    QJsonObject autoAdjust(bool) override { return QJsonObject(); }
    void setContrast(int) override {}
    void setHDR(bool) override {}
    void onceWhiteBalance() override {}
    void setAutoExposure(bool) override {}
    void setPlayWindow(QWidget *) override {}
    void setMirror(bool, bool) override {}
    void setMeasureConfig(const QVariant &, int) override {}
    void getTemperature(const QVariant &, QVariant &, int) override {}
    void manualTrigger() override {}

    // Whether the buffers have been sized by a successful open.
    bool isOpened() const { return geometryFixed; }
    // A prototype enumerates and creates; it never touches a device.
    bool isPrototype() const { return !frameMutex; }
    // Bytes that grabFrame copies (0 before open).
    int outputLength() const { return frameLength; }
    // Replaces the monotonic clock of the stream watch and the log limits;
    // only before open.
    void setMonotonicClock(MonotonicClock clock) { streamWatch.setClock(std::move(clock)); }

protected:
    // Open step: takes the device's frame size and sizes pixelCount,
    // frameLength and outputBuffer for the colour mode; false (nothing
    // changed) when it differs from what the buffers were first sized for.
    bool adoptGeometry(int width, int height);
    // With frameMutex held: frameLength bytes of source become the newest frame.
    void storeFrameLocked(const uint8_t *source);
    // Takes frameMutex and stores.
    void storeFrame(const uint8_t *source);
    // With frameMutex held, after the output buffer got a whole new frame.
    void frameStoredLocked();
    // Callback thread: a delivered frame is not used; counted, and logged
    // when it is the first of its reason for a while.
    void dropFrame(FrameDrop reason, int width, int height, size_t bytes);
    // startGrabbing and stopGrabbing (and close) of every make report here.
    // A start that failed is logged with the SDK's code, once per run of
    // failures and then now and then.
    bool streamStartResult(bool started, int code);
    void streamStopped() { streamWatch.stopped(); }
    void triggerModeChanged(bool on) { streamWatch.setTriggered(on); }
    // Whether a delivered frame fits the buffers the driver was opened with.
    bool frameMatches(int width, int height) const { return width == frameWidth && height == frameHeight; }
    // Callback thread, for a frame of the opened size: pixels holds 3 bytes
    // per pixel (red first) when rgbPixels, else 1. Colour mode expands it
    // (a mono sensor's grey too) into conversion, frameLength bytes that only
    // this thread uses, and stores that; grey mode stores a grey frame as it
    // is and drops a 3-byte one, whose bytes read as grey are another picture.
    void storePixels(const uint8_t *pixels, bool rgbPixels, std::vector<uint8_t> &conversion);
    // Reconnect step: points the driver at the device with its identity
    // (deviceName) as it is found now; false when it is not there.
    virtual bool findDeviceAgain() = 0;
    // Where value lies on a setter's scale whose step over min is step; an
    // empty step (a range narrower than the scale) has no position: 0.
    static int scalePosition(double value, double min, double step);

    // The geometry below, deviceName and each make's handle and conversion
    // buffers are read by the SDK's callback threads without a lock: they
    // are written on the GUI thread only by open and close, while no
    // callback can run (the SDK has been told to stop calling this driver,
    // which waits for a callback in progress, or has not been told to start).
    CameraInfo cameraInfo;
    QString deviceName;
    int frameWidth = 1920;
    int frameHeight = 1080;
    int pixelCount = 0;
    bool colorMode = false;       // the wish; setColorMode stores it
    bool bufferColorMode = false; // what outputBuffer was sized for
    int frameLength = 0;
    std::vector<uint8_t> outputBuffer; // guarded by frameMutex
    bool newFrame = false;             // guarded by frameMutex
    int frameCount = 0;                // guarded by frameMutex
    int lastFrameCount = 0;            // GUI thread
    std::atomic<bool> online{true};    // written by the SDK's connection thread
    std::unique_ptr<std::mutex> frameMutex;
    bool geometryFixed = false;
    mutable StreamWatch streamWatch;
    mutable LogRateLimit lossLog{StreamWatch::kRepeatLogMs};
    LogRateLimit refusedGeometryLog{StreamWatch::kRepeatLogMs};
    LogRateLimit startFailureLog{StreamWatch::kRepeatLogMs};
};
