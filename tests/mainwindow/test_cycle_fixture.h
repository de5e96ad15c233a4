#pragma once
// Fakes for the machine cycle: a timeline that is both the clock and the
// timers (advance() fires due timers in time order), an IO port that keeps
// the composed and committed output levels, cameras with scripted results
// and a host that records what the cycle hands on. CycleFixture wires a
// controller to them the way the main window wires its QTimers.
#include "detect/detecthost.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/mainglobals.h"
#include "records/counters.h"
#include "workdir.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <QDebug>
#include <QMap>
#include <QStringList>
#include <QThread>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

class FakeTimer;

class FakeTimeline : public CycleClock
{
public:
    static constexpr qint64 kEpochBase = 1700000000000LL; // 2023-11-14, a fixed day

    qint64 epochMs() const override { return kEpochBase + mono; }
    qint64 monotonicMs() const override { return mono; }

    // Moves time forward by ms, firing every timer that falls due on the way
    // at its due time, earliest first; what was posted is delivered before
    // time moves and after every timer.
    void advance(qint64 ms);
    // A queued call: runs when control is back in the event loop, after the
    // entry that posted it has returned.
    void post(std::function<void()> call) { posted.push_back(std::move(call)); }
    void deliverPosted()
    {
        // Bounded: a delivery may post again, which waits for the next round.
        for (size_t n = posted.size(); n > 0 && !posted.empty(); --n) {
            std::function<void()> call = std::move(posted.front());
            posted.pop_front();
            call();
        }
    }

    qint64 mono = 0;
    std::vector<FakeTimer *> timers;
    std::deque<std::function<void()>> posted;
};

class FakeTimer : public CycleTimer
{
public:
    FakeTimer(FakeTimeline &line, bool singleShot) : m_line(line), m_singleShot(singleShot) { line.timers.push_back(this); }
    void start(int milliseconds) override
    {
        interval = milliseconds;
        due = m_line.mono + milliseconds;
        active = true;
        ++starts;
    }
    void stop() override { active = false; }
    bool isActive() const override { return active; }
    void fire()
    {
        if (m_singleShot)
            active = false;
        else
            due += qMax(1, interval);
        if (onTimeout)
            onTimeout();
    }

    std::function<void()> onTimeout;
    bool active = false;
    int interval = 0;
    qint64 due = 0;
    int starts = 0;

private:
    FakeTimeline &m_line;
    bool m_singleShot;
};

inline void FakeTimeline::advance(qint64 ms)
{
    const qint64 target = mono + ms;
    deliverPosted();
    for (;;) {
        FakeTimer *next = nullptr;
        for (FakeTimer *t : timers) {
            if (t->active && t->due <= target && (!next || t->due < next->due))
                next = t;
        }
        if (!next)
            break;
        mono = qMax(mono, next->due);
        next->fire();
        deliverPosted();
    }
    mono = target;
}

// Output levels are logical (1 on the clamp: closing not allowed).
class FakePort : public CycleOutputs
{
public:
    void setOutput(int output, bool level) override
    {
        if (output >= 0 && output < 10)
            composed[output] = level;
    }
    void commitOutputs() override
    {
        const bool changed = committed != composed;
        committed = composed;
        ++commits;
        if (changed) {
            history.push_back({line ? line->mono : 0, committed});
            if (onChange)
                onChange();
        }
    }
    void loadIdleOutputs() override { composed.fill(false); }
    bool inputEdge(int input) override
    {
        const bool edge = !previous[input] && inputs[input];
        previous[input] = inputs[input];
        return edge;
    }
    bool inputActive(int input) const override { return inputs[input]; }
    void heartbeat() override { ++heartbeats; }
    bool linkUp() override { return link; }
    void clearDoorOpened() override { ++doorClears; }
    bool writeWithdrawals() override
    {
        ++withdrawalWrites;
        return withdrawalsWritten;
    }

    bool clamp() const { return committed[0]; }
    // The committed level of output o at time t (ms).
    bool levelAt(int o, qint64 t) const
    {
        bool level = false;
        for (const auto &h : history) {
            if (h.first <= t)
                level = h.second[size_t(o)];
        }
        return level;
    }
    // First time output o was committed at level.
    qint64 firstTime(int o, bool level, qint64 after = -1) const
    {
        for (const auto &h : history) {
            if (h.first > after && h.second[size_t(o)] == level)
                return h.first;
        }
        return -1;
    }

    std::array<bool, 10> composed{};
    std::array<bool, 10> committed{};
    std::vector<std::pair<qint64, std::array<bool, 10>>> history;
    bool inputs[8] = {};
    bool previous[8] = {};
    bool link = true;
    bool withdrawalsWritten = true; // what the board link answers a write request
    int withdrawalWrites = 0;
    int commits = 0;
    int heartbeats = 0;
    int doorClears = 0;
    FakeTimeline *line = nullptr;
    std::function<void()> onChange;
};

// A camera whose detections give scripted results. Thread-safe enough for
// the parallel run: detect touches only this camera's members.
class FakeCamera : public CycleCamera
{
public:
    explicit FakeCamera(int index) : index(index) {}

    bool grabFrame() override
    {
        ++grabs;
        return streaming;
    }
    bool connected() const override { return isConnected; }
    bool simulated() const override { return isSimulated; }
    bool needsGuiThread() const override { return guiThreadOnly; }
    void whiteBalanceOnce() override { ++whiteBalances; }
    void manualTrigger() override { ++manualTriggers; }

    void detect(int position, DetectHost &host) override
    {
        ++runs;
        runPositions.push_back(position);
        if (clock)
            runTimes.push_back(*clock);
        runThread = QThread::currentThread();
        // Like the aligner: results may depend on this thread's generator.
        rngAtStart.push_back(cv::theRNG().state);
        cv::theRNG().next();
        if (throwInDetect)
            throw std::runtime_error("scripted failure");
        bool ok = true;
        if (!script.empty()) {
            ok = script.front();
            if (script.size() > 1)
                script.pop_front();
        }
        ResultRecord record = host.currentRecord();
        qWarning().noquote() << QStringLiteral("fake camera %1 judged position %2: %3").arg(index).arg(position).arg(ok);
        for (int value : measured)
            host.AppendModbusValue(value);
        if (!ok)
            host.InsertRecord(QStringLiteral("camera %1 region NG").arg(index));
        record.detectIndex = position;
        record.result = ok ? 1 : 0;
        record.roi_result = {ok ? 1 : 0};
        record.roi_detail = {{0, index}};
        host.handOverResult(record);
        current.cameraOk = ok;
        current.areaOk = ok || temperatureOnlyNg;
        current.temperatureOk = !(temperatureOnlyNg && !ok) && temperatureOk;
        if (temperatureOnlyNg && !ok)
            current.cameraOk = false;
    }
    CameraVerdict verdict() const override { return current; }
    void setVerdict(const CameraVerdict &v) override { current = v; }
    void markFailed(int position) override
    {
        failedWithoutRun.push_back(position);
        current.cameraOk = false;
        current.areaOk = false;
    }
    void resetRegions(int) override { ++regionResets; }
    QVector<int> failedRegionOutputs(int position) const override
    {
        outputQueries.push_back(position);
        if (current.cameraOk || (ngOutputsPosition >= 0 && position != ngOutputsPosition))
            return QVector<int>();
        return ngOutputs;
    }
    void showReport(int) override { ++reports; }
    bool detectDone(int position) const override { return done[position]; }
    void setDetectDone(int position, bool value) override { done[position] = value; }
    bool samplePending(int position) const override { return pending[position]; }
    void setSamplePending(int position, bool value) override { pending[position] = value; }
    void saveReTrainImage(int position) override { retrainImages.push_back(position); }
    void clearIgnoreMask(int) override {}
    void retrain(int position) override { retrained.push_back(position); }
    void pushRawRing(int) override { ++rawRing; }
    void saveRawFrame(int, const QString &) override { ++rawFrames; }
    void composePicture(int position, bool ok, bool) override { composed.push_back({position, ok}); }
    void updatePicture(int, bool, int &state) override
    {
        ++updates;
        switch (state) {
        case 4: case 5: case 6: state = 9; break;
        case 7: state = 8; break;
        case 8: state = 10; break;
        default: break;
        }
    }
    void startAlarmBlink() override { ++blinks; }
    void repaint() override {}
    void repaintCountdown() override {}

    int index;
    bool streaming = true;
    bool isConnected = true;
    bool isSimulated = false;
    bool guiThreadOnly = false;
    bool throwInDetect = false;
    bool temperatureOnlyNg = false;
    bool temperatureOk = true;
    std::deque<bool> script; // results of the next runs; the last one repeats
    QVector<int> measured;
    QVector<int> ngOutputs;
    int ngOutputsPosition = -1; // the position whose regions fail (-1: any)
    mutable std::vector<int> outputQueries;
    CameraVerdict current;
    int runs = 0;
    std::vector<int> runPositions;
    const qint64 *clock = nullptr; // the timeline's time, for runTimes
    std::vector<qint64> runTimes;
    QThread *runThread = nullptr;
    std::vector<uint64> rngAtStart;
    int grabs = 0, whiteBalances = 0, manualTriggers = 0, regionResets = 0, reports = 0;
    int rawRing = 0, rawFrames = 0, updates = 0, blinks = 0;
    bool done[8] = {};
    bool pending[8] = {};
    std::vector<int> retrainImages, retrained;
    std::vector<std::pair<int, bool>> composed;
    std::vector<int> failedWithoutRun;
};

class FakeHost : public CycleHost, public DetectHost
{
public:
    // CycleHost
    void insertRecord(const QString &text) override { events << QStringLiteral("log:") + text; logLines << text; }
    void checkProductionDay() override { ++dayChecks; }
    void setRecordCycleStart(const QDateTime &start) override { record.roundstart = start; }
    void setRecordCamera(int camera) override { record.cameraIndex = camera; events << QStringLiteral("camera:%1").arg(camera); }
    DetectHost *detectHost() override { return this; }
    void addStatistics(int, bool ok, int camera, int position) override { statistics << QStringLiteral("%1/%2/%3").arg(camera).arg(position).arg(ok); }
    void countWrite() override { ++countWrites; }
    void publishCounters() override { ++counterPublishes; }
    void clearModbusValues() override { values.clear(); }
    void publishModbusValues() override { publishedValues = values; }
    void setRegister(int index, quint16 value) override { registers[index] = value; }
    void handOverPictures(int camera, int position, bool ng, bool ok) override
    {
        handOvers << QStringLiteral("%1/%2/%3%4").arg(camera).arg(position).arg(ng ? "NG" : "").arg(ok ? "OK" : "");
    }
    int checkOperatorLevel() override
    {
        ++levelChecks;
        if (duringModal)
            duringModal();
        return operatorLevel;
    }
    int ask(const QString &) override
    {
        if (duringAsk)
            duringAsk();
        return answer;
    }
    void setBacklight(bool on) override { backlight.push_back(on); }
    void showWarning(const QString &text) override { warnings << text; }
    void showNotice(const QString &text) override { notice = text; }
    void hideNotice() override { notice.clear(); }
    void showAlarmView(int) override { ++alarmViews; }
    void leaveAlarmView(int) override { ++alarmLeaves; }
    bool editorVisible() const override { return editor; }

    // DetectHost
    void InsertRecord(const QString &text) override { insertRecord(text); }
    void AppendModbusValue(int value) override { values << value; events << QStringLiteral("value:%1").arg(value); }
    int currentDetect() const override { return 0; }
    ResultRecord currentRecord() override { return record; }
    void handOverResult(const ResultRecord &r) override
    {
        record = r;
        results.push_back(r);
        events << QStringLiteral("result:%1/%2/%3").arg(r.cameraIndex).arg(r.detectIndex).arg(r.result);
    }

    QStringList events;
    QStringList logLines;
    QStringList statistics;
    QStringList handOvers;
    QStringList warnings;
    QString notice;
    QMap<int, quint16> registers;
    QVector<int> values, publishedValues;
    std::vector<ResultRecord> results;
    std::vector<bool> backlight;
    ResultRecord record;
    int dayChecks = 0, countWrites = 0, counterPublishes = 0, levelChecks = 0, alarmViews = 0, alarmLeaves = 0;
    int operatorLevel = 2;
    int answer = 1;
    bool editor = false;
    std::function<void()> duringModal;
    std::function<void()> duringAsk; // runs while the question is open
};

// Standard machine (mode 0), automatic, product check on, both positions on
// input 0 with no delay, no filter, no re-detection: every edge on input 0
// runs the product and the cavity check at once.
class CycleFixture : public ::testing::Test
{
protected:
    explicit CycleFixture(int cameraCount = 1) : m_cameraCount(cameraCount) {}

    void SetUp() override
    {
        m_savedSettings = gSysParam;
        gSysParam = &settings;
        m_savedDetectCount = gDetectCount;
        gDetectCount = 2;
        gOkImageKeep = 10;
        gNgImageKeep = 10;
        gStatisticsEnabled = 0;
        Counters::clearCounters();
        settings.machineMode = 0;
        settings.productCheck = 1;
        settings.detectEnable[0] = 1;
        settings.detectEnable[1] = 1;
        settings.detectInput[0] = 0;
        settings.detectInput[1] = 0;
        for (int i = 0; i < 10; ++i)
            settings.outputInitial[i] = 0;
        state.manualDetect = gDetectCount;
        port.line = &line;
        // As the window connects it: queued, so a change committed inside a
        // tick re-runs it 1 ms after that tick has re-armed itself.
        port.onChange = [this] { line.post([this] { run.start(CycleController::kDeferredTickMs); }); };
        fillTextTable();
        for (int c = 0; c < m_cameraCount; ++c) {
            cameras.push_back(std::make_unique<FakeCamera>(c));
            cameras.back()->clock = &line.mono;
        }
        build();
    }

    void TearDown() override
    {
        controller.reset();
        gSysParam = m_savedSettings;
        gDetectCount = m_savedDetectCount;
    }

    // A fresh cycle in the same test (for tables of cases).
    void reset()
    {
        TearDown();
        cameras.clear();
        for (FakeTimer *t : line.timers)
            t->active = false;
        line.mono = 0;
        line.posted.clear();
        settings = SysParam();
        state = CycleState();
        port = FakePort();
        host = FakeHost();
        SetUp();
    }

    void build()
    {
        std::vector<CycleCamera *> list;
        for (auto &c : cameras)
            list.push_back(c.get());
        CycleTimers t;
        t.run = &run;
        t.show = &show;
        t.inCheck = &inCheckTimer;
        t.ngPulse = &ngPulse;
        t.outNg = &outNg;
        t.notAllowClose = &notAllowClose;
        t.notAllowThimble = &notAllowThimble;
        t.lcd = &lcd;
        for (int i = 0; i < 8; ++i) {
            t.checkInput[i] = checkInput[i].get();
            t.countdown[i] = countdown[i].get();
            t.productSignal[i] = productSignal[i].get();
        }
        controller = std::make_unique<CycleController>(state, outputs ? *outputs : port, t, line, list, host);
        CycleController *c = controller.get();
        run.onTimeout = [c] { c->tick(); };
        show.onTimeout = [c] { c->timerShow(); };
        inCheckTimer.onTimeout = [c] { c->inCheck(); };
        ngPulse.onTimeout = [c] { c->ngPulseEnd(); };
        outNg.onTimeout = [c] { c->outTimerOutNG(); };
        notAllowClose.onTimeout = [c] { c->outTimerNotAllowClose(); };
        notAllowThimble.onTimeout = [c] { c->outTimerNotAllowThimble(); };
        for (int i = 0; i < 8; ++i) {
            checkInput[i]->onTimeout = [c, i] { c->checkInputExpired(i); };
            countdown[i]->onTimeout = [c, i] { c->timerUp(i); };
            productSignal[i]->onTimeout = [c, i] { c->productSignalEnd(i); };
        }
    }

    // Input i to level, then the tick that the IO thread's change signal runs.
    void setInput(int i, bool level)
    {
        port.inputs[i] = level;
        controller->tick();
        line.deliverPosted();
    }
    // A full machine signal: edge on input i, released again 50 ms later.
    void pulseInput(int i)
    {
        setInput(i, true);
        line.advance(50);
        port.inputs[i] = false;
    }
    FakeCamera &camera(int c) { return *cameras[size_t(c)]; }
    int totalRuns() const
    {
        int n = 0;
        for (const auto &c : cameras)
            n += c->runs;
        return n;
    }

    SysParam settings;
    CycleState state;
    FakeTimeline line;
    FakePort port;
    // When set (before build), the cycle talks to these outputs instead of port.
    CycleOutputs *outputs = nullptr;
    FakeHost host;
    FakeTimer run{line, true}, show{line, false}, inCheckTimer{line, false}, ngPulse{line, true};
    FakeTimer outNg{line, false}, notAllowClose{line, false}, notAllowThimble{line, false}, lcd{line, false};
    std::unique_ptr<FakeTimer> checkInput[8] = {mk(), mk(), mk(), mk(), mk(), mk(), mk(), mk()};
    std::unique_ptr<FakeTimer> countdown[8] = {mk(), mk(), mk(), mk(), mk(), mk(), mk(), mk()};
    std::unique_ptr<FakeTimer> productSignal[8] = {mk(), mk(), mk(), mk(), mk(), mk(), mk(), mk()};
    std::vector<std::unique_ptr<FakeCamera>> cameras;
    std::unique_ptr<CycleController> controller;
    ScopedWorkDir workDir;

private:
    std::unique_ptr<FakeTimer> mk() { return std::make_unique<FakeTimer>(line, false); }
    int m_cameraCount;
    SysParam *m_savedSettings = nullptr;
    int m_savedDetectCount = 2;
};
