#pragma once
// Modbus TCP server of the monitor: a PLC or host computer reads the state and
// counters (function 3, read bank) and gives commands (function 16, write bank)
// for unit 1. The network work runs in a thread of its own; the GUI thread only
// sets and reads registers. 32-bit values take two registers, high word first.
//
// Hostile or idle clients cannot lock the PLC out, nor crowd it out: a
// connection silent for longer than the idle time-out is closed; at the
// connection cap the longest silent connection is closed before a new one is
// served when it has been silent for a few seconds, else the newcomer is
// refused; the log lines a client can provoke at will are rate-limited
// (modbus::ConnectionLimits).
#include "machine/modbusconnections.h"
#include "machine/modbusregisters.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <atomic>
#include <memory>
#include <mutex>

class QTcpServer;
class QTcpSocket;
class QSemaphore;
class QThreadPool;
class QTimer;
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

    // Thread-safe; applies from the next connection or sweep (at most a
    // second later) on.
    void setLimits(const modbus::ConnectionLimits &limits);
    modbus::ConnectionLimits limits() const;

signals:
    // Indices of the write registers one request has written, increasing.
    void sigWriteChange(QList<int> chg_WriteData_index);
    // Ends the server thread's event loop; emitted by the destructor.
    void readyToClose();

private:
    void serverLoop(QSemaphore *listening);
    bool createTcpServer();
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket, modbus::ModbusFramer &framer);
    void sweep(QTimer *timer);
    int sweepIntervalMs() const;
    void closeConnection(QTcpSocket *socket);
    void log(const QStringList &lines);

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
    std::atomic<int> idleTimeoutMs_;
    std::atomic<int> maxConnections_;
    std::atomic<int> silentBeforeMakingRoomMs_;
    std::atomic<int> logIntervalMs_;
    // Server thread only.
    QElapsedTimer clock_;
    modbus::ConnectionTable connectionTable_;
    modbus::RateLimitedLog malformedLog_;
    modbus::RateLimitedLog idleLog_;
    modbus::RateLimitedLog capLog_;
    modbus::RateLimitedLog refusedLog_;
};
