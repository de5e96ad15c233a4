#pragma once
// The register map of ModbusServer, shared by every part that sets or
// reads a register.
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
constexpr int CameraWholeFlag = 0;    // offsets within a camera's flags
constexpr int CameraImageFlag = 1;
constexpr int CameraTemperatureFlag = 2;
constexpr int MeasuredValues = 200;   // value k at 200 + 2k (32-bit)
// Write bank, written by clients.
constexpr int ClearCounters = 0;      // any write clears all counters
constexpr int SwitchParamGroup = 1;   // index of the parameter group to switch to
}  // namespace modbusreg
