#include "camera/camerafotricrest.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
const char *const kObjectsPath = "/isp/instrument/objects/";

bool isSuccess(int status) { return status == 200 || status == 201; }
} // namespace

RestConnection::RestConnection(const std::string &host, uint16_t port)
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

bool RestConnection::parseReply(int length, Json::Value &value)
{
    if (!jsonReader || length <= 0 || length > kBufferBytes)
        return false;
    Json::Value parsed;
    std::string errors;
    const char *begin = exchangeBuffer.get();
    if (!jsonReader->parse(begin, begin + length, &parsed, &errors))
        return false;
    value = parsed;
    return true;
}

bool RestConnection::getJson(const std::string &path, Json::Value &value, int &status)
{
    int length = 0;
    status = restc_get(connectionHandle, path.c_str(), 0, exchangeBuffer.get(), kBufferBytes, &length);
    return status == 200 && length != 0 && parseReply(length, value);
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
    return !reply || parseReply(length, *reply);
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
    Json::Value size;
    int status = 0;
    if (connection.getJson("/sensor/dimension", size, status) && size.isObject() && size["w"].isIntegral()
        && size["h"].isIntegral()) {
        const Json::LargestInt w = size["w"].asLargestInt();
        const Json::LargestInt h = size["h"].asLargestInt();
        // Beyond what any sensor has, a size is a broken reply, not a frame.
        if (w > 0 && h > 0 && w <= 8192 && h <= 8192) {
            frameWidth = int(w);
            frameHeight = int(h);
        }
    }
}

ThermalRestClient::~ThermalRestClient()
{
    stopStream();
}

bool ThermalRestClient::probe()
{
    RestConnection connection(host, port);
    connection.setTimeout(kProbeTimeoutMs);
    Json::Value reply;
    int status = 0;
    connection.getJson("/admin/boot-id", reply, status);
    return status == 200;
}

int ThermalRestClient::getConfig(Json::Value &value)
{
    RestConnection connection(host, port);
    int status = 0;
    Json::Value reply;
    if (connection.getJson("/isp/instrument/jconfig", reply, status) && !reply.isObject())
        return RESTC_BAD_REQUEST; // a reply of another type is no configuration
    if (status == 200)
        value = reply;
    return status;
}

int ThermalRestClient::putConfig(const Json::Value &object)
{
    RestConnection connection(host, port);
    int status = 0;
    connection.putJson("/isp/instrument/jconfig", object, nullptr, status);
    return status;
}

int ThermalRestClient::getObject(Json::Value &value, int kind, const std::string &label)
{
    const char *segment = kindSegment(kind);
    if (!segment || !plainLabel(label))
        return 404;
    RestConnection connection(host, port);
    int status = 0;
    Json::Value reply;
    const bool parsed = connection.getJson(std::string(kObjectsPath) + segment + label + "?value", reply, status);
    if (status != 200)
        return status;
    if (!parsed || !reply.isObject())
        return RESTC_BAD_REQUEST;
    value = reply;
    return status;
}

int ThermalRestClient::putObject(const Json::Value &object, int kind)
{
    const char *segment = kindSegment(kind);
    if (!segment || !object.isObject() || !object["label"].isString() || !plainLabel(object["label"].asString()))
        return 404;
    RestConnection connection(host, port);
    int status = 0;
    connection.putJson(std::string(kObjectsPath) + segment + object["label"].asString(), object, nullptr, status);
    return status;
}

int ThermalRestClient::setCalibrationMode(bool manual)
{
    RestConnection::setAuthorization(std::string(), std::string());
    RestConnection connection(host, port);
    int status = 0;
    connection.putJson("/sensor/cali-mode", Json::Value(manual ? "manual" : "auto"), nullptr, status);
    return status;
}

int ThermalRestClient::calibrate()
{
    RestConnection connection(host, port);
    int status = 0;
    connection.postJson("/sensor/cali", Json::Value(Json::nullValue), nullptr, status);
    return status;
}

bool ThermalRestClient::startStream(streamsdk_callback callback, void *userPointer)
{
    if (streamHandle)
        return true;
    streamsdk_handle handle = nullptr;
    if (streamsdk_create_stream(host.c_str(), streamPort, &handle) != 0)
        return false;
    RestConnection connection(host, port);
    Json::Value reply;
    int status = 0;
    connection.getJson("/stream/video/raw", reply, status);
    const Json::Value &packet = reply.isObject() ? reply["max-packet-size"] : Json::Value::nullSingleton();
    // Without a packet size the stream could read nothing: none is started.
    if (status != 200 || !packet.isIntegral() || packet.asLargestInt() < 1 || packet.asLargestInt() > (1 << 24)
        || streamsdk_start_stream(handle, "/video/raw", int32_t(packet.asLargestInt()), callback, userPointer) != 0) {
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
