#include "machine/modbusserver.h"

#include "machine/modbusprotocol.h"

#include <QDebug>
#include <QEventLoop>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <memory>

namespace {

// A connection is read in chunks and only while its unsent replies stay below a
// bound: a client that sends without reading its replies is held back by TCP
// instead of growing the server's buffers.
constexpr qint64 kReadChunk = 4096;
constexpr qint64 kMaxPendingReplies = 64 * 1024;
constexpr qint64 kSocketReadBuffer = 64 * 1024;
// Idle connections and due summaries are looked at this often at most, and at
// least a few times per idle time-out or log interval.
constexpr int kMaxSweepMs = 1000;
constexpr int kMinSweepMs = 10;

QString peerOf(const QTcpSocket *socket)
{
    return QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
}

QString seconds(qint64 ms)
{
    return QString::number(ms / 1000.0, 'f', 1);
}

}  // namespace

ModbusServer::ModbusServer(quint16 port, const QHostAddress &address)
    : QObject(nullptr),
      address_(address),
      port_(port),
      socketThreadPool_(new QThreadPool),
      readData_(modbus::kRegisterCount, 0),
      writeData_(modbus::kRegisterCount, 0),
      idleTimeoutMs_(modbus::ConnectionLimits().idleTimeoutMs),
      maxConnections_(modbus::ConnectionLimits().maxConnections),
      silentBeforeMakingRoomMs_(modbus::ConnectionLimits().silentBeforeMakingRoomMs),
      logIntervalMs_(modbus::ConnectionLimits().logIntervalMs),
      malformedLog_(QStringLiteral("modbus"), QStringLiteral("malformed headers"),
                    modbus::ConnectionLimits().logIntervalMs),
      idleLog_(QStringLiteral("modbus"), QStringLiteral("idle connections closed"),
               modbus::ConnectionLimits().logIntervalMs),
      capLog_(QStringLiteral("modbus"), QStringLiteral("connections closed at the connection cap"),
              modbus::ConnectionLimits().logIntervalMs),
      refusedLog_(QStringLiteral("modbus"), QStringLiteral("connections refused at the connection cap"),
                  modbus::ConnectionLimits().logIntervalMs)
{
    qRegisterMetaType<QList<int>>("QList<int>");
    socketThreadPool_->setMaxThreadCount(1);
    QSemaphore listening(0);
    socketThreadPool_->start([this, &listening] { serverLoop(&listening); });
    listening.acquire();
}

ModbusServer::~ModbusServer()
{
    emit readyToClose();
    socketThreadPool_->waitForDone();
}

void ModbusServer::serverLoop(QSemaphore *listening)
{
    // Runs in the pool's only thread until readyToClose; the runnable never
    // returns while serving, so the pool thread cannot expire under it.
    QEventLoop loop;
    connect(this, &ModbusServer::readyToClose, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    clock_.start();
    const bool ok = createTcpServer();
    listening->release();
    if (!ok)
        return;
    QTimer sweepTimer;
    connect(&sweepTimer, &QTimer::timeout, &sweepTimer, [this, &sweepTimer] { sweep(&sweepTimer); });
    sweepTimer.start(sweepIntervalMs());
    loop.exec();
    sweepTimer.stop();
    tcpServer_.reset();
}

void ModbusServer::setLimits(const modbus::ConnectionLimits &limits)
{
    idleTimeoutMs_.store(qMax(1, limits.idleTimeoutMs));
    maxConnections_.store(qMax(1, limits.maxConnections));
    silentBeforeMakingRoomMs_.store(qMax(0, limits.silentBeforeMakingRoomMs));
    logIntervalMs_.store(qMax(1, limits.logIntervalMs));
}

modbus::ConnectionLimits ModbusServer::limits() const
{
    modbus::ConnectionLimits limits;
    limits.idleTimeoutMs = idleTimeoutMs_.load();
    limits.maxConnections = maxConnections_.load();
    limits.silentBeforeMakingRoomMs = silentBeforeMakingRoomMs_.load();
    limits.logIntervalMs = logIntervalMs_.load();
    return limits;
}

int ModbusServer::sweepIntervalMs() const
{
    const int shortest = qMin(idleTimeoutMs_.load(), logIntervalMs_.load());
    return qBound(kMinSweepMs, shortest / 4, kMaxSweepMs);
}

void ModbusServer::log(const QStringList &lines)
{
    for (const QString &line : lines)
        qInfo().noquote() << line;
}

void ModbusServer::closeConnection(QTcpSocket *socket)
{
    connectionTable_.remove(socket);
    socket->abort();
    socket->deleteLater();
}

void ModbusServer::sweep(QTimer *timer)
{
    const qint64 now = clock_.elapsed();
    const int interval = logIntervalMs_.load();
    for (modbus::RateLimitedLog *limited : {&malformedLog_, &idleLog_, &capLog_, &refusedLog_})
        limited->setInterval(interval);
    const int idleMs = idleTimeoutMs_.load();
    for (const void *id : connectionTable_.idle(now, idleMs)) {
        QTcpSocket *socket = static_cast<QTcpSocket *>(const_cast<void *>(id));
        log(idleLog_.record(now, QStringLiteral("modbus: connection from %1 silent for %2 s, closed")
                                     .arg(peerOf(socket), seconds(connectionTable_.silentFor(id, now)))));
        closeConnection(socket);
    }
    for (modbus::RateLimitedLog *limited : {&malformedLog_, &idleLog_, &capLog_, &refusedLog_})
        log(limited->flush(now));
    timer->setInterval(sweepIntervalMs());
}

bool ModbusServer::createTcpServer()
{
    tcpServer_.reset(new QTcpServer);
    connect(tcpServer_.data(), &QTcpServer::newConnection, tcpServer_.data(),
            [this] { onNewConnection(); }, Qt::DirectConnection);
    if (!tcpServer_->listen(address_, port_)) {
        qWarning().noquote() << QString("modbus: cannot listen on %1:%2: %3")
                                    .arg(address_.toString())
                                    .arg(port_)
                                    .arg(tcpServer_->errorString());
        tcpServer_.reset();
        return false;
    }
    boundPort_.store(tcpServer_->serverPort());
    return true;
}

void ModbusServer::onNewConnection()
{
    while (QTcpSocket *socket = tcpServer_->nextPendingConnection()) {
        qDebug().noquote() << QString("connect ip: %1, port:%2")
                                  .arg(socket->peerAddress().toString())
                                  .arg(socket->peerPort());
        // At the cap a connection that has been silent for a while (most
        // likely a dead or idle peer) makes room; while all of them spoke
        // recently the newcomer is refused, so the PLC that polls keeps its
        // place and is never cut off mid-run by a crowd of newcomers.
        const qint64 now = clock_.elapsed();
        bool refused = false;
        while (connectionTable_.size() >= maxConnections_.load()) {
            const void *id = connectionTable_.longestSilentFor(now, silentBeforeMakingRoomMs_.load());
            if (!id) {
                refused = true;
                break;
            }
            QTcpSocket *oldest = static_cast<QTcpSocket *>(const_cast<void *>(id));
            log(capLog_.record(now, QStringLiteral("modbus: %1 connections open, closing the one from %2 "
                                                   "silent for %3 s")
                                        .arg(connectionTable_.size())
                                        .arg(peerOf(oldest), seconds(connectionTable_.silentFor(id, now)))));
            closeConnection(oldest);
        }
        if (refused) {
            log(refusedLog_.record(now, QStringLiteral("modbus: %1 connections open and all active, refusing the "
                                                       "one from %2")
                                            .arg(connectionTable_.size())
                                            .arg(peerOf(socket))));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connectionTable_.add(socket, now);
        ++connections_;
        connect(socket, &QObject::destroyed, [this, socket] {
            --connections_;
            connectionTable_.remove(socket);
        });
        socket->setReadBufferSize(kSocketReadBuffer);
        // A PLC switched off without closing its connection is found by the
        // system's keep-alive probes, and its socket is then deleted.
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        auto framer = std::make_shared<modbus::ModbusFramer>();
        auto serve = [this, socket, framer] { onReadyRead(socket, *framer); };
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, serve] {
            connectionTable_.touch(socket, clock_.elapsed());
            serve();
        });
        connect(socket, &QTcpSocket::bytesWritten, socket, serve);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() != QAbstractSocket::ConnectedState)
            socket->deleteLater();
    }
}

void ModbusServer::onReadyRead(QTcpSocket *socket, modbus::ModbusFramer &framer)
{
    while (socket->bytesToWrite() < kMaxPendingReplies) {
        QByteArray adu;
        const modbus::ModbusFramer::Status status = framer.next(&adu);
        if (status == modbus::ModbusFramer::Malformed) {
            // Once a header is wrong no later byte can be trusted to start a
            // request. A flood of such connections must not flood the log.
            log(malformedLog_.record(clock_.elapsed(),
                                     QString("modbus: malformed header from %1, connection closed")
                                         .arg(socket->peerAddress().toString())));
            closeConnection(socket);
            return;
        }
        if (status == modbus::ModbusFramer::NeedMore) {
            if (socket->bytesAvailable() <= 0)
                return;
            framer.append(socket->read(kReadChunk));
            continue;
        }
        const modbus::ModbusRequest request = modbus::parseRequest(adu);
        QList<int> written;
        QByteArray reply;
        {
            std::lock_guard<std::mutex> lock(registerMutex_);
            reply = modbus::serveRequest(request, readData_.constData(), writeData_.data(), &written);
        }
        // The change is queued to the main window before the client sees the
        // acknowledgement.
        if (!written.isEmpty())
            emit sigWriteChange(written);
        if (!reply.isEmpty())
            socket->write(reply);
    }
}

void ModbusServer::setReadData(int index, quint16 value)
{
    if (index < 0 || index >= modbus::kRegisterCount)
        return;
    std::lock_guard<std::mutex> lock(registerMutex_);
    readData_[index] = value;
}

void ModbusServer::setReadDataBlock(int start, const QVector<quint16> &values)
{
    std::lock_guard<std::mutex> lock(registerMutex_);
    for (int k = 0; k < values.size() && start + k < modbus::kRegisterCount; ++k) {
        if (start + k >= 0)
            readData_[start + k] = values[k];
    }
}

void ModbusServer::getWriteData(int index, quint16 *value)
{
    if (index < 0 || index >= modbus::kRegisterCount || !value)
        return;
    std::lock_guard<std::mutex> lock(registerMutex_);
    *value = writeData_.at(index);
}
