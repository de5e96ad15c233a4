#pragma once
// A thermal camera simulator: serves the REST thermal camera's HTTP API on
// host:port and its raw 16-bit video stream on host:port+1, computed from its
// own scene (a background temperature and hot spots). It keeps the camera
// configuration and the measurement objects it is given, records every
// request, and can fail requests, go silent or drop the stream, so that
// tests reach every error path.
//
// Raw value of a pixel: (temperature + 100) x 10, rounded.
// Thread-safety: every public member may be called from any thread.
#include "httpserver.h"

#include <json/json.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace thermalsim {

struct HotSpot
{
    int x = 0;
    int y = 0;
    int radius = 10;
    double temperature = 80.0;
};

struct RecordedRequest
{
    std::string method;
    std::string target;
    std::string body;
    std::string authorization;
};

struct Options
{
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free pair of ports
    int width = 320;
    int height = 240;
    double background = 25.0;
    double framesPerSecond = 10.0;
    int maxPacketSize = 8192;
};

class Simulator
{
public:
    explicit Simulator(Options options = Options());
    ~Simulator();

    bool start();
    void stop();
    int port() const { return m_server.port(); }
    int streamPort() const { return m_server.port() + 1; }
    // "host:port", the address to give the driver.
    std::string address() const;

    // ---- scene
    void setBackground(double temperature);
    void addHotSpot(const HotSpot &spot);
    void clearHotSpots();
    double temperatureAt(int x, int y) const;
    static uint16_t rawOf(double temperature);
    // The raw frame the stream sends next.
    std::vector<uint16_t> rawFrame() const;

    // ---- what the camera holds
    Json::Value config() const;
    // kind: "points", "regions" or "lines"; null when absent.
    Json::Value object(const std::string &kind, const std::string &label) const;
    std::string calibrationMode() const;
    int calibrations() const;

    // ---- requests
    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    // Requests whose method and target (query included) match exactly.
    int countRequests(const std::string &method, const std::string &target) const;

    // ---- failures
    // The next count requests whose target starts with prefix get status and
    // an empty body (count -1: all of them until cleared).
    void failRequests(const std::string &prefix, int status, int count = -1);
    // Requests whose target starts with prefix get this status and body as
    // they are (for replies of the wrong type or size).
    void setReply(const std::string &prefix, int status, const std::string &body);
    void clearFailures();
    // Accepts connections and never answers while silent.
    void setSilent(bool silent);
    // Requests that went unanswered because the camera was silent.
    int unansweredRequests() const { return m_server.unansweredConnections(); }
    // Off: drops the stream connection and sends no frames until on again.
    void setStreamEnabled(bool enabled);
    uint64_t framesSent() const { return m_framesSent; }
    int streamConnections() const { return m_streamConnections; }

private:
    HttpReply handle(const HttpRequest &request);
    HttpReply route(const HttpRequest &request);
    HttpReply objectRequest(const HttpRequest &request, const std::string &rest);
    void streamTo(int fd, const std::string &requestLine);
    double temperatureLocked(int x, int y) const;
    bool measure(const Json::Value &object, const std::string &kind, Json::Value &reply) const;

    struct Failure
    {
        std::string prefix;
        int status;
        int count;
        bool canned;
        std::string body;
    };

    Options m_options;
    HttpServer m_server;
    mutable std::mutex m_mutex; // guards everything below up to the atomics
    double m_background;
    std::vector<HotSpot> m_spots;
    Json::Value m_config;
    std::map<std::string, std::map<std::string, Json::Value>> m_objects; // kind -> label -> object
    std::string m_calibrationMode = "auto";
    int m_calibrations = 0;
    std::vector<RecordedRequest> m_requests;
    std::vector<Failure> m_failures;
    std::atomic<bool> m_streamEnabled{true};
    std::atomic<uint64_t> m_framesSent{0};
    std::atomic<int> m_streamConnections{0};
};

} // namespace thermalsim
