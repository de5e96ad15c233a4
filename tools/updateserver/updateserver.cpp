#include "updateserver.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTcpSocket>
#include <QUrl>

namespace {

constexpr int kMaxRequestBytes = 8192;
constexpr qint64 kChunkBytes = 64 * 1024;

QByteArray status(int code, const char *reason, const QByteArray &type, qint64 length)
{
    return QByteArray("HTTP/1.1 ") + QByteArray::number(code) + ' ' + reason + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

QByteArray escaped(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

UpdateServer::UpdateServer(const QString &root, QObject *parent) : QTcpServer(parent), m_root(root)
{
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = nextPendingConnection())
            serve(socket);
    });
}

bool UpdateServer::start(quint16 port, const QHostAddress &address)
{
    return listen(address, port);
}

QString UpdateServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QLatin1String(kPrefix));
}

QByteArray UpdateServer::listingPage(const QDir &folder, const QString &urlPath)
{
    // The date is written without "/" and ".", which the walk splits at.
    const QLocale c = QLocale::c();
    QByteArray page = "<html>\r\n<head><title>Index of " + escaped(urlPath) + "</title></head>\r\n<body>\r\n<h1>Index of "
                      + escaped(urlPath) + "</h1><hr><pre><a href=\"../\">../</a>\r\n";
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString date = c.toString(entry.lastModified(), QStringLiteral("dd-MMM-yyyy hh:mm"));
        const QString name = entry.fileName() + (entry.isDir() ? QStringLiteral("/") : QString());
        const QByteArray href = QUrl::toPercentEncoding(entry.fileName()) + (entry.isDir() ? "/" : "");
        page += "<a href=\"" + href + "\">" + escaped(name) + "</a>" + QByteArray(qMax(1, 50 - name.size()), ' ')
                + date.toUtf8() + "   " + (entry.isDir() ? QByteArray("-") : QByteArray::number(entry.size()))
                + "\r\n";
    }
    page += "</pre><hr></body>\r\n</html>\r\n";
    return page;
}

void UpdateServer::serve(QTcpSocket *socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        if (socket->property("answered").toBool())
            return;
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (request.size() > kMaxRequestBytes) {
            socket->write(status(413, "Request Too Large", "text/plain", 0));
            socket->disconnectFromHost();
            return;
        }
        if (!request.contains("\r\n\r\n"))
            return;
        socket->setProperty("answered", true);
        ++m_requests;
        if (m_silent)
            return;
        answer(socket, request.left(request.indexOf("\r\n")));
    });
}

void UpdateServer::answer(QTcpSocket *socket, const QByteArray &requestLine)
{
    const QList<QByteArray> parts = requestLine.split(' ');
    auto fail = [socket](int code, const char *reason) {
        const QByteArray body = QByteArray(reason) + "\n";
        socket->write(status(code, reason, "text/plain", body.size()) + body);
        socket->disconnectFromHost();
    };
    if (parts.size() != 3 || parts[0] != "GET")
        return fail(405, "Method Not Allowed");
    const QString path = QUrl::fromPercentEncoding(parts[1].split('?').first());
    const QString prefix = QLatin1String(kPrefix);
    if (!path.startsWith(prefix))
        return fail(404, "Not Found");
    const QString relative = QDir::cleanPath(path.mid(prefix.size()));
    if (relative.startsWith(QLatin1String("..")) || relative.startsWith(QLatin1Char('/')))
        return fail(404, "Not Found");
    const QFileInfo target(relative.isEmpty() || relative == QLatin1String(".") ? m_root.absolutePath()
                                                                                 : m_root.absoluteFilePath(relative));
    if (target.isDir()) {
        const QByteArray page = listingPage(QDir(target.absoluteFilePath()), path);
        socket->write(status(200, "OK", "text/html", page.size()) + page);
        socket->disconnectFromHost();
        return;
    }
    if (!target.isFile())
        return fail(404, "Not Found");
    auto *file = new QFile(target.absoluteFilePath(), socket);
    if (!file->open(QIODevice::ReadOnly))
        return fail(403, "Forbidden");
    const qint64 size = file->size();
    const qint64 sent = m_truncate ? size / 2 : size;
    socket->write(status(200, "OK", "application/octet-stream", size));
    // Chunks follow as the socket drains, so a large archive never sits in
    // memory whole.
    auto remaining = std::make_shared<qint64>(sent);
    auto pump = [socket, file, remaining] {
        while (*remaining > 0 && socket->bytesToWrite() < 4 * kChunkBytes) {
            const QByteArray chunk = file->read(qMin(kChunkBytes, *remaining));
            if (chunk.isEmpty()) {
                *remaining = 0;
                break;
            }
            *remaining -= chunk.size();
            socket->write(chunk);
        }
        if (*remaining == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, pump);
    pump();
}
