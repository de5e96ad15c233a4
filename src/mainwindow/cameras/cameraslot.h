#pragma once
// The whole state of one camera in the main window, without a widget: the
// driver (owned for the rest of the run), the frame flow, both region sets,
// the detection object, every frame buffer, the template store, ignore
// masks and raw-capture ring. CammerWidget adds the widget; tests build a
// slot alone on a virtual or fake driver.
//
// Buffers are allocated once at construction and only for detection
// positions below gDetectCount. GUI thread only.
#include "camera/camerainterface.h"
#include "detect/cameraview.h"
#include "mainwindow/cameras/cameraframeflow.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CameraViewHost;
class DetectAlgorithm;
class DetectParam;
class QWidget;

constexpr int kRawRingSlots = 3;
constexpr int kSerialTextBytes = 64;

// Registers, on first use, the pointer meta type "CammerSingleton *" that
// carries a region set (DetectParam *) to the thermal drivers, and returns
// its id.
int registerCammerSingletonType();

class CameraSlot : public CameraViewState, public CameraFrameFlow
{
public:
    // Construction as the camera view's: identity, size and colour of the
    // driver, the play window, the settings push, buffers, templates, ignore
    // masks, the region set from table cammer<c>, the detection object, the
    // thermal measurement set-up and streaming. driver may not be null;
    // host may be (nothing is logged then beyond the diagnostics);
    // playWindow is handed to the driver.
    CameraSlot(int cameraIndex, std::unique_ptr<CameraInterface> driver, CameraViewHost *host,
               QWidget *playWindow = nullptr);
    ~CameraSlot() override;
    CameraSlot(const CameraSlot &) = delete;
    CameraSlot &operator=(const CameraSlot &) = delete;

    // Every cycle tick: the newest frame into frame; in normal operation and
    // in the editor's live source, without external trigger, it becomes the
    // shown picture. True when the driver had a new frame.
    bool GrabFrame();
    // Once a second: frame count, loss log line, reconnection.
    CameraFrameFlow::TickResult TimerFPS();
    // All camera settings of the current gSysParam, and streaming restarted.
    void ApplyCameraSettings();
    // The region set to a thermal driver.
    void PassRegionsToCamera();
    // Thermal reading of a Temperature region; nothing from other cameras.
    std::optional<int> readTemperature(int position, int region) override;

    // The newest frame becomes template 0 of the position (and the shown
    // and corrected picture) and is written to its file.
    void SaveReTrainImage(int detect);
    // ignoreMask[detect] to its file.
    void SaveIgnoreMask(int detect);

    // Forwarders to the driver; `working` takes the value from the working
    // copy gSysParamEdit (the settings dialog's preview), else from the
    // current gSysParam. A closed camera ignores every one of them.
    void SetTriggerMode(bool on);
    void CloseCamera();
    void StopGrabbing();
    void RestartGrabbing();
    // The device's defaults into the working copy's values of this camera.
    void LoadCameraDefaults();
    void ApplyGain(bool working);
    void ApplyContrast(bool working);
    void ApplyExposure(bool working);
    void ApplyGamma(bool working);
    void ApplyMirror(bool working);
    void ApplySharpness(bool working);
    void ApplyHDR(bool working);
    void WhiteBalanceOnce();

    // The frame just copied into displayFrame is to be shown. The view makes
    // its picture off the GUI thread; the plain slot repaints.
    virtual void frameShown() { repaintView(); }

    // Serial text as 8-bit text, up to its terminator.
    QByteArray serialBytes() const;

    // Bytes of one frame (width x height, x 4 in colour).
    int frameLength() const { return frameBytes; }

    std::unique_ptr<CameraInterface> driver;
    CameraViewHost *host;
    std::unique_ptr<DetectParam> pDetectParam;
    std::unique_ptr<DetectParam> pEditParam;
    std::unique_ptr<DetectAlgorithm> pDetectAlgorithm;

    // Identity of the device, NUL-terminated (at most 63 bytes of text).
    char serialText[kSerialTextBytes] = {};
    QString iid;
    bool isThermal = false;
    bool isSimulated = true;

    // The picture shown in the live and template sources (frameLength bytes).
    std::vector<uint8_t> displayFrame;
    // Per position below gDetectCount: the last three raw captures and the
    // next ring slot.
    std::vector<std::array<std::vector<uint8_t>, kRawRingSlots>> rawRing;
    std::array<int, kDetectPositions> rawRingIndex{};
    std::array<bool, kDetectPositions> detectDone{};
    std::array<bool, kDetectPositions> samplePending{};
    int editorValue = 0;

private:
    void logOperation(const QString &text) const;
};
