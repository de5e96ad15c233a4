#include "thermalsim.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <thread>

namespace thermalsim {

namespace {
const char *const kObjectsPrefix = "/isp/instrument/objects/";

std::string compact(const Json::Value &value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, value);
}

bool parse(const std::string &text, Json::Value &value)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

HttpReply json(int status, const Json::Value &value)
{
    return {status, compact(value) + "\n"};
}

HttpReply error(int status, const char *text)
{
    Json::Value value;
    value["error"] = text;
    return json(status, value);
}

bool startsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

void putLe32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}
} // namespace

Simulator::Simulator(Options options)
    : m_options(std::move(options)),
      m_server([this](const HttpRequest &r) { return handle(r); },
               [this](int fd, const std::string &line) { streamTo(fd, line); }),
      m_background(m_options.background)
{
    m_config["emissivity"] = 0.95;
    m_config["distance"] = 2.0;
    m_config["reflect-t"] = 25;
    m_config["ambient-t"] = 25;
}

Simulator::~Simulator()
{
    stop();
}

bool Simulator::start()
{
    return m_server.start(m_options.host, m_options.port);
}

void Simulator::stop()
{
    m_server.stop();
}

std::string Simulator::address() const
{
    return m_options.host + ":" + std::to_string(port());
}

void Simulator::setBackground(double temperature)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_background = temperature;
}

void Simulator::addHotSpot(const HotSpot &spot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spots.push_back(spot);
}

void Simulator::clearHotSpots()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_spots.clear();
}

double Simulator::temperatureAt(int x, int y) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return temperatureLocked(x, y);
}

double Simulator::temperatureLocked(int x, int y) const
{
    double t = m_background;
    for (const HotSpot &s : m_spots) {
        const double dx = x - s.x;
        const double dy = y - s.y;
        if (dx * dx + dy * dy <= double(s.radius) * s.radius)
            t = std::max(t, s.temperature);
    }
    return t;
}

uint16_t Simulator::rawOf(double temperature)
{
    const double raw = std::round((temperature + 100.0) * 10.0);
    return uint16_t(std::clamp(raw, 0.0, 65535.0));
}

std::vector<uint16_t> Simulator::rawFrame() const
{
    std::vector<uint16_t> frame(size_t(m_options.width) * m_options.height);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int y = 0; y < m_options.height; ++y)
        for (int x = 0; x < m_options.width; ++x)
            frame[size_t(y) * m_options.width + x] = rawOf(temperatureLocked(x, y));
    return frame;
}

Json::Value Simulator::config() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_config;
}

Json::Value Simulator::object(const std::string &kind, const std::string &label) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto k = m_objects.find(kind);
    if (k == m_objects.end())
        return Json::Value();
    auto o = k->second.find(label);
    return o == k->second.end() ? Json::Value() : o->second;
}

std::string Simulator::calibrationMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calibrationMode;
}

int Simulator::calibrations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calibrations;
}

std::vector<RecordedRequest> Simulator::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void Simulator::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

int Simulator::countRequests(const std::string &method, const std::string &target) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const RecordedRequest &r) {
        return r.method == method && r.target == target;
    }));
}

void Simulator::failRequests(const std::string &prefix, int status, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.push_back({prefix, status, count, false, {}});
}

void Simulator::setReply(const std::string &prefix, int status, const std::string &body)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.push_back({prefix, status, -1, true, body});
}

void Simulator::clearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
}

void Simulator::setSilent(bool silent)
{
    m_server.setSilent(silent);
}

void Simulator::setStreamEnabled(bool enabled)
{
    m_streamEnabled = enabled;
}

HttpReply Simulator::handle(const HttpRequest &request)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back({request.method, request.target, request.body, request.authorization});
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
            if (!startsWith(request.target, it->prefix) || it->count == 0)
                continue;
            const HttpReply reply{it->status, it->canned ? it->body : std::string()};
            if (it->count > 0 && --it->count == 0)
                m_failures.erase(it);
            return reply;
        }
    }
    // A body of unexpected shape must not end the simulator's thread.
    try {
        return route(request);
    } catch (const std::exception &) {
        return error(400, "malformed object");
    }
}

HttpReply Simulator::route(const HttpRequest &r)
{
    const std::string &t = r.target;
    if (r.method == "GET" && t == "/admin/boot-id") {
        Json::Value v;
        v["boot-id"] = "thermalsim";
        return json(200, v);
    }
    if (r.method == "GET" && t == "/sensor/dimension") {
        Json::Value v;
        v["w"] = m_options.width;
        v["h"] = m_options.height;
        return json(200, v);
    }
    if (t == "/isp/instrument/jconfig") {
        if (r.method == "GET")
            return json(200, config());
        if (r.method == "PUT") {
            Json::Value body;
            if (!parse(r.body, body) || !body.isObject())
                return error(400, "object expected");
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const std::string &key : body.getMemberNames())
                m_config[key] = body[key];
            return json(200, Json::Value(Json::objectValue));
        }
    }
    if (r.method == "PUT" && t == "/sensor/cali-mode") {
        Json::Value body;
        if (!parse(r.body, body) || !body.isString() || (body.asString() != "auto" && body.asString() != "manual"))
            return error(400, "\"auto\" or \"manual\" expected");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calibrationMode = body.asString();
        return json(200, body);
    }
    if (r.method == "POST" && t == "/sensor/cali") {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_calibrations;
        return json(200, Json::Value(Json::objectValue));
    }
    if (r.method == "GET" && t == "/stream/video/raw") {
        Json::Value v;
        v["max-packet-size"] = m_options.maxPacketSize;
        v["port"] = streamPort();
        return json(200, v);
    }
    if (startsWith(t, kObjectsPrefix))
        return objectRequest(r, t.substr(std::string(kObjectsPrefix).size()));
    return error(404, "no such resource");
}

HttpReply Simulator::objectRequest(const HttpRequest &r, const std::string &rest)
{
    const size_t slash = rest.find('/');
    if (slash == std::string::npos)
        return error(404, "no such object kind");
    const std::string kindSegment = rest.substr(0, slash);
    if (kindSegment != "points" && kindSegment != "regions" && kindSegment != "lines")
        return error(404, "no such object kind");
    std::string label = rest.substr(slash + 1);
    const size_t query = label.find('?');
    const bool wantsValue = query != std::string::npos && label.substr(query + 1) == "value";
    if (query != std::string::npos)
        label.resize(query);
    if (label.empty())
        return error(404, "no label");

    if (r.method == "PUT") {
        Json::Value body;
        if (!parse(r.body, body) || !body.isObject() || !body["label"].isString() || body["label"].asString() != label)
            return error(400, "object with its label expected");
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &objects = m_objects[kindSegment];
        const bool created = objects.find(label) == objects.end();
        objects[label] = body;
        return json(created ? 201 : 200, body);
    }
    if (r.method == "GET") {
        const Json::Value stored = object(kindSegment, label);
        if (stored.isNull())
            return error(404, "no such object");
        if (!wantsValue)
            return json(200, stored);
        Json::Value reply = stored;
        if (!measure(stored, kindSegment, reply))
            return error(400, "object outside the picture");
        return json(200, reply);
    }
    return error(404, "method not served");
}

bool Simulator::measure(const Json::Value &object, const std::string &kind, Json::Value &reply) const
{
    const double offset = object["offset"].isNumeric() ? object["offset"].asDouble() : 0.0;
    if (kind == "points") {
        const Json::Value &pos = object["pos"];
        if (!pos["x"].isNumeric() || !pos["y"].isNumeric())
            return false;
        const int x = pos["x"].asInt();
        const int y = pos["y"].asInt();
        if (x < 0 || y < 0 || x >= m_options.width || y >= m_options.height)
            return false;
        reply["t"] = temperatureAt(x, y) + offset;
        return true;
    }
    const Json::Value &polygon = object["polygon"];
    if (!polygon.isArray() || polygon.empty())
        return false;
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (const Json::Value &p : polygon) {
        if (!p["x"].isNumeric() || !p["y"].isNumeric())
            return false;
        left = std::min(left, p["x"].asDouble());
        right = std::max(right, p["x"].asDouble());
        top = std::min(top, p["y"].asDouble());
        bottom = std::max(bottom, p["y"].asDouble());
    }
    const int x0 = std::max(0, int(std::ceil(left)));
    const int y0 = std::max(0, int(std::ceil(top)));
    const int x1 = std::min(m_options.width - 1, int(std::floor(right)));
    const int y1 = std::min(m_options.height - 1, int(std::floor(bottom)));
    if (x0 > x1 || y0 > y1)
        return false;
    double lowest = 1e9, highest = -1e9, sum = 0;
    int count = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const double t = temperatureLocked(x, y);
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
            sum += t;
            ++count;
        }
    // The stored flags ("min": true ...) become the measured values.
    const double values[3] = {lowest, highest, sum / count};
    const char *keys[3] = {"min", "max", "avg"};
    for (int i = 0; i < 3; ++i) {
        Json::Value measured(Json::objectValue);
        measured["t"] = values[i] + offset;
        reply[keys[i]] = measured;
    }
    return true;
}

void Simulator::streamTo(int fd, const std::string &requestLine)
{
    if (requestLine != "STREAM /video/raw" || !m_streamEnabled)
        return;
    ++m_streamConnections;
    const auto period = std::chrono::duration<double>(1.0 / std::max(0.1, m_options.framesPerSecond));
    auto next = std::chrono::steady_clock::now();
    while (!m_server.stopping() && m_streamEnabled) {
        const std::vector<uint16_t> frame = rawFrame();
        std::string packet = "RAW1";
        putLe32(packet, uint32_t(m_options.width));
        putLe32(packet, uint32_t(m_options.height));
        putLe32(packet, uint32_t(frame.size() * 2));
        packet.reserve(packet.size() + frame.size() * 2);
        for (uint16_t v : frame) {
            packet.push_back(char(v & 0xff));
            packet.push_back(char(v >> 8));
        }
        size_t sent = 0;
        while (sent < packet.size()) {
            const ssize_t n = send(fd, packet.data() + sent, packet.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
        ++m_framesSent;
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
        // Sleeps in short steps so that a stop or a dropped stream ends it soon.
        while (std::chrono::steady_clock::now() < next && !m_server.stopping() && m_streamEnabled)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace thermalsim
