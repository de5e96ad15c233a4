#include "httpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

namespace thermalsim {

namespace {
constexpr int kPollMs = 50;
constexpr size_t kMaxRequestBytes = 64 * 1024;
constexpr int kReadTimeoutMs = 2000;

int listenOn(const std::string &host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1)
        return -1;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) > 0;
}

const char *reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

std::string lower(std::string text)
{
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

HttpServer::HttpServer(Handler handler, StreamHandler streamHandler)
    : m_handler(std::move(handler)), m_streamHandler(std::move(streamHandler))
{
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::start(const std::string &host, int port)
{
    stop();
    m_stop = false;
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 64; ++attempt) {
        const int candidate = port > 0 ? port : int(20000 + random() % 40000);
        const int http = listenOn(host, candidate);
        const int stream = http >= 0 ? listenOn(host, candidate + 1) : -1;
        if (http >= 0 && stream >= 0) {
            m_listen = http;
            m_streamListen = stream;
            m_port = candidate;
            m_thread = std::thread([this] { serve(); });
            m_streamThread = std::thread([this] { serveStream(); });
            return true;
        }
        if (http >= 0)
            close(http);
        if (port > 0)
            break;
    }
    return false;
}

void HttpServer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_streamThread.joinable())
        m_streamThread.join();
    closeParked();
    for (int *fd : {&m_listen, &m_streamListen}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

void HttpServer::setSilent(bool silent)
{
    m_silent = silent;
    if (!silent)
        closeParked();
}

void HttpServer::closeParked()
{
    std::lock_guard<std::mutex> lock(m_parkedMutex);
    for (int fd : m_parked)
        close(fd);
    m_parked.clear();
}

void HttpServer::serve()
{
    while (!m_stop) {
        if (!waitReadable(m_listen, kPollMs))
            continue;
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (m_silent) {
            std::lock_guard<std::mutex> lock(m_parkedMutex);
            m_parked.push_back(fd);
            ++m_unanswered;
            continue;
        }
        answer(fd);
        close(fd);
    }
}

void HttpServer::answer(int fd)
{
    std::string data;
    size_t headerEnd = std::string::npos;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    size_t contentLength = 0;
    char chunk[4096];
    while (true) {
        if (headerEnd == std::string::npos) {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const std::string headers = lower(data.substr(0, headerEnd));
                const size_t at = headers.find("\r\ncontent-length:");
                if (at != std::string::npos)
                    contentLength = size_t(std::strtoul(headers.c_str() + at + 17, nullptr, 10));
            }
        }
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + contentLength)
            break;
        if (data.size() > kMaxRequestBytes || std::chrono::steady_clock::now() > deadline || m_stop)
            return;
        if (!waitReadable(fd, kPollMs))
            continue;
        const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return;
        data.append(chunk, size_t(got));
    }

    HttpRequest request;
    const size_t lineEnd = data.find("\r\n");
    const std::string line = data.substr(0, lineEnd);
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = line.find(' ', firstBlank + 1);
    if (firstBlank == std::string::npos || secondBlank == std::string::npos)
        return;
    request.method = line.substr(0, firstBlank);
    request.target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    request.body = data.substr(headerEnd + 4, contentLength);
    const std::string headers = data.substr(lineEnd, headerEnd - lineEnd);
    const size_t auth = lower(headers).find("\r\nauthorization:");
    if (auth != std::string::npos) {
        const size_t end = headers.find("\r\n", auth + 2);
        request.authorization = headers.substr(auth + 16, end == std::string::npos ? std::string::npos : end - auth - 16);
        while (!request.authorization.empty() && request.authorization.front() == ' ')
            request.authorization.erase(0, 1);
    }

    const HttpReply reply = m_handler(request);
    if (reply.status <= 0)
        return; // the handler chose not to answer: the connection just closes
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
    out += "Content-Type: application/json\r\nConnection: close\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    size_t sent = 0;
    while (sent < out.size()) {
        const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += size_t(n);
    }
}

void HttpServer::serveStream()
{
    while (!m_stop) {
        if (!waitReadable(m_streamListen, kPollMs))
            continue;
        const int fd = accept4(m_streamListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::string line;
        char c = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadTimeoutMs);
        while (line.size() < 512 && std::chrono::steady_clock::now() < deadline && !m_stop) {
            if (!waitReadable(fd, kPollMs))
                continue;
            if (recv(fd, &c, 1, 0) != 1 || c == '\n')
                break;
            line += c;
        }
        if (c == '\n')
            m_streamHandler(fd, line);
        close(fd);
    }
}

} // namespace thermalsim
