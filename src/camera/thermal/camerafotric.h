#pragma once
// The REST thermal camera, make key "fotriccamera_IID", camera kind 2. It is
// controlled over its HTTP API (ThermalRestClient) and sends raw 16-bit
// frames over its video stream; the stream's thread turns each into a
// false-colour picture (colour mode) or a smoothed grey one. Temperature
// regions of the camera view become measurement objects on the camera (points
// for position 0, rectangles for position 1), read back one request at a time.
//
// A temperature that cannot be read (no client, failed request, missing,
// non-numeric or absurd value, a region the camera was not given) leaves
// the result invalid: never 0, so the detection run judges the region NG.
//
// The GUI thread never waits long for this camera: the settings, the
// measurement objects and the calibration go through a request queue of
// their own; temperature reads share a short time per detection run
// (ThermalReadBudget), and a camera that keeps missing it counts as lost
// until it answers again; starting the stream asks the camera with the
// same short time-out.
#include "camera/thermal/camerafotricrest.h"
#include "camera/thermal/thermalcamera.h"
#include "camera/thermal/thermalreadbudget.h"
#include "camera/thermal/thermalrequestqueue.h"

#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class CameraFotric : public ThermalCamera
{
    Q_OBJECT
public:
    CameraFotric(); // prototype
    explicit CameraFotric(const CameraInfo &info);
    ~CameraFotric() override;

    bool open() override;
    void close() override;
    bool startGrabbing() override;
    void stopGrabbing() override;
    QJsonObject autoAdjust(bool on) override;
    void setExposure(int value) override;
    void setGain(int value) override;
    void setSharpness(int value) override;
    void setGamma(int value) override;
    void setMeasureConfig(const QVariant &config, int mode) override;
    void getTemperature(const QVariant &request, QVariant &result, int mode) override;
    QString iid() const override { return CameraIid::kFotric; }
    QList<CameraInfo> enumerate() override;
    std::unique_ptr<CameraInterface> create(const CameraInfo &info) override;

    // The region temperature, or false. GUI thread.
    bool readTemperature(int position, int index, double &temperature);

    using Palette = std::array<std::array<uint8_t, 3>, 256>;
    static const Palette &falseColourTable();
    // Coldest pixel of the frame -> entry 0, hottest -> entry 255; 4 bytes
    // per pixel (blue, green, red, 0). No allocation.
    static void falseColour(const uint16_t *raw, int pixelCount, const Palette &palette, uint8_t *destination);
    // The grey path: false colour into scratch (pixelCount x 4 bytes), grey,
    // 3 x 3 median, then bilateral (d 3, sigmas 50 and 25) into destination.
    static void greyFrame(const uint16_t *raw, int width, int height, const Palette &palette, uint8_t *scratch,
                          uint8_t *destination);

    // Addresses enumerate probes: set by a test or the demo; otherwise the
    // list in MOULDMONITOR_THERMAL_HOSTS (comma-separated, "host" or
    // "host:port"; "factory" stands for the cameras' four factory
    // addresses). Unset: the four factory addresses on the panel PC, where a
    // delivered camera sits at one of them; none on any other build, so that
    // no run sends traffic to a network it was not pointed at.
    static void setProbeHosts(const QStringList &hosts);
    static void clearProbeHosts();
    static QStringList probeHosts();
    static QStringList factoryHosts();
    // The list for the variable's text (nullopt: unset) on a build that is
    // or is not the panel PC's.
    static QStringList probeHostsOf(const std::optional<QString> &variable, bool panelPc);
    // Whether this is the panel PC's build (MOULDMONITOR_PANEL_PC).
    static bool panelPcBuild();
    // The pause after close (200 ms unless changed; tests shorten it).
    static void setCloseDelay(int milliseconds);

    const ThermalRestClient *client() const { return restClient.get(); }
    // Queued requests not finished yet (tests wait for them).
    int pendingRequests() const { return requestQueue ? requestQueue->outstanding() : 0; }

protected:
    bool answersRequests() const override { return !readBudget.lost(); }
    bool recoverRequests() override;

private:
    static void frameCallback(int status, void **frame, void *user);
    void onFrame(const streamsdk_frame &frame);
    void changeConfig(const char *key, const Json::Value &value);
    // Ends the queue (waiting for the request in progress), then the client.
    void dropClient();

    // Measurement object states of positions 0 and 1, written by the queue.
    enum ObjectState : uint8_t { NoObject, ObjectPending, ObjectOnCamera };
    static constexpr int kObjectSlots = kThermalMeasuredPositions * 50;

    std::unique_ptr<ThermalRestClient> restClient; // made and destroyed on the GUI thread
    std::unique_ptr<ThermalRequestQueue> requestQueue; // uses restClient; ends before it
    std::vector<uint8_t> scratchBuffer;           // guarded by frameMutex
    Palette palette{};                            // written by open only
    double objectDistance = 2.0;                  // metres, from setGamma
    ThermalReadBudget readBudget;                 // GUI thread
    bool streamWanted = false;                    // GUI thread: between start and stop
    std::array<std::atomic<uint8_t>, kObjectSlots> objectState{};
    // Which set-up the queued object jobs belong to; an older one's answer
    // is not taken.
    std::atomic<uint32_t> objectGeneration{0};
};
