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

// The register map shared by the server's users.
namespace modbusreg {
// Read bank, written by the main window.
constexpr int Running = 0;            // 1 detection running, 0 stopped
constexpr int NgAlarm = 1;            // 0 none, 1 product check, 2 cavity check
constexpr int ParamGroup = 2;         // current parameter group, low 16 bits
constexpr int Cycles = 50;            // 32-bit machine cycles
constexpr int NgCycles = 52;          // 32-bit
constexpr int GoodCycles = 54;        // 32-bit, cycles - NG cycles
constexpr int CameraCounters = 56;    // camera c at 56 + 6c: counted, NG, OK (32-bit each)
constexpr int CameraCounterStride = 6;
constexpr int AnyNg = 150;            // 2 NG, 1 OK over all cameras
constexpr int AnyImageNg = 151;       // image regions only
constexpr int AnyTemperatureNg = 152; // temperature regions only
constexpr int CameraFlags = 153;      // camera c at 153 + 3c: whole, image, temperature
constexpr int CameraFlagStride = 3;
constexpr int MeasuredValues = 200;   // value k at 200 + 2k (32-bit)
// Write bank, written by clients.
constexpr int ClearCounters = 0;      // any write clears all counters
constexpr int SwitchParamGroup = 1;   // index of the parameter group to switch to
}  // namespace modbusreg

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
