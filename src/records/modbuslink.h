#pragma once
// The main window's side of the Modbus register map: publishes the running
// state, the parameter-group index, the counters and the measured values into
// the server's read bank, and acts on client writes (register 0 clears the
// counters, register 1 switches the parameter group). No widget; GUI thread
// only. The server is borrowed and may be absent (then nothing is published).
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

class ModbusServer;

class ModbusLink
{
public:
    struct Hooks
    {
        // One line of the operation log (MoJuWizard::InsertRecord).
        std::function<void(const QString &text)> insertRecord;
        // Register 1 was written with this group index; the receiver decides
        // whether the switch may happen (same group, NG alarm, list bounds)
        // and returns a few words on how it went for the request's log line.
        std::function<QString(int groupIndex)> switchParamGroup;
    };

    ModbusLink(ModbusServer *server, Hooks hooks);

    void setServer(ModbusServer *server) { m_server = server; }
    ModbusServer *server() const { return m_server; }
    // Cameras whose counter registers are written (gCameraCount).
    void setCameraCount(int cameraCount) { m_cameraCount = cameraCount; }

    // Start-up: register 0 := 1 (detection running), register 2 := the
    // group index (low 16 bits), then the counters.
    void publishStartup(int paramGroupIndex);
    // Register 0: 1 while detection runs, 0 when stopped.
    void publishRunning(bool running);

    // Registers 50 to 55 and 56 + 6c to 61 + 6c from the counter globals.
    void PublishCounters();

    // The measured values of one cycle's detections (temperatures).
    void AppendModbusValue(int value) { m_modbusValues.append(value); }
    void clearModbusValues() { m_modbusValues.clear(); }
    const QVector<int> &modbusValues() const { return m_modbusValues; }
    // Value i to registers 200 + 2i and 201 + 2i (high word first) as far as
    // they fit below register 500; registers past the list keep their values.
    void PublishModbusValues();

    // The write registers one client request has written, in order:
    // 0 clears the counters (published, logged, written to "count.txt"),
    // 1 hands the written group index to the switch hook; others are ignored.
    void SlotModbusDataChange(const QList<int> &chg_WriteData_index);

private:
    void clearCountersFromClient();

    ModbusServer *m_server;
    Hooks m_hooks;
    int m_cameraCount = 0;
    QVector<int> m_modbusValues;
};
