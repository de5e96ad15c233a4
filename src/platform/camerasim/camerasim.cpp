#include "platform/camerasim/camerasim.h"

#include <algorithm>
#include <cstring>
#include <future>

namespace camsim {

int bytesPerPixel(PixelLayout layout)
{
    return layout == PixelLayout::Rgb8 ? 3 : 1;
}

void patternRgb(uint64_t n, int x, int y, uint8_t rgb[3])
{
    rgb[0] = static_cast<uint8_t>(x + 3 * n);
    rgb[1] = static_cast<uint8_t>(y + 5 * n);
    rgb[2] = static_cast<uint8_t>(x * 7 + y * 3 + 11 * n);
}

uint8_t lumaOf(const uint8_t rgb[3])
{
    return static_cast<uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114) / 1000);
}

uint8_t patternGrey(uint64_t n, int x, int y)
{
    uint8_t rgb[3];
    patternRgb(n, x, y, rgb);
    return lumaOf(rgb);
}

Frame makePatternFrame(uint64_t n, int width, int height, PixelLayout layout)
{
    Frame frame;
    frame.width = std::max(width, 0);
    frame.height = std::max(height, 0);
    frame.layout = layout;
    frame.number = n;
    frame.data.resize(size_t(frame.width) * frame.height * bytesPerPixel(layout));
    uint8_t *out = frame.data.data();
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            uint8_t rgb[3];
            patternRgb(n, x, y, rgb);
            switch (layout) {
            case PixelLayout::Mono8:
                *out++ = lumaOf(rgb);
                break;
            case PixelLayout::Rgb8:
                *out++ = rgb[0];
                *out++ = rgb[1];
                *out++ = rgb[2];
                break;
            case PixelLayout::BayerRg8: {
                // R G / G B
                const int channel = (y & 1) == 0 ? ((x & 1) == 0 ? 0 : 1) : ((x & 1) == 0 ? 1 : 2);
                *out++ = rgb[channel];
                break;
            }
            }
        }
    }
    return frame;
}

static void bayerPixel(const uint8_t *source, int width, int height, int x, int y, uint8_t rgb[3])
{
    const int x0 = std::min(x & ~1, std::max(width - 2, 0));
    const int y0 = std::min(y & ~1, std::max(height - 2, 0));
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    rgb[0] = source[size_t(y0) * width + x0];
    rgb[1] = static_cast<uint8_t>((source[size_t(y0) * width + x1] + source[size_t(y1) * width + x0]) / 2);
    rgb[2] = source[size_t(y1) * width + x1];
}

bool convertFrame(const uint8_t *source, size_t sourceBytes, int width, int height,
                  PixelLayout sourceLayout, uint8_t *destination, size_t destinationBytes,
                  PixelLayout destinationLayout)
{
    if (!source || !destination || width <= 0 || height <= 0)
        return false;
    if (destinationLayout == PixelLayout::BayerRg8)
        return false;
    const size_t pixels = size_t(width) * height;
    if (sourceBytes < pixels * bytesPerPixel(sourceLayout)
        || destinationBytes < pixels * bytesPerPixel(destinationLayout))
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            uint8_t rgb[3];
            switch (sourceLayout) {
            case PixelLayout::Mono8:
                rgb[0] = rgb[1] = rgb[2] = source[i];
                break;
            case PixelLayout::Rgb8:
                std::memcpy(rgb, source + 3 * i, 3);
                break;
            case PixelLayout::BayerRg8:
                bayerPixel(source, width, height, x, y, rgb);
                break;
            }
            if (destinationLayout == PixelLayout::Mono8)
                destination[i] = sourceLayout == PixelLayout::Mono8 ? source[i] : lumaOf(rgb);
            else
                std::memcpy(destination + 3 * i, rgb, 3);
        }
    }
    return true;
}

void copyText(char *field, size_t bytes, const std::string &text)
{
    std::memset(field, 0, bytes);
    std::memcpy(field, text.data(), std::min(bytes, text.size()));
}

// ---------------------------------------------------------------- Device

Device::Device(DeviceModel model) : m_model(std::move(model))
{
    m_layout = m_model.colorSensor ? PixelLayout::Rgb8 : PixelLayout::Mono8;
    m_thread = std::thread([this] { run(); });
}

Device::~Device()
{
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

DeviceModel Device::model() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_model;
}

void Device::setSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_model.width = width;
    m_model.height = height;
}

void Device::setColorSensor(bool color)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_model.colorSensor = color;
}

bool Device::present() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_present;
}

void Device::unplug()
{
    {
        std::lock_guard<std::mutex> lock(m_sinkMutex);
        m_streaming = false;
        m_sink = nullptr;
    }
    std::lock_guard<std::mutex> notice(m_noticeMutex);
    std::function<void()> loss;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_present)
            return;
        m_present = false;
        m_open = false;
        m_session = 0;
        loss = m_lossSink;
        m_lossSink = nullptr;
    }
    if (loss)
        loss();
}

void Device::replug()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_present = true;
    // A camera that comes back has been power-cycled: volatile settings are
    // gone.
    for (const auto &entry : m_factoryFeatures)
        m_features[entry.first] = entry.second;
}

uint64_t Device::openSession()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_present || m_open)
        return 0;
    if (m_failOpens > 0) {
        --m_failOpens;
        return 0;
    }
    m_open = true;
    m_session = ++m_lastSession;
    return m_session;
}

void Device::closeSession(uint64_t session)
{
    {
        // Also when an unplug has already ended the session: its notice
        // may still be on its way to the closing driver.
        std::lock_guard<std::mutex> notice(m_noticeMutex);
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_open || session != m_session)
            return;
        m_open = false;
        m_session = 0;
        m_lossSink = nullptr;
    }
    setFrameSink(nullptr);
    stopStream();
}

bool Device::sessionActive(uint64_t session) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_open && session != 0 && session == m_session;
}

bool Device::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_open;
}

void Device::setFrameSink(FrameSink sink)
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_sink = std::move(sink);
}

void Device::setLossSink(std::function<void()> sink)
{
    std::lock_guard<std::mutex> notice(m_noticeMutex);
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_lossSink = std::move(sink);
}

bool Device::startStream()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_open)
            return false;
        if (m_failStarts > 0) {
            --m_failStarts;
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_streaming = true;
    return true;
}

void Device::stopStream()
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    m_streaming = false;
}

bool Device::streaming() const
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    return m_streaming;
}

void Device::setOutputLayout(PixelLayout layout)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_layout = layout;
}

PixelLayout Device::outputLayout() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_model.colorSensor ? m_layout : PixelLayout::Mono8;
}

void Device::defineFeature(const std::string &name, double value, double min, double max)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_features[name] = Feature{value, min, max};
}

bool Device::hasFeature(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_features.count(name) != 0;
}

Feature Device::featureInfo(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    auto it = m_features.find(name);
    return it == m_features.end() ? Feature{} : it->second;
}

double Device::feature(const std::string &name) const
{
    return featureInfo(name).value;
}

bool Device::setFeature(const std::string &name, double value)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    auto it = m_features.find(name);
    if (it == m_features.end())
        return false;
    Feature &f = it->second;
    if (f.min < f.max)
        value = std::min(std::max(value, f.min), f.max);
    f.value = value;
    return true;
}

void Device::saveFactoryFeatures()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_factoryFeatures = m_features;
}

void Device::loadFactoryFeatures()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    for (const auto &entry : m_factoryFeatures)
        m_features[entry.first] = entry.second;
}

void Device::recordCommand(const std::string &command)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_commands.push_back(command);
}

std::vector<std::string> Device::commands() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_commands;
}

Frame Device::nextGeneratedFrame()
{
    int width, height;
    PixelLayout layout;
    uint64_t n;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        width = m_model.width;
        height = m_model.height;
        layout = m_model.colorSensor ? m_layout : PixelLayout::Mono8;
        n = m_generated++;
    }
    return makePatternFrame(n, width, height, layout);
}

bool Device::deliver(const Frame &frame)
{
    std::lock_guard<std::mutex> lock(m_sinkMutex);
    if (!m_streaming || !m_sink)
        return false;
    m_sink(frame);
    m_delivered.fetch_add(1);
    return true;
}

void Device::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

int Device::feedFrames(int n)
{
    std::promise<int> done;
    auto result = done.get_future();
    post([this, n, &done] {
        int delivered = 0;
        for (int i = 0; i < n; ++i)
            delivered += deliver(nextGeneratedFrame()) ? 1 : 0;
        done.set_value(delivered);
    });
    return result.get();
}

bool Device::feedFrame(const Frame &frame)
{
    std::promise<bool> done;
    auto result = done.get_future();
    post([this, &frame, &done] { done.set_value(deliver(frame)); });
    return result.get();
}

void Device::startFeeding(double fps)
{
    {
        std::lock_guard<std::mutex> lock(m_threadMutex);
        m_feeding = true;
        m_period = fps > 0 ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(1.0 / fps))
                           : std::chrono::steady_clock::duration::zero();
        m_nextTick = std::chrono::steady_clock::now();
    }
    m_wake.notify_all();
}

void Device::stopFeeding()
{
    std::lock_guard<std::mutex> lock(m_threadMutex);
    m_feeding = false;
}

uint64_t Device::framesDelivered() const
{
    return m_delivered.load();
}

std::thread::id Device::deliveryThreadId() const
{
    return m_thread.get_id();
}

void Device::run()
{
    std::unique_lock<std::mutex> lock(m_threadMutex);
    while (!m_quit) {
        if (!m_jobs.empty()) {
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
            continue;
        }
        if (m_feeding) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= m_nextTick) {
                // A late tick is not made up for: a slow consumer sees fewer
                // frames, as with a real camera.
                m_nextTick = std::max(m_nextTick + m_period, now);
                lock.unlock();
                deliver(nextGeneratedFrame());
                if (m_period == std::chrono::steady_clock::duration::zero())
                    std::this_thread::yield();
                lock.lock();
                continue;
            }
            m_wake.wait_until(lock, m_nextTick);
        } else {
            m_wake.wait(lock);
        }
    }
}

void Device::failNextOpens(int count)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_failOpens = count;
}

void Device::failNextStarts(int count)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_failStarts = count;
}

void Device::failNextHandles(int count)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_failHandles = count;
}

bool Device::takeHandleFailure()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_failHandles <= 0)
        return false;
    --m_failHandles;
    return true;
}

void Device::setEnumerationFailure(bool fail)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_failEnumeration = fail;
}

bool Device::enumerationFailure() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_failEnumeration;
}

// ---------------------------------------------------------------- Bus

Bus::Bus(std::function<void(Device &)> initialise) : m_initialise(std::move(initialise)) {}

std::shared_ptr<Device> Bus::plug(const DeviceModel &model)
{
    auto device = std::make_shared<Device>(model);
    if (m_initialise)
        m_initialise(*device);
    device->saveFactoryFeatures();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back(device);
    return device;
}

void Bus::clear()
{
    std::vector<std::shared_ptr<Device>> devices;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        devices.swap(m_devices);
        m_reportedCount = -1;
    }
    for (auto &device : devices)
        device->unplug();
}

std::vector<std::shared_ptr<Device>> Bus::devices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

std::shared_ptr<Device> Bus::find(const std::string &serial) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto &device : m_devices)
        if (device->model().serial == serial)
            return device;
    return nullptr;
}

void Bus::setReportedCount(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reportedCount = count;
}

int Bus::reportedCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reportedCount;
}

} // namespace camsim
