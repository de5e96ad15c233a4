#pragma once
// A small HTTP server standing in for the update server: it serves a folder
// below the path "/monitor/", folders as directory listings in the layout
// the version library walks (one entry a line, a folder's name followed by
// "/" and a blank-led date) and files as downloads with their length. It
// answers GET only, one request per connection, on loopback by default.
// For tests it can stay silent (accept and never answer) or cut downloads
// short.
#include <QDir>
#include <QHostAddress>
#include <QTcpServer>

class QTcpSocket;

class UpdateServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8017;
    static constexpr const char *kPrefix = "/monitor/";

    explicit UpdateServer(const QString &root, QObject *parent = nullptr);

    // Port 0 picks a free one (serverPort() tells which).
    bool start(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    // "http://127.0.0.1:<port>/monitor/".
    QString baseUrl() const;

    // Accepts connections but never answers.
    void setSilent(bool silent) { m_silent = silent; }
    // Sends only half of every file while announcing its whole length.
    void setTruncateDownloads(bool truncate) { m_truncate = truncate; }
    int requestCount() const { return m_requests; }

    // The listing page of a folder as the server sends it.
    static QByteArray listingPage(const QDir &folder, const QString &urlPath);

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &requestLine);

    QDir m_root;
    bool m_silent = false;
    bool m_truncate = false;
    int m_requests = 0;
};
