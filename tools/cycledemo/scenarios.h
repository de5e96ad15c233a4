#pragma once
// The machine cycle end to end, from outside the program: the built monitor
// runs as a process in its own working directory with the IO board simulator
// as COM1, virtual cameras streaming a clean or a dirty mould picture, trained
// regions in PARAM.db and its Modbus server on loopback. Each scenario writes
// its settings before the start, toggles inputs at the simulator and checks
// the outputs there and the registers over Modbus. Shared by the end-to-end
// test and the cycle demo.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace cycledemo {

struct Paths
{
    QString binary;     // the built mouldmonitor
    QString factoryDir; // the factory PARAM.db and SN.db
};

// One scenario: its name, and what went wrong (empty: passed).
struct Outcome
{
    QString name;
    QStringList failures;
    bool passed() const { return failures.isEmpty(); }
};

using Say = std::function<void(const QString &line)>;

// The names of the scenarios, in the order they run.
QStringList scenarioNames();

// Runs one scenario in the folder workDir (made empty first).
Outcome runScenario(const QString &name, const Paths &paths, const QString &workDir, const Say &say);

// The mould pictures: a textured mould, and the same with a left-over part
// inside the Defect region.
QImage mouldPicture(bool dirty, QSize size = QSize(640, 480));

// The monitor on the clean mould with a number of cameras, for timing: each
// cycle closes the mould (clamp held again), sends the mould-open edge at the
// board and waits for the set-outputs frame that releases the clamp. Both
// checks start without delay. Aligned, every camera has a feature region
// over the middle 80 % of the frame and a Position region of 1/6 x 1/6, and
// the locator corrects turns of up to 10 degrees.
class LatencyRig
{
public:
    LatencyRig(const Paths &paths, const QString &dir, int cameras, bool aligned, bool serial, QSize size);
    ~LatencyRig();
    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    // Edge sent to the new output word received, in ms; -1 on time-out.
    double cycle(int timeoutMs = 5000);
    // The program's memory in MB from its /proc status: "VmRSS" resident
    // now, "VmHWM" its peak; -1 when it does not run.
    double residentMegabytes(const char *field = "VmRSS") const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    bool m_ready = false;
    QString m_error;
};

} // namespace cycledemo
