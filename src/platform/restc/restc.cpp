#include "platform/restc/restc.h"

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <string>

struct restc_connection
{
    CURL *easy = nullptr;
    std::string base; // "http://host:port"
    int timeoutMs = 0; // 0: the process default
};

namespace {

std::mutex gCredentialMutex; // guards the three below
std::string gUser;
std::string gPassword;
int gDefaultTimeoutMs = 2000;

void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A host name, an IPv4 address or a bracketed IPv6 address: nothing that
// could change the URL's meaning (no '/', '@', '?', '#', blanks).
bool plainHost(const char *host)
{
    if (!host || !*host || std::strlen(host) > 253)
        return false;
    for (const char *c = host; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!(std::isalnum(ch) || ch == '.' || ch == '-' || ch == '_' || ch == ':' || ch == '[' || ch == ']'))
            return false;
    }
    return true;
}

bool plainPath(const char *path)
{
    if (!path || path[0] != '/')
        return false;
    for (const char *c = path; *c; ++c)
        if (static_cast<unsigned char>(*c) <= ' ' || *c == '#' || *c == 0x7f)
            return false;
    return true;
}

struct ReplySink
{
    char *buffer;
    size_t capacity;
    size_t used = 0;
    bool overflow = false;
};

size_t collect(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<ReplySink *>(user);
    const size_t bytes = size * count;
    if (bytes > sink->capacity - sink->used) {
        sink->overflow = true;
        return 0; // ends the transfer: the buffer is never written past its end
    }
    std::memcpy(sink->buffer + sink->used, data, bytes);
    sink->used += bytes;
    return bytes;
}

int request(restc_connection *connection, const char *method, const char *path, char *buffer, int capacity,
            int *length, bool withBody)
{
    if (!length)
        return RESTC_BAD_REQUEST;
    const int bodyLength = withBody ? *length : 0;
    *length = 0;
    if (!connection || !connection->easy)
        return RESTC_TRANSPORT_ERROR;
    if (!buffer || capacity < 0 || bodyLength < 0 || bodyLength > capacity || !plainPath(path))
        return RESTC_BAD_REQUEST;

    // The body is copied out before the reply may overwrite the buffer.
    const std::string body(buffer, size_t(bodyLength));
    std::string user;
    std::string password;
    int timeoutMs = connection->timeoutMs;
    {
        std::lock_guard<std::mutex> lock(gCredentialMutex);
        user = gUser;
        password = gPassword;
        if (timeoutMs <= 0)
            timeoutMs = gDefaultTimeoutMs;
    }

    CURL *easy = connection->easy;
    curl_easy_reset(easy);
    const std::string url = connection->base + path;
    ReplySink sink{buffer, size_t(capacity)};
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(timeoutMs));
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    curl_slist *headers = curl_slist_append(nullptr, "Content-Type: application/json");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    if (!user.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, password.c_str());
    }
    if (withBody) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, long(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode result = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    if (sink.overflow)
        return RESTC_REPLY_TOO_LARGE;
    if (result != CURLE_OK)
        return RESTC_TRANSPORT_ERROR;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    *length = int(sink.used);
    return int(status);
}

} // namespace

void restc_set_authroization(const char *user, const char *password)
{
    std::lock_guard<std::mutex> lock(gCredentialMutex);
    gUser = user ? user : "";
    gPassword = password ? password : "";
}

restc_connection *restc_create_connection(const char *host, uint16_t port)
{
    if (!plainHost(host) || port == 0)
        return nullptr;
    initialiseOnce();
    CURL *easy = curl_easy_init();
    if (!easy)
        return nullptr;
    auto *connection = new restc_connection;
    connection->easy = easy;
    const bool bareIpv6 = std::strchr(host, ':') && host[0] != '[';
    connection->base = std::string("http://") + (bareIpv6 ? "[" : "") + host + (bareIpv6 ? "]" : "") + ":"
        + std::to_string(port);
    return connection;
}

void restc_destroy_connection(restc_connection *connection)
{
    if (!connection)
        return;
    curl_easy_cleanup(connection->easy);
    delete connection;
}

void restc_set_timeout(restc_connection *connection, int milliseconds)
{
    if (connection && milliseconds > 0)
        connection->timeoutMs = milliseconds;
}

void restc_set_default_timeout(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    std::lock_guard<std::mutex> lock(gCredentialMutex);
    gDefaultTimeoutMs = milliseconds;
}

int restc_default_timeout()
{
    std::lock_guard<std::mutex> lock(gCredentialMutex);
    return gDefaultTimeoutMs;
}

int restc_get(restc_connection *connection, const char *path, int, char *buffer, int capacity, int *length)
{
    return request(connection, "GET", path, buffer, capacity, length, false);
}

int restc_post(restc_connection *connection, const char *path, int, char *buffer, int capacity, int *length)
{
    return request(connection, "POST", path, buffer, capacity, length, true);
}

int restc_put(restc_connection *connection, const char *path, int, char *buffer, int capacity, int *length)
{
    return request(connection, "PUT", path, buffer, capacity, length, true);
}
