#pragma once
// A small blocking HTTP/1.1 server for the simulator: one thread accepts and
// answers one request per connection ("Connection: close"), and a second
// listener on the next port serves the raw video stream. Loopback only by
// intent: it binds the address it is given and nothing else.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace thermalsim {

struct HttpRequest
{
    std::string method;
    std::string target; // path with query, as sent
    std::string body;
    std::string authorization; // the Authorization header, when sent
};

struct HttpReply
{
    int status = 200;
    std::string body;
};

class HttpServer
{
public:
    using Handler = std::function<HttpReply(const HttpRequest &)>;
    // Called on the stream thread for a new stream connection; it returns
    // when the stream ends (the socket is closed by the server afterwards).
    using StreamHandler = std::function<void(int fd, const std::string &requestLine)>;

    HttpServer(Handler handler, StreamHandler streamHandler);
    ~HttpServer();

    // Binds host:port (HTTP) and host:port+1 (stream); port 0 picks a free
    // pair. False when no pair could be bound.
    bool start(const std::string &host, int port);
    void stop();
    int port() const { return m_port; }

    // Connections are accepted but never answered while silent.
    void setSilent(bool silent);
    bool stopping() const { return m_stop; }
    // Connections accepted and left unanswered while silent, since start.
    int unansweredConnections() const { return m_unanswered; }

private:
    void serve();
    void serveStream();
    void answer(int fd);
    void closeParked();

    Handler m_handler;
    StreamHandler m_streamHandler;
    int m_listen = -1;
    int m_streamListen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_unanswered{0};
    std::mutex m_parkedMutex; // guards m_parked
    std::vector<int> m_parked;
    std::thread m_thread;
    std::thread m_streamThread;
};

} // namespace thermalsim
