#include "platform/hcnetsdk/hcnetsdk.h"
#include "platform/hcnetsdk/hcnetstandin.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace hcnetsim {

namespace {
constexpr uint32_t kRuleBytes = 8168;
constexpr uint32_t kRuleRecordBytes = 204;
constexpr int kRuleRecords = 40;
constexpr uint32_t kParameterBytes = 136;

void putLe32(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

float floatAt(const uint8_t *p)
{
    float f = 0;
    std::memcpy(&f, p, 4);
    return f;
}

class VirtualDevice;

// Everything the SDK functions share; guarded by gMutex.
std::mutex gMutex;
thread_local uint32_t tLastError = NET_DVR_NOERROR;
bool gInitialised = false;
std::vector<std::string> gLocalAddresses{"127.0.0.1"};
bool gFailLocalAddresses = false;
std::vector<std::shared_ptr<VirtualDevice>> gDevices;
std::map<int32_t, std::shared_ptr<VirtualDevice>> gLogins; // user id -> device
int32_t gNextLogin = 0;

struct LiveView;
std::map<int32_t, std::shared_ptr<LiveView>> gLiveViews;
int32_t gNextLiveView = 0;

class VirtualDevice : public Device
{
public:
    explicit VirtualDevice(const DeviceModel &model) : m_model(model)
    {
        resolutionSize(model.resolutionCode, m_width, m_height);
        if (m_width == 0) {
            m_width = 640;
            m_height = 512;
        }
        putLe32(m_rules.data(), kRuleBytes);
        m_rules[4] = 1;
    }

    DeviceModel model() const override { return m_model; }
    int width() const override { return m_width; }
    int height() const override { return m_height; }

    void setBackground(double t) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_background = t;
    }
    void addHotSpot(const HotSpot &s) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spots.push_back(s);
    }
    void clearHotSpots() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_spots.clear();
    }
    double temperatureAt(int x, int y) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return temperatureLocked(x, y);
    }
    void setSending(bool sending) override { m_sending = sending; }
    void failLogins(int count) override { m_failLogins = count; }
    void refuseRealPlay(bool refuse) override { m_refuseRealPlay = refuse; }
    void failTemperatureReads(bool fail) override { m_failTemperature = fail; }
    void failRuleReads(bool fail) override { m_failRuleReads = fail; }

    std::vector<uint8_t> rules() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rules;
    }
    std::vector<uint8_t> thermometryParameters() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_parameters;
    }
    std::vector<uint8_t> dvrConfig(uint32_t command) const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_dvrConfig.find(command);
        return it == m_dvrConfig.end() ? std::vector<uint8_t>() : it->second;
    }
    std::vector<std::string> commands() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    uint64_t framesSent() const override { return m_framesSent; }

    // ---- used by the SDK functions
    void record(const std::string &command)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(command);
    }
    bool takeLoginFailure()
    {
        int n = m_failLogins.load();
        while (n > 0 && !m_failLogins.compare_exchange_weak(n, n - 1)) {
        }
        return n > 0;
    }
    bool refusesRealPlay() const { return m_refuseRealPlay; }
    bool failsRuleReads() const { return m_failRuleReads; }
    bool sending() const { return m_sending; }
    void countFrame() { ++m_framesSent; }
    void storeDvrConfig(uint32_t command, const void *buffer, uint32_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto *bytes = static_cast<const uint8_t *>(buffer);
        m_dvrConfig[command].assign(bytes, bytes + size);
    }
    void storeRules(const void *buffer, uint32_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(m_rules.data(), buffer, std::min(size, kRuleBytes));
    }
    void loadRules(void *buffer, uint32_t size) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(buffer, m_rules.data(), std::min(size, kRuleBytes));
    }
    void storeParameters(const void *buffer, uint32_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(m_parameters.data(), buffer, std::min(size, kParameterBytes));
    }
    void loadParameters(void *buffer, uint32_t size) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(buffer, m_parameters.data(), std::min(size, kParameterBytes));
    }
    // Maximum, minimum, average of rule id (1-based); false when the rule is
    // not enabled or lies outside the picture.
    bool ruleTemperature(int ruleId, float out[3]) const
    {
        if (m_failTemperature || ruleId < 1 || ruleId > kRuleRecords)
            return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint8_t *rule = m_rules.data() + 8 + kRuleRecordBytes * uint32_t(ruleId - 1);
        if (rule[0] != 1)
            return false;
        double left, top, right, bottom;
        if (rule[111] == 0) {
            left = right = floatAt(rule + 112) * m_width;
            top = bottom = floatAt(rule + 116) * m_height;
        } else {
            uint32_t points = 0;
            std::memcpy(&points, rule + 120, 4);
            if (points < 1 || points > 10)
                return false;
            left = top = 1e9;
            right = bottom = -1e9;
            for (uint32_t i = 0; i < points; ++i) {
                const double x = floatAt(rule + 124 + 8 * i) * m_width;
                const double y = floatAt(rule + 128 + 8 * i) * m_height;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        const int x0 = std::max(0, int(std::floor(left + 0.5)));
        const int y0 = std::max(0, int(std::floor(top + 0.5)));
        const int x1 = std::min(m_width - 1, int(std::floor(right + 0.5)));
        const int y1 = std::min(m_height - 1, int(std::floor(bottom + 0.5)));
        if (x0 > x1 || y0 > y1)
            return false;
        double lowest = 1e9, highest = -1e9, sum = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const double t = temperatureLocked(x, y);
                lowest = std::min(lowest, t);
                highest = std::max(highest, t);
                sum += t;
            }
        out[0] = float(highest);
        out[1] = float(lowest);
        out[2] = float(sum / ((x1 - x0 + 1) * (y1 - y0 + 1)));
        return true;
    }
    // One YV12 frame of the scene: luma 40 + 4 per degree above background.
    std::vector<uint8_t> yv12Frame() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint8_t> frame(size_t(m_width) * m_height * 3 / 2, 128);
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const double level = 40 + 4 * (temperatureLocked(x, y) - m_background);
                frame[size_t(y) * m_width + x] = uint8_t(std::clamp(level, 0.0, 255.0));
            }
        return frame;
    }

private:
    double temperatureLocked(int x, int y) const
    {
        double t = m_background;
        for (const HotSpot &s : m_spots) {
            const double dx = x - s.x, dy = y - s.y;
            if (dx * dx + dy * dy <= double(s.radius) * s.radius)
                t = std::max(t, s.temperature);
        }
        return t;
    }

    const DeviceModel m_model;
    int m_width = 0;
    int m_height = 0;
    mutable std::mutex m_mutex; // guards the members below up to the atomics
    double m_background = 25.0;
    std::vector<HotSpot> m_spots;
    std::vector<uint8_t> m_rules = std::vector<uint8_t>(kRuleBytes, 0);
    std::vector<uint8_t> m_parameters = std::vector<uint8_t>(kParameterBytes, 0);
    std::map<uint32_t, std::vector<uint8_t>> m_dvrConfig;
    std::vector<std::string> m_commands;
    std::atomic<bool> m_sending{true};
    std::atomic<int> m_failLogins{0};
    std::atomic<bool> m_refuseRealPlay{false};
    std::atomic<bool> m_failTemperature{false};
    std::atomic<bool> m_failRuleReads{false};
    std::atomic<uint64_t> m_framesSent{0};
};

// One live view: a thread that sends the header and then frames.
struct LiveView
{
    std::shared_ptr<VirtualDevice> device;
    REALDATACALLBACK callback = nullptr;
    void *user = nullptr;
    int32_t handle = 0;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;

    void run()
    {
        const int w = device->width(), h = device->height();
        uint8_t header[12] = {'H', 'K', 'Y', 'V'};
        putLe32(header + 4, uint32_t(w));
        putLe32(header + 8, uint32_t(h));
        callback(handle, NET_DVR_SYSHEAD, header, sizeof header, user);
        const auto period = std::chrono::duration<double>(1.0 / std::max(0.5, device->model().framesPerSecond));
        auto next = std::chrono::steady_clock::now();
        std::vector<uint8_t> block;
        while (true) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                if (wake.wait_until(lock, next, [this] { return stop; }))
                    return;
            }
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
            if (!device->sending())
                continue;
            const std::vector<uint8_t> frame = device->yv12Frame();
            block.assign(12, 0);
            std::memcpy(block.data(), "FRAM", 4);
            putLe32(block.data() + 4, uint32_t(w));
            putLe32(block.data() + 8, uint32_t(h));
            block.insert(block.end(), frame.begin(), frame.end());
            callback(handle, NET_DVR_STREAMDATA, block.data(), uint32_t(block.size()), user);
            device->countFrame();
        }
    }
};

std::shared_ptr<VirtualDevice> deviceOf(int32_t userId)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gLogins.find(userId);
    if (it == gLogins.end()) {
        tLastError = NET_DVR_USER_NOT_LOGIN;
        return nullptr;
    }
    return it->second;
}

int fail(uint32_t code)
{
    tLastError = code;
    return 0;
}

} // namespace

void resolutionSize(int code, int &width, int &height)
{
    static const std::map<int, std::pair<int, int>> sizes = {
        {1, {352, 288}}, {3, {704, 576}}, {12, {384, 288}}, {16, {640, 480}}, {17, {1600, 1200}},
        {18, {800, 600}}, {19, {1280, 720}}, {20, {1280, 960}}, {76, {640, 512}}, {98, {2688, 1520}}};
    auto it = sizes.find(code);
    width = it == sizes.end() ? 0 : it->second.first;
    height = it == sizes.end() ? 0 : it->second.second;
}

std::shared_ptr<Device> plug(const DeviceModel &model)
{
    auto device = std::make_shared<VirtualDevice>(model);
    std::lock_guard<std::mutex> lock(gMutex);
    gDevices.push_back(device);
    return device;
}

void reset()
{
    std::vector<std::shared_ptr<LiveView>> views;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        for (auto &entry : gLiveViews)
            views.push_back(entry.second);
        gLiveViews.clear();
        gDevices.clear();
        gLogins.clear();
        gLocalAddresses = {"127.0.0.1"};
        gFailLocalAddresses = false;
    }
    for (auto &view : views) {
        {
            std::lock_guard<std::mutex> lock(view->mutex);
            view->stop = true;
        }
        view->wake.notify_all();
        if (view->thread.joinable())
            view->thread.join();
    }
}

void setLocalAddresses(const std::vector<std::string> &addresses)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLocalAddresses = addresses;
}

void failLocalAddresses(bool fail)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gFailLocalAddresses = fail;
}

int activeLogins()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return int(gLogins.size());
}

int activeRealPlays()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return int(gLiveViews.size());
}

} // namespace hcnetsim

using namespace hcnetsim;

int NET_DVR_Init()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gInitialised = true;
    return 1;
}

int NET_DVR_Cleanup()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gInitialised = false;
    return 1;
}

int NET_DVR_GetLocalIP(char addresses[NET_DVR_LOCAL_ADDRESSES][NET_DVR_LOCAL_ADDRESS_BYTES], uint32_t *count, int *)
{
    if (!addresses || !count)
        return fail(NET_DVR_PARAMETER_ERROR);
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFailLocalAddresses || !gInitialised) {
        *count = 0;
        return fail(gInitialised ? NET_DVR_NOSUPPORT : NET_DVR_NOINIT);
    }
    const size_t n = std::min(gLocalAddresses.size(), size_t(NET_DVR_LOCAL_ADDRESSES));
    for (size_t i = 0; i < n; ++i) {
        std::memset(addresses[i], 0, NET_DVR_LOCAL_ADDRESS_BYTES);
        std::strncpy(addresses[i], gLocalAddresses[i].c_str(), NET_DVR_LOCAL_ADDRESS_BYTES - 1);
    }
    *count = uint32_t(n);
    return 1;
}

int NET_DVR_SetValidIP(uint32_t, int) { return 1; }
int NET_DVR_SetLogToFile(int, const char *, int) { return 1; }
int NET_DVR_SetLogPrint(int) { return 1; }
int NET_DVR_SetConnectTime(uint32_t, uint32_t) { return 1; }
int NET_DVR_SetReconnect(uint32_t, int) { return 1; }

int32_t NET_DVR_Login_V40(const NET_DVR_USER_LOGIN_INFO *login, uint8_t *deviceInfo)
{
    if (!login || !deviceInfo)
        return fail(NET_DVR_PARAMETER_ERROR) - 1;
    const std::string address(login->sDeviceAddress, strnlen(login->sDeviceAddress, NET_DVR_ADDRESS_BYTES));
    const std::string password(login->sPassword, strnlen(login->sPassword, sizeof login->sPassword));
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto &device : gDevices) {
        if (device->model().address != address)
            continue;
        if (device->takeLoginFailure() || login->wPort != 8000) {
            tLastError = NET_DVR_NETWORK_FAIL_CONNECT;
            return -1;
        }
        if (password != device->model().password || std::string(login->sUserName) != "admin") {
            tLastError = NET_DVR_PASSWORD_ERROR;
            return -1;
        }
        std::memset(deviceInfo, 0, NET_DVR_DEVICEINFO_BYTES);
        std::strncpy(reinterpret_cast<char *>(deviceInfo), device->model().serial.c_str(), 47);
        device->record("Login");
        const int32_t id = gNextLogin++;
        gLogins[id] = device;
        return id;
    }
    tLastError = NET_DVR_NETWORK_FAIL_CONNECT;
    return -1;
}

int NET_DVR_Logout(int32_t userId)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gLogins.erase(userId) ? 1 : fail(NET_DVR_USER_NOT_LOGIN);
}

uint32_t NET_DVR_GetLastError()
{
    return tLastError;
}

int NET_DVR_GetDVRConfig(int32_t userId, uint32_t command, int32_t channel, void *buffer, uint32_t size,
                         uint32_t *returned)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    if (!buffer)
        return fail(NET_DVR_PARAMETER_ERROR);
    auto *bytes = static_cast<uint8_t *>(buffer);
    if (command == NET_DVR_GET_RULE_TEMPERATURE) {
        float values[3];
        if (size < 12 || !device->ruleTemperature(channel, values))
            return fail(NET_DVR_NOSUPPORT);
        std::memcpy(bytes, values, 12);
        if (returned)
            *returned = 12;
        return 1;
    }
    if (command == NET_DVR_GET_DEVICECFG) {
        if (size < 132)
            return fail(NET_DVR_PARAMETER_ERROR);
        std::memset(bytes, 0, size);
        bytes[124] = device->model().twoChannel ? 2 : 1;
        return 1;
    }
    // Other blocks come back as last written (zeros at first).
    const std::vector<uint8_t> stored = device->dvrConfig(command + 1);
    std::memset(bytes, 0, size);
    // Nothing written yet: an empty block has no data pointer to copy from.
    if (!stored.empty())
        std::memcpy(bytes, stored.data(), std::min<size_t>(size, stored.size()));
    if (returned)
        *returned = size;
    device->record("GetDVRConfig " + std::to_string(command) + " " + std::to_string(channel));
    return 1;
}

int NET_DVR_SetDVRConfig(int32_t userId, uint32_t command, int32_t channel, const void *buffer, uint32_t size)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    if (!buffer)
        return fail(NET_DVR_PARAMETER_ERROR);
    device->storeDvrConfig(command, buffer, size);
    device->record("SetDVRConfig " + std::to_string(command) + " " + std::to_string(channel));
    return 1;
}

int NET_DVR_GetDeviceConfig(int32_t userId, uint32_t command, uint32_t, const void *, uint32_t, uint32_t *status,
                            void *output, uint32_t outputSize)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    if (command != NET_DVR_GET_STREAM_INFO || !output || outputSize < 40)
        return fail(NET_DVR_PARAMETER_ERROR);
    auto *bytes = static_cast<uint8_t *>(output);
    std::memset(bytes, 0, outputSize);
    const int code = device->model().resolutionCode;
    if (code < 255)
        bytes[9] = uint8_t(code);
    else
        putLe32(bytes + 36, uint32_t(code));
    if (status)
        *status = 0;
    return 1;
}

int NET_DVR_GetSTDConfig(int32_t userId, uint32_t command, NET_DVR_STD_CONFIG *config)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    if (!config || !config->lpOutBuffer)
        return fail(NET_DVR_PARAMETER_ERROR);
    if (command == NET_DVR_GET_THERMOMETRY_BASICPARAM && config->dwOutSize >= kParameterBytes) {
        device->loadParameters(config->lpOutBuffer, config->dwOutSize);
        return 1;
    }
    if (command == NET_DVR_GET_THERMOMETRY_PRESETINFO && config->dwOutSize >= kRuleBytes) {
        if (device->failsRuleReads())
            return fail(NET_DVR_NOSUPPORT);
        device->loadRules(config->lpOutBuffer, config->dwOutSize);
        return 1;
    }
    return fail(NET_DVR_NOSUPPORT);
}

int NET_DVR_SetSTDConfig(int32_t userId, uint32_t command, NET_DVR_STD_CONFIG *config)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    if (!config || !config->lpInBuffer)
        return fail(NET_DVR_PARAMETER_ERROR);
    device->record("SetSTDConfig " + std::to_string(command));
    if (command == NET_DVR_SET_THERMOMETRY_BASICPARAM && config->dwInSize >= kParameterBytes) {
        device->storeParameters(config->lpInBuffer, config->dwInSize);
        return 1;
    }
    if (command == NET_DVR_SET_THERMOMETRY_PRESETINFO && config->dwInSize >= kRuleBytes) {
        device->storeRules(config->lpInBuffer, config->dwInSize);
        return 1;
    }
    if (command == NET_DVR_SET_THERMAL_BASIC)
        return 1;
    return fail(NET_DVR_NOSUPPORT);
}

int32_t NET_DVR_RealPlay_V40(int32_t userId, const uint8_t *preview, REALDATACALLBACK callback, void *user)
{
    auto device = deviceOf(userId);
    if (!device)
        return -1;
    if (!preview || !callback || device->refusesRealPlay()) {
        tLastError = NET_DVR_NOSUPPORT;
        return -1;
    }
    int32_t channel = 0;
    std::memcpy(&channel, preview, 4);
    device->record("RealPlay " + std::to_string(channel));
    auto view = std::make_shared<LiveView>();
    view->device = std::static_pointer_cast<VirtualDevice>(device);
    view->callback = callback;
    view->user = user;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        view->handle = gNextLiveView++;
        gLiveViews[view->handle] = view;
    }
    view->thread = std::thread([view] { view->run(); });
    return view->handle;
}

int NET_DVR_StopRealPlay(int32_t realHandle)
{
    std::shared_ptr<LiveView> view;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gLiveViews.find(realHandle);
        if (it == gLiveViews.end())
            return fail(NET_DVR_PARAMETER_ERROR);
        view = it->second;
        gLiveViews.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(view->mutex);
        view->stop = true;
    }
    view->wake.notify_all();
    if (view->thread.joinable() && view->thread.get_id() != std::this_thread::get_id())
        view->thread.join();
    return 1;
}

int NET_DVR_FocusOnePush(int32_t userId, int32_t channel)
{
    auto device = deviceOf(userId);
    if (!device)
        return 0;
    device->record("FocusOnePush " + std::to_string(channel));
    return 1;
}
