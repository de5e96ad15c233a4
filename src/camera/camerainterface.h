#pragma once
// The abstract camera driver. Every camera make is one class derived from
// CameraInterface; the rest of the system uses cameras only through it.
//
// Each driver class has two roles: a prototype (default constructor, never
// opened) enumerates the devices of its make and creates device objects; a
// device object (made by create() for one CameraInfo) drives one device.
//
// Frames are pulled, never pushed: the SDK's callback thread stores the newest
// frame in the driver's output buffer under the driver's frame mutex, and
// grabFrame() on the GUI thread is the only way a frame leaves a driver.
// Output frames: rows top to bottom without padding; grey 1 byte per pixel,
// colour 4 bytes per pixel in the byte order blue, green, red, 0.
//
// Every operation runs on the GUI thread.
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

class QWidget;
class SysParam;

// Camera kinds reported by cameraKind().
enum CAMERA_TYPE : int32_t {
    CAMERA_SIMULATED = 0,
    CAMERA_VISIBLE = 1,
    CAMERA_THERMAL = 2,
};
Q_DECLARE_METATYPE(CAMERA_TYPE)
Q_DECLARE_TYPEINFO(CAMERA_TYPE, Q_MOVABLE_TYPE);

// Registers CAMERA_TYPE under the name "CAMERA_TYPE"; also done by static
// initialisation of the camera library, so calling it is only needed by code
// that queues the type before that library is loaded.
int registerCameraTypeMetaType();

// Make keys.
namespace CameraIid {
constexpr const char *kHik = "hikcamera_IID";
constexpr const char *kMind = "mindcamera_IID";
constexpr const char *kDo3think = "do3thinkcamera_IID";
constexpr const char *kSimulate = "simulatecamera_IID";
constexpr const char *kFotric = "fotriccamera_IID";
constexpr const char *kHikIR = "hikircamera_IID";
} // namespace CameraIid

// One enumerated device, kept by value in the registry's list and copied into
// the driver made for it.
struct CameraInfo
{
    static constexpr int kSerialBytes = 64;
    static constexpr int kAddressBytes = 129;

    int32_t index = -1;    // position in its make's enumeration
    int32_t subIndex = -1; // channel number of the network thermal make
    QString iid;           // make key
    char serial[kSerialBytes] = {};   // zero-terminated
    char address[kAddressBytes] = {}; // zero-terminated
    QString name;          // "IRCamera" / "RGBCamera" channels; else empty

    // Store text cut to the field (always zero-terminated); the SDKs hand
    // over fixed-size fields that need not be terminated, hence the length.
    void setSerial(const char *text, size_t maxLength = kSerialBytes - 1);
    void setAddress(const char *text, size_t maxLength = kAddressBytes - 1);
    QString serialText() const { return QString::fromLatin1(serial); }
};

class CameraInterface : public QObject
{
    Q_OBJECT
public:
    explicit CameraInterface(QObject *parent = nullptr);
    ~CameraInterface() override;

    // Opens the device chosen at create time, reads its frame size and sizes
    // the buffers from the colour mode; runs again on reconnect.
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool startGrabbing() = 0;
    virtual void stopGrabbing() = 0;
    // Visible makes: stopGrabbing, then close. Called when the camera is lost.
    virtual void release() = 0;
    // Finds the device again by its identity, opens it and starts streaming;
    // returns the resulting online state.
    virtual bool reconnect() = 0;
    virtual QJsonObject autoAdjust(bool on) = 0;
    // Exposure in ms; gain 0..64; sharpness 0..100; contrast 0..200;
    // gamma 0..250 (each make maps them onto its SDK's ranges).
    virtual void setExposure(int value) = 0;
    virtual void setGain(int value) = 0;
    virtual void setSharpness(int value) = 0;
    virtual void setContrast(int value) = 0;
    virtual void setGamma(int value) = 0;
    virtual void setHDR(bool on) = 0;
    virtual void onceWhiteBalance() = 0;
    virtual void setAutoExposure(bool on) = 0;
    // Must precede open(), which sizes the buffers from it; afterwards it only
    // stores the wish (a live buffer is never resized).
    virtual void setColorMode(bool color) = 0;
    virtual void setPlayWindow(QWidget *window) = 0;
    virtual void setMirror(bool horizontal, bool vertical) = 0;
    virtual void setFrameRateLevel(int level) = 0;
    virtual void setMeasureConfig(const QVariant &config, int mode) = 0;
    virtual void getTemperature(const QVariant &request, QVariant &result, int mode) = 0;
    // n := frames stored since the previous call; true when n is not 0.
    virtual bool framesSinceLastCall(int &n) = 0;
    virtual void setTriggerMode(bool on) = 0;
    virtual void manualTrigger() = 0;
    virtual bool isColorMode() const = 0;
    virtual void size(int &width, int &height) const = 0;
    virtual QString iid() const = 0;
    virtual QString name() const = 0;
    // Copies the newest frame (width x height, x 4 in colour mode) to the
    // destination when one arrived since the last call; otherwise false and
    // the destination is untouched.
    virtual bool grabFrame(unsigned char *destination) = 0;
    // Stops, loads the device's factory set, restarts, and writes the values
    // then in effect (on the setters' scales) into the camera's entries of
    // the settings record: exposeTime, adjustPlus, sharp, contrast, gamma.
    virtual void loadDefaults(SysParam &params, int camera) = 0;
    // Prototype operations.
    virtual QList<CameraInfo> enumerate() = 0;
    // A new device object for info, not yet opened.
    virtual std::unique_ptr<CameraInterface> create(const CameraInfo &info) = 0;
    virtual int cameraKind() const = 0;
    // False once the device is lost; visible makes also when their stream
    // did not start or brought nothing usable for a while (until it starts
    // again), so the connection watch releases and reconnects them.
    virtual bool isOnline() const = 0;
    // Frames the device delivered that could not be used (another size or
    // format, cut short) since the driver was made.
    virtual int64_t droppedFrameCount() const { return 0; }
};
