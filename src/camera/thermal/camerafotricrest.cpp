#include "camera/thermal/camerafotricrest.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <cctype>
#include <cstring>

namespace {
const char *const kObjectsPath = "/isp/instrument/objects/";

bool isSuccess(int status) { return status == 200 || status == 201; }

// A connection whose request waits at most timeoutMs (0: the library's default).
struct TimedConnection : RestConnection
{
    TimedConnection(const std::string &host, uint16_t port, int timeoutMs) : RestConnection(host, port)
    {
        if (timeoutMs > 0)
            setTimeout(timeoutMs);
    }
};
} // namespace

RestConnection::RestConnection(const std::string &host, uint16_t port)
    : peerText(host + ":" + std::to_string(port))
{
    connectionHandle = restc_create_connection(host.c_str(), port);
    if (!connectionHandle)
        return;
    exchangeBuffer = std::make_unique<char[]>(kBufferBytes);
    Json::CharReaderBuilder builder;
    jsonReader.reset(builder.newCharReader());
}

RestConnection::~RestConnection()
{
    restc_destroy_connection(connectionHandle);
}

void RestConnection::setTimeout(int milliseconds)
{
    restc_set_timeout(connectionHandle, milliseconds);
}

void RestConnection::setAuthorization(const std::string &user, const std::string &password)
{
    restc_set_authroization(user.c_str(), password.c_str());
}

std::string RestConnection::compactText(const Json::Value &body)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, body) + "\n";
}

void RestConnection::logRefusedReply(const std::string &path, const std::string &why) const
{
    qWarning().noquote() << "thermal camera" << QString::fromStdString(peerText) << QString::fromStdString(path)
                         << "reply not understood:" << QString::fromStdString(why);
}

bool RestConnection::parseReply(const std::string &path, int length, Json::Value &value)
{
    if (!jsonReader || length <= 0 || length > kBufferBytes) {
        logRefusedReply(path, "no body");
        return false;
    }
    Json::Value parsed;
    std::string errors;
    const char *begin = exchangeBuffer.get();
    // The reader throws for input beyond its limits (nesting deeper than
    // its stack limit): the camera's bytes must never end the program.
    bool ok = false;
    try {
        ok = jsonReader->parse(begin, begin + length, &parsed, &errors);
    } catch (const std::exception &e) {
        errors = e.what();
    }
    if (!ok) {
        logRefusedReply(path, errors.substr(0, 200));
        return false;
    }
    value = parsed;
    return true;
}

bool RestConnection::getJson(const std::string &path, Json::Value &value, int &status)
{
    int length = 0;
    status = restc_get(connectionHandle, path.c_str(), 0, exchangeBuffer.get(), kBufferBytes, &length);
    return status == 200 && length != 0 && parseReply(path, length, value);
}

bool RestConnection::postJson(const std::string &path, const Json::Value &body, Json::Value *reply, int &status)
{
    return sendJson(restc_post, path, body, reply, status);
}

bool RestConnection::putJson(const std::string &path, const Json::Value &body, Json::Value *reply, int &status)
{
    return sendJson(restc_put, path, body, reply, status);
}

bool RestConnection::sendJson(RequestFunction request, const std::string &path, const Json::Value &body,
                              Json::Value *reply, int &status)
{
    const std::string text = compactText(body);
    if (text.size() > size_t(kBufferBytes)) {
        status = kBodyTooLarge;
        return false;
    }
    if (!connectionHandle) {
        status = RESTC_TRANSPORT_ERROR;
        return false;
    }
    std::memcpy(exchangeBuffer.get(), text.data(), text.size());
    int length = int(text.size());
    status = request(connectionHandle, path.c_str(), 0, exchangeBuffer.get(), kBufferBytes, &length);
    if (!isSuccess(status))
        return false;
    return !reply || parseReply(path, length, *reply);
}

ThermalRestClient::ThermalRestClient(const std::string &hostText, const std::string &userName,
                                     const std::string &userPassword)
    : host(hostText), user(userName), password(userPassword)
{
    // "a.b.c.d:port" names a camera on another API port; a bare IPv6
    // address (several colons) keeps the fixed ports.
    const size_t colon = hostText.rfind(':');
    if (colon != std::string::npos && hostText.find(':') == colon) {
        const std::string digits = hostText.substr(colon + 1);
        const bool numeric = !digits.empty() && digits.size() <= 5
            && std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
        const long value = numeric ? std::stol(digits) : 0;
        if (value > 0 && value < 65535) {
            host = hostText.substr(0, colon);
            port = uint16_t(value);
            streamPort = uint16_t(value + 1);
        }
    }
    RestConnection::setAuthorization(user, password);
    RestConnection connection(host, port);
    connection.setTimeout(kProbeTimeoutMs);
    const char *path = "/sensor/dimension";
    Json::Value size;
    int status = 0;
    if (!connection.getJson(path, size, status))
        return;
    int64_t w = 0;
    int64_t h = 0;
    // Beyond what any sensor has, a size is a broken reply, not a frame.
    if (integerMember(size, "w", 1, kMaxFrameSide, w) && integerMember(size, "h", 1, kMaxFrameSide, h)) {
        frameWidth = int(w);
        frameHeight = int(h);
    } else {
        connection.logRefusedReply(path, "no frame size of 1 to " + std::to_string(kMaxFrameSide) + " pixels");
    }
}

ThermalRestClient::~ThermalRestClient()
{
    stopStream();
}

bool ThermalRestClient::probe(int timeoutMs)
{
    TimedConnection connection(host, port, timeoutMs);
    const char *path = "/admin/boot-id";
    Json::Value reply;
    int status = 0;
    if (!connection.getJson(path, reply, status))
        return false;
    // Any web server answers 200; a camera names its boot (an object or a
    // text).
    if (!reply.isObject() && !reply.isString()) {
        connection.logRefusedReply(path, "no boot id");
        return false;
    }
    return true;
}

int ThermalRestClient::getConfig(Json::Value &value, int timeoutMs)
{
    TimedConnection connection(host, port, timeoutMs);
    const char *path = "/isp/instrument/jconfig";
    int status = 0;
    Json::Value reply;
    if (!connection.getJson(path, reply, status))
        return status == 200 ? RestConnection::kReplyNotUnderstood : status; // 200 without a body: no configuration
    if (!reply.isObject()) {
        connection.logRefusedReply(path, "no object");
        return RestConnection::kReplyNotUnderstood;
    }
    value = reply;
    return status;
}

int ThermalRestClient::putConfig(const Json::Value &object, int timeoutMs)
{
    TimedConnection connection(host, port, timeoutMs);
    int status = 0;
    connection.putJson("/isp/instrument/jconfig", object, nullptr, status);
    return status;
}

int ThermalRestClient::getObject(Json::Value &value, int kind, const std::string &label, int timeoutMs)
{
    const char *segment = kindSegment(kind);
    if (!segment || !plainLabel(label))
        return 404;
    TimedConnection connection(host, port, timeoutMs);
    const std::string path = std::string(kObjectsPath) + segment + label + "?value";
    int status = 0;
    Json::Value reply;
    const bool parsed = connection.getJson(path, reply, status);
    if (status != 200)
        return status;
    if (!parsed)
        return RestConnection::kReplyNotUnderstood; // 200 without a body
    if (!reply.isObject()) {
        connection.logRefusedReply(path, "no object");
        return RestConnection::kReplyNotUnderstood;
    }
    value = reply;
    return status;
}

int ThermalRestClient::putObject(const Json::Value &object, int kind, int timeoutMs)
{
    const char *segment = kindSegment(kind);
    if (!segment || !object.isObject() || !object["label"].isString() || !plainLabel(object["label"].asString()))
        return 404;
    TimedConnection connection(host, port, timeoutMs);
    int status = 0;
    connection.putJson(std::string(kObjectsPath) + segment + object["label"].asString(), object, nullptr, status);
    return status;
}

int ThermalRestClient::setCalibrationMode(bool manual, int timeoutMs)
{
    RestConnection::setAuthorization(std::string(), std::string());
    TimedConnection connection(host, port, timeoutMs);
    int status = 0;
    connection.putJson("/sensor/cali-mode", Json::Value(manual ? "manual" : "auto"), nullptr, status);
    return status;
}

int ThermalRestClient::calibrate(int timeoutMs)
{
    TimedConnection connection(host, port, timeoutMs);
    int status = 0;
    connection.postJson("/sensor/cali", Json::Value(Json::nullValue), nullptr, status);
    return status;
}

bool ThermalRestClient::startStream(streamsdk_callback callback, void *userPointer, int timeoutMs)
{
    if (streamHandle)
        return true;
    streamsdk_handle handle = nullptr;
    if (streamsdk_create_stream(host.c_str(), streamPort, &handle) != 0)
        return false;
    TimedConnection connection(host, port, timeoutMs);
    const char *path = "/stream/video/raw";
    Json::Value reply;
    int status = 0;
    int64_t packetSize = 0;
    if (connection.getJson(path, reply, status) && !integerMember(reply, "max-packet-size", 1, 1 << 24, packetSize))
        connection.logRefusedReply(path, "no packet size of 1 to 16777216 bytes");
    // Without a packet size the stream could read nothing: none is started.
    if (packetSize < 1
        || streamsdk_start_stream(handle, "/video/raw", int32_t(packetSize), callback, userPointer) != 0) {
        qWarning().noquote() << "thermal camera" << QString::fromStdString(host) << "stream not started, status"
                             << status;
        streamsdk_destroy_stream(handle);
        return false;
    }
    streamHandle = handle;
    return true;
}

void ThermalRestClient::stopStream()
{
    if (!streamHandle)
        return;
    streamsdk_stop_stream(streamHandle);
    streamsdk_destroy_stream(streamHandle);
    streamHandle = nullptr;
}

bool ThermalRestClient::integerMember(const Json::Value &value, const char *key, int64_t lowest, int64_t highest,
                                      int64_t &out)
{
    if (!value.isObject())
        return false;
    const Json::Value &member = value[key];
    // isInt64 (not isIntegral): an unsigned number above the signed range
    // would make the conversion throw.
    if (!member.isInt64())
        return false;
    const int64_t number = member.asInt64();
    if (number < lowest || number > highest)
        return false;
    out = number;
    return true;
}

bool ThermalRestClient::plainLabel(const std::string &label)
{
    if (label.empty() || label.size() > 64)
        return false;
    return std::all_of(label.begin(), label.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

const char *ThermalRestClient::kindSegment(int kind)
{
    switch (kind) {
    case Points: return "points/";
    case Regions: return "regions/";
    case Lines: return "lines/";
    default: return nullptr;
    }
}
