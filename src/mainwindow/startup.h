#pragma once
// The start-up of the whole system below the application object, as the main
// window's constructor runs it: one function per step, run in the order of
// one table, so the order can be read (and checked) in one place. A step may
// end start-up early: the machine then restarts and nothing after it runs.
// The pieces with a decision in them are free functions with their inputs
// as arguments, so tests check them without a window.
#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

class MoJuWizard;
struct CameraInfo;
struct OpenedCameras;

namespace Startup {

constexpr quint16 kDefaultModbusPort = 502;
// Overrides the Modbus port (a port below 1024 needs root on Linux).
constexpr const char *kModbusPortVariable = "MOULDMONITOR_MODBUS_PORT";
constexpr const char *kFactoryFolder = "./paraGroup/default/";
constexpr const char *kInitText = "系统正在初始化，请稍后......";
constexpr const char *kParamFileMissingText = "系统参数文件错误，请还原\n参数组或联系供应商！";

// The Modbus port for a value of kModbusPortVariable: 502 when the value is
// empty; 0 lets the system pick a free port (tests); a value that is not a
// number from 0 to 65535 is logged and 502 used.
quint16 modbusPortFor(const QByteArray &value);
// From the environment.
quint16 modbusPort();

// Replaces "./<name>" by its factory copy from "./paraGroup/default/";
// false (logged) when there is no copy to take.
bool copyFactoryFile(const QString &name);

// Opens file on the named SQLite connection (registered when missing). A
// parameter file must exist: SQLite would make an empty one, which the next
// start would take for a good file, so with mustExist a missing file is not
// opened. The connection is returned open or closed.
QSqlDatabase openSqlite(const QString &connection, const QString &file, bool mustExist);

// What the operator is asked about the saved camera serials.
enum class SerialQuestion {
    None,         // the count fits, or nothing was saved
    NoCamera,     // the simulated camera stands in: clear them? (no restart)
    CountChanged, // another number of cameras: clear them and restart?
};
SerialQuestion serialQuestion(bool simulated, int enumeratedCameras, int savedSerialCount);
// TextTable entry of the question's text (134 or 360); -1 for None.
int serialQuestionEntry(SerialQuestion question);

// The cameras of this machine that are not open (their serials): those
// found but not opened, and, unless the simulated camera stands in for
// none, the saved serials (gCameraSerials) that no camera found has. Each
// holds the mould for the run as a lost camera.
QStringList missingCameras(const OpenedCameras &opened, const QList<CameraInfo> &found);

// Closes the databases (connection by connection, a pause after) and asks
// the system to restart through the command layer. What runs afterwards
// must not use a database.
void rebootAfterSerialClear(const std::function<void()> &closeDatabases);

struct Step
{
    const char *name;
    // False ends start-up here.
    bool (*run)(MoJuWizard &window);
};
// Every step, in order.
const std::vector<Step> &steps();
// Runs the steps in order; false when one ended start-up. afterStep, when
// set, is told each step's name once it has run (benchmarks, tests).
bool run(MoJuWizard &window, const std::function<void(const char *step)> &afterStep = {});

// Called after each step of every start-up when set (benchmarks, tests);
// returns the observer installed before.
using StepObserver = std::function<void(const char *step)>;
StepObserver setStepObserver(StepObserver observer);

} // namespace Startup
