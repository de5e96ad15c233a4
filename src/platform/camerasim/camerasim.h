#pragma once
// Virtual camera devices for the camera SDK stand-ins. By default no device
// is present; a test or the demo plugs devices into the bus of an SDK, feeds
// frames on demand or at a rate (always from the device's own thread, as an
// SDK callback thread would), unplugs and replugs them and injects failures.
//
// Thread-safety: every public member may be called from any thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace camsim {

enum class PixelLayout { Mono8, Rgb8, BayerRg8 };
int bytesPerPixel(PixelLayout layout);

struct DeviceModel
{
    std::string serial;
    std::string modelName;
    std::string vendor; // manufacturer name
    int width = 640;
    int height = 480;
    bool colorSensor = true;
};

// One raw frame as the sensor delivers it.
struct Frame
{
    std::vector<uint8_t> data;
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Mono8;
    uint64_t number = 0;
};

// The picture of generated frame n: colour of pixel (x, y), red first, and
// its grey value (integer BT.601 luma).
void patternRgb(uint64_t n, int x, int y, uint8_t rgb[3]);
uint8_t patternGrey(uint64_t n, int x, int y);
uint8_t lumaOf(const uint8_t rgb[3]);
Frame makePatternFrame(uint64_t n, int width, int height, PixelLayout layout);

// Converts a raw frame to RGB8 (red first) or Mono8; false for other targets
// or too small buffers. The stand-ins' image processing uses it.
bool convertFrame(const uint8_t *source, size_t sourceBytes, int width, int height,
                  PixelLayout sourceLayout, uint8_t *destination, size_t destinationBytes,
                  PixelLayout destinationLayout);

// Writes text into a fixed text field of an SDK record: cut to the field,
// zero-filled behind, so terminated only when shorter.
void copyText(char *field, size_t bytes, const std::string &text);

struct Feature
{
    double value = 0;
    double min = 0;
    double max = 0;
};

class Device
{
public:
    explicit Device(DeviceModel model);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    DeviceModel model() const;
    // Size and sensor changes take effect with the next frame and the next
    // size the SDK reports; meant for a device that comes back changed.
    void setSize(int width, int height);
    void setColorSensor(bool color);

    // ---- presence
    bool present() const;
    // Ends the session and the stream (waiting for a frame in delivery), then
    // sends the loss notice on the calling thread.
    void unplug();
    // Back with its factory features, as after a power cycle.
    void replug();

    // ---- session, used by the SDK stand-ins
    // A session number (never 0), or 0 when absent, already open or when an
    // open failure was injected. Closing names the session, so that a stale
    // handle from before an unplug cannot end a newer session. Closing, like
    // replacing the loss sink, waits for a loss notice in delivery, so that
    // after it returns the old sink is never called again.
    uint64_t openSession();
    void closeSession(uint64_t session);
    bool sessionActive(uint64_t session) const;
    bool isOpen() const;
    using FrameSink = std::function<void(const Frame &)>;
    // Replacing or clearing the sink waits for a delivery in progress, so
    // that after it returns the old sink is never called again.
    void setFrameSink(FrameSink sink);
    void setLossSink(std::function<void()> sink);
    bool startStream();
    void stopStream();
    bool streaming() const;
    // What generated frames look like; a mono sensor always sends Mono8.
    void setOutputLayout(PixelLayout layout);
    PixelLayout outputLayout() const;

    // ---- features (settings of the device), by name
    void defineFeature(const std::string &name, double value, double min, double max);
    bool hasFeature(const std::string &name) const;
    Feature featureInfo(const std::string &name) const;
    double feature(const std::string &name) const;
    // Clamps into the feature's range when it has one (min < max); false
    // for an unknown name.
    bool setFeature(const std::string &name, double value);
    // The factory set: what loadFactoryFeatures restores.
    void saveFactoryFeatures();
    void loadFactoryFeatures();
    // Text commands and one-shot actions the SDK received, in order.
    void recordCommand(const std::string &command);
    std::vector<std::string> commands() const;

    // ---- control: frames
    // Delivers n generated frames on the device thread and waits for them;
    // returns how many reached a sink (0 when not streaming).
    int feedFrames(int n);
    // Delivers the given raw frame on the device thread and waits.
    bool feedFrame(const Frame &frame);
    // Continuous delivery at fps frames per second (0 or less: as fast as
    // possible) until stopFeeding.
    void startFeeding(double fps);
    void stopFeeding();
    uint64_t framesDelivered() const;
    std::thread::id deliveryThreadId() const;

    // ---- control: failures
    void failNextOpens(int count);
    // The next count stream starts fail (the SDK's start call reports it).
    void failNextStarts(int count);
    void failNextHandles(int count);
    bool takeHandleFailure();
    void setEnumerationFailure(bool fail);
    bool enumerationFailure() const;

private:
    void run();
    bool deliver(const Frame &frame);
    Frame nextGeneratedFrame();
    void post(std::function<void()> job);

    std::mutex m_noticeMutex;        // held while a loss notice is delivered
    mutable std::mutex m_stateMutex; // guards everything below up to m_sinkMutex
    DeviceModel m_model;
    bool m_present = true;
    bool m_open = false;
    uint64_t m_session = 0;
    uint64_t m_lastSession = 0;
    PixelLayout m_layout = PixelLayout::Mono8;
    std::map<std::string, Feature> m_features;
    std::map<std::string, Feature> m_factoryFeatures;
    std::vector<std::string> m_commands;
    std::function<void()> m_lossSink;
    uint64_t m_generated = 0;
    int m_failOpens = 0;
    int m_failStarts = 0;
    int m_failHandles = 0;
    bool m_failEnumeration = false;

    mutable std::mutex m_sinkMutex; // held for a whole delivery; guards the two below
    FrameSink m_sink;
    bool m_streaming = false;

    std::atomic<uint64_t> m_delivered{0};

    std::mutex m_threadMutex; // guards the job queue and the feeding state
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_feeding = false;
    std::chrono::steady_clock::duration m_period{};
    std::chrono::steady_clock::time_point m_nextTick;
    bool m_quit = false;
    std::thread m_thread;
};

// The devices of one SDK, in plug order.
class Bus
{
public:
    // Called for every plugged device before it becomes visible: the SDK
    // stand-in gives it its features and layout.
    explicit Bus(std::function<void(Device &)> initialise);
    std::shared_ptr<Device> plug(const DeviceModel &model);
    // Unplugs and forgets every device (tests start from an empty bus).
    void clear();
    std::vector<std::shared_ptr<Device>> devices() const;
    std::shared_ptr<Device> find(const std::string &serial) const;
    // Number of devices the SDK's enumeration reports instead of the real
    // count (-1: the real count).
    void setReportedCount(int count);
    int reportedCount() const;

private:
    std::function<void(Device &)> m_initialise;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Device>> m_devices;
    int m_reportedCount = -1;
};

} // namespace camsim
