#pragma once
// The REST thermal camera's HTTP API and raw stream, as the driver uses them.
//
// RestConnection: one connection of the REST client functions (restc_) with a
// fixed 1,024-byte exchange buffer and JsonCpp bodies (compact, one line feed
// at the end). ThermalRestClient: one operation per request of the camera's
// API, each on a connection of its own, plus start and stop of the raw video
// stream (streamsdk_).
//
// Failures are never reported as success: a body longer than the buffer is
// not sent and its status is kBodyTooLarge; a reply that is not valid JSON of
// the expected type (nested deeper than the reader allows, a number no
// 64-bit integer holds, a text where an object belongs ...) makes the
// operation fail with kReplyNotUnderstood and one warning naming the path.
// Every request blocks the calling thread for at most its time-out.
#include "platform/restc/restc.h"
#include "platform/streamsdk/streamsdk.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

class RestConnection
{
public:
    static constexpr int kBufferBytes = 1024;
    // Status of a body that was not sent because it exceeds the buffer.
    static constexpr int kBodyTooLarge = RESTC_BAD_REQUEST;
    // Status of a request whose reply was not what the operation expects.
    static constexpr int kReplyNotUnderstood = RESTC_BAD_REQUEST;

    RestConnection(const std::string &host, uint16_t port);
    ~RestConnection();
    RestConnection(const RestConnection &) = delete;
    RestConnection &operator=(const RestConnection &) = delete;

    bool isConnected() const { return connectionHandle != nullptr; }
    void setTimeout(int milliseconds);
    // "host:port", for log lines.
    const std::string &peer() const { return peerText; }
    // The one warning of a request whose reply is refused.
    void logRefusedReply(const std::string &path, const std::string &why) const;
    // Concerns every connection of the process.
    static void setAuthorization(const std::string &user, const std::string &password);

    // status := the reply's status; on 200 with a body the body is parsed
    // into value. True only when value was filled; a body that cannot be
    // parsed is logged once.
    bool getJson(const std::string &path, Json::Value &value, int &status);
    // reply may be null. On 200 or 201 a wanted reply is parsed into it.
    bool postJson(const std::string &path, const Json::Value &body, Json::Value *reply, int &status);
    bool putJson(const std::string &path, const Json::Value &body, Json::Value *reply, int &status);

    // The compact text a body is sent as.
    static std::string compactText(const Json::Value &body);

private:
    using RequestFunction = int (*)(restc_connection *, const char *, int, char *, int, int *);
    bool sendJson(RequestFunction request, const std::string &path, const Json::Value &body, Json::Value *reply,
                  int &status);
    bool parseReply(const std::string &path, int length, Json::Value &value);

    std::string peerText;
    restc_connection *connectionHandle = nullptr;
    std::unique_ptr<char[]> exchangeBuffer;
    std::unique_ptr<Json::CharReader> jsonReader;
};

class ThermalRestClient
{
public:
    static constexpr uint16_t kApiPort = 10080;
    static constexpr uint16_t kStreamPort = 10081;
    static constexpr int kProbeTimeoutMs = 500;
    enum ObjectKind { Points = 0, Regions = 1, Lines = 2 };

    // host: the camera's address, optionally with ":port" for the API (the
    // stream is then on the port after it), as a simulator is reached.
    // Sets the credentials and reads the frame size (0 x 0 when that fails).
    ThermalRestClient(const std::string &host, const std::string &user, const std::string &password);
    ~ThermalRestClient();
    ThermalRestClient(const ThermalRestClient &) = delete;
    ThermalRestClient &operator=(const ThermalRestClient &) = delete;

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }
    const std::string &hostName() const { return host; }
    uint16_t apiPort() const { return port; }

    // timeoutMs: the longest wait of the one request; 0 keeps the library's
    // default. The operations share no state but the stream: any thread may
    // make them while another makes others.
    bool probe(int timeoutMs = kProbeTimeoutMs);
    int getConfig(Json::Value &value, int timeoutMs = 0);
    int putConfig(const Json::Value &object, int timeoutMs = 0);
    int getObject(Json::Value &value, int kind, const std::string &label, int timeoutMs = 0);
    // 404 without a request when "label" is missing, not a text, or holds
    // anything but letters, digits, '-' and '_' (it becomes a path segment).
    int putObject(const Json::Value &object, int kind, int timeoutMs = 0);
    int setCalibrationMode(bool manual, int timeoutMs = 0);
    int calibrate(int timeoutMs = 0);
    // Starts the raw stream once; false (no stream left behind) when the
    // stream cannot be made or the camera names no usable packet size.
    bool startStream(streamsdk_callback callback, void *user, int timeoutMs = 0);
    void stopStream();
    bool isStreaming() const { return streamHandle != nullptr; }

    // A sensor side beyond this is a broken reply (the stream refuses such
    // frames too).
    static constexpr int kMaxFrameSide = int(STREAMSDK_MAX_SIDE);

    static bool plainLabel(const std::string &label);
    // value[key] when it is an integer within lowest..highest; false (out
    // untouched) for a missing key, another type or a number out of range.
    static bool integerMember(const Json::Value &value, const char *key, int64_t lowest, int64_t highest,
                              int64_t &out);
    static const char *kindSegment(int kind);

private:
    std::string host;
    uint16_t port = kApiPort;
    uint16_t streamPort = kStreamPort;
    std::string user;
    std::string password;
    int frameWidth = 0;
    int frameHeight = 0;
    streamsdk_handle streamHandle = nullptr;
};
