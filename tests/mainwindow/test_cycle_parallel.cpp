// The cameras of a detection run are computed in parallel; records, values,
// log lines, registers and outputs come out as in a serial run.
#include "test_cycle_fixture.h"

#include <QMutex>

namespace {

QMutex gLogMutex;
QStringList gLog;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&gLogMutex);
    gLog << message;
}

class CycleParallel : public CycleFixture
{
protected:
    CycleParallel() : CycleFixture(6) {}

    struct Outcome
    {
        QStringList events;
        QStringList log;
        QMap<int, quint16> registers;
        std::vector<std::array<bool, 10>> outputs;
        QVector<int> values;
        std::vector<QThread *> threads;
        std::vector<std::vector<uint64>> rng; // per camera, at every run's start
        uint64 rngAfter = 0;                  // the GUI thread's generator afterwards
    };

    Outcome runScenario(bool parallel)
    {
        reset();
        cv::theRNG().state = 0x1234567;
        controller->setParallel(parallel);
        settings.reDetectCount = 1;
        for (int c = 0; c < 6; ++c) {
            camera(c).measured = {100 + c, 200 + c};
            camera(c).script = {true, c != 4};
        }
        camera(5).guiThreadOnly = true; // a thermal camera stays in the GUI thread
        {
            QMutexLocker lock(&gLogMutex);
            gLog.clear();
        }
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        pulseInput(0);
        line.advance(500);
        qInstallMessageHandler(previous);
        Outcome o;
        o.events = host.events;
        {
            QMutexLocker lock(&gLogMutex);
            o.log = gLog;
        }
        o.registers = host.registers;
        for (const auto &h : port.history)
            o.outputs.push_back(h.second);
        o.values = host.publishedValues;
        for (int c = 0; c < 6; ++c) {
            o.threads.push_back(camera(c).runThread);
            o.rng.push_back(camera(c).rngAtStart);
        }
        o.rngAfter = cv::theRNG().state;
        return o;
    }
};

TEST_F(CycleParallel, ParallelRunGivesTheSerialRecordsLogsRegistersAndOutputs)
{
    const Outcome serial = runScenario(false);
    const Outcome parallel = runScenario(true);
    ASSERT_FALSE(serial.events.isEmpty());
    EXPECT_TRUE(serial.log.filter(QStringLiteral("fake camera")).size() >= 12);
    EXPECT_EQ(parallel.events, serial.events);
    EXPECT_EQ(parallel.log.filter(QStringLiteral("fake camera")), serial.log.filter(QStringLiteral("fake camera")));
    EXPECT_EQ(parallel.registers, serial.registers);
    EXPECT_EQ(parallel.outputs, serial.outputs);
    EXPECT_EQ(parallel.values, serial.values);
    EXPECT_EQ(parallel.rng, serial.rng) << "every camera's detection starts from the same generator state";
    EXPECT_EQ(parallel.rngAfter, serial.rngAfter);
    for (const auto &states : serial.rng)
        EXPECT_EQ(states.front(), serial.rng[0].front()) << "no camera inherits the generator of the one before";

    QThread *gui = QThread::currentThread();
    for (QThread *t : serial.threads)
        EXPECT_EQ(t, gui);
    EXPECT_NE(parallel.threads[1], gui) << "the other cameras run on the pool";
    EXPECT_EQ(parallel.threads[5], gui) << "a camera that needs the GUI thread keeps it";
}

TEST_F(CycleParallel, RecordsCarryTheirCameraInCameraOrder)
{
    runScenario(true);
    std::vector<int> order;
    for (const ResultRecord &r : host.results)
        if (r.detectIndex == 0)
            order.push_back(r.cameraIndex);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
