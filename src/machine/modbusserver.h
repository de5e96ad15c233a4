#pragma once
// Modbus TCP server of the monitor: a PLC or host computer reads the state and
// counters (function 3, read bank) and gives commands (function 16, write bank)
// for unit 1. The network work runs in a thread of its own; the GUI thread only
// sets and reads registers.
//
// Read registers: 0 detection running, 1 NG alarm, 2 parameter group,
// 50-55 machine cycles / NG cycles / good cycles (32-bit, high word first),
// 56+6c .. 61+6c counted / NG / OK detections of camera c (32-bit),
// 150-152 overall NG flags, 153+3c .. 155+3c per-camera NG flags (2 NG, 1 OK),
// 200+2k, 201+2k measured value k of the last detection (32-bit).
// Write registers: 0 clears the counters, 1 switches the parameter group,
// 2-499 stored without effect.
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <atomic>
#include <mutex>

class QTcpServer;
class QTcpSocket;
class QSemaphore;
class QThreadPool;
namespace modbus {
class ModbusFramer;
}

class ModbusServer : public QObject
{
    Q_OBJECT
public:
    // Returns once the server thread has tried to listen, whatever the outcome.
    // Port 0 picks a free port (see serverPort()).
    explicit ModbusServer(quint16 port = 502, const QHostAddress &address = QHostAddress::Any);
    // Stops the server thread and closes every connection.
    ~ModbusServer() override;

    void setReadData(int index, quint16 value);
    // Sets registers start, start+1, ... in one step, so that a client never reads
    // half of a 32-bit pair; values past register 499 are dropped.
    void setReadDataBlock(int start, const QVector<quint16> &values);
    // *value is left unchanged for an index outside the bank.
    void getWriteData(int index, quint16 *value);

    bool isListening() const { return boundPort_.load() != 0; }
    // The port actually bound, 0 when listening failed.
    quint16 serverPort() const { return boundPort_.load(); }
    // Client connections currently open; a socket counts until it is deleted.
    int connectionCount() const { return connections_.load(); }

signals:
    // Indices of the write registers one request has written, increasing.
    void sigWriteChange(QList<int> chg_WriteData_index);
    void readyToClose();

private:
    void serverLoop(QSemaphore *listening);
    bool createTcpServer();
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket, modbus::ModbusFramer &framer);

    QHostAddress address_;
    quint16 port_ = 502;
    QSharedPointer<QThreadPool> socketThreadPool_;
    // Created, used and deleted in the server thread only.
    QSharedPointer<QTcpServer> tcpServer_;
    // Guarded by registerMutex_: the GUI thread sets and reads, the server thread
    // serves. Never resized after construction. A standard mutex, so that the
    // thread sanitizer can check the banks' locking.
    std::mutex registerMutex_;
    QVector<quint16> readData_;
    QVector<quint16> writeData_;
    std::atomic<quint16> boundPort_{0};
    std::atomic<int> connections_{0};
};
