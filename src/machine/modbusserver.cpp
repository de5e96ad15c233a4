#include "machine/modbusserver.h"

#include "machine/modbusprotocol.h"

#include <QDebug>
#include <QEventLoop>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>

#include <memory>

namespace {

// A connection is read in chunks and only while its unsent replies stay below a
// bound: a client that sends without reading its replies is held back by TCP
// instead of growing the server's buffers.
constexpr qint64 kReadChunk = 4096;
constexpr qint64 kMaxPendingReplies = 64 * 1024;
constexpr qint64 kSocketReadBuffer = 64 * 1024;

}  // namespace

ModbusServer::ModbusServer(quint16 port, const QHostAddress &address)
    : QObject(nullptr),
      address_(address),
      port_(port),
      socketThreadPool_(new QThreadPool),
      readData_(modbus::kRegisterCount, 0),
      writeData_(modbus::kRegisterCount, 0)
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
    const bool ok = createTcpServer();
    listening->release();
    if (!ok)
        return;
    loop.exec();
    tcpServer_.reset();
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
        ++connections_;
        connect(socket, &QObject::destroyed, [this] { --connections_; });
        socket->setReadBufferSize(kSocketReadBuffer);
        // A PLC switched off without closing its connection is found by the
        // system's keep-alive probes, and its socket is then deleted.
        socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        auto framer = std::make_shared<modbus::ModbusFramer>();
        auto serve = [this, socket, framer] { onReadyRead(socket, *framer); };
        connect(socket, &QTcpSocket::readyRead, socket, serve);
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
            // Once a header is wrong no later byte can be trusted to start a request.
            qInfo().noquote() << QString("modbus: malformed header from %1, connection closed")
                                     .arg(socket->peerAddress().toString());
            socket->abort();
            socket->deleteLater();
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
