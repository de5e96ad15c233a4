#include "mainwindow/cycle/detectionrun.h"

#include "detect/detecthost.h"
#include "mainwindow/cycle/cycleports.h"

#include <opencv2/core.hpp>

#include <QDebug>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cstdio>
#include <exception>
#include <string>

namespace {

// One thing a detection handed on, in the order it happened.
struct RecordedEvent
{
    enum Kind { Log, Record, Value, Result } kind = Log;
    QtMsgType type = QtDebugMsg;
    std::string file;
    std::string function;
    std::string category;
    int line = 0;
    QString text;
    int value = 0;
    ResultRecord record;
};

// Diagnostics of a worker go into its camera's recording; every other
// thread's go on to the handler that was installed before.
thread_local std::vector<RecordedEvent> *tRecording = nullptr;
// Read by every thread that logs while the recording handler is installed.
std::atomic<QtMessageHandler> gForwardHandler{nullptr};

void recordingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (tRecording) {
        RecordedEvent e;
        e.kind = RecordedEvent::Log;
        e.type = type;
        e.file = context.file ? context.file : "";
        e.function = context.function ? context.function : "";
        e.category = context.category ? context.category : "";
        e.line = context.line;
        e.text = message;
        tRecording->push_back(std::move(e));
        return;
    }
    if (QtMessageHandler forward = gForwardHandler.load())
        forward(type, context, message);
    else
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

// Installs the recording handler for the life of the object (GUI thread).
class HandlerScope
{
public:
    HandlerScope()
    {
        m_previous = qInstallMessageHandler(recordingHandler);
        gForwardHandler = m_previous;
    }
    ~HandlerScope() { qInstallMessageHandler(m_previous); }
    QtMessageHandler previous() const { return m_previous; }

private:
    QtMessageHandler m_previous = nullptr;
};

class RecordingHost : public DetectHost
{
public:
    RecordingHost(int position, ResultRecord start, std::vector<RecordedEvent> *events)
        : m_position(position), m_start(std::move(start)), m_events(events)
    {
    }
    void InsertRecord(const QString &text) override
    {
        RecordedEvent e;
        e.kind = RecordedEvent::Record;
        e.text = text;
        m_events->push_back(std::move(e));
    }
    void AppendModbusValue(int value) override
    {
        RecordedEvent e;
        e.kind = RecordedEvent::Value;
        e.value = value;
        m_events->push_back(std::move(e));
    }
    int currentDetect() const override { return m_position; }
    ResultRecord currentRecord() override { return m_start; }
    void handOverResult(const ResultRecord &record) override
    {
        RecordedEvent e;
        e.kind = RecordedEvent::Result;
        e.record = record;
        m_events->push_back(std::move(e));
    }

private:
    int m_position;
    ResultRecord m_start;
    std::vector<RecordedEvent> *m_events;
};

void replay(const std::vector<RecordedEvent> &events, DetectHost &target, QtMessageHandler logHandler)
{
    for (const RecordedEvent &e : events) {
        switch (e.kind) {
        case RecordedEvent::Log: {
            const QMessageLogContext context(e.file.empty() ? nullptr : e.file.c_str(), e.line,
                                             e.function.empty() ? nullptr : e.function.c_str(),
                                             e.category.empty() ? nullptr : e.category.c_str());
            if (logHandler)
                logHandler(e.type, context, e.text);
            break;
        }
        case RecordedEvent::Record:
            target.InsertRecord(e.text);
            break;
        case RecordedEvent::Value:
            target.AppendModbusValue(e.value);
            break;
        case RecordedEvent::Result:
            target.handOverResult(e.record);
            break;
        }
    }
}

} // namespace

struct DetectionRun::Recording
{
    std::vector<RecordedEvent> events;
};

DetectionRun::DetectionRun(bool parallel)
    : m_parallel(parallel)
{
}

DetectionRun::~DetectionRun()
{
    if (m_pool)
        m_pool->waitForDone();
}

void DetectionRun::detectNow(CycleCamera &camera, int position, DetectHost &target)
{
    try {
        camera.detect(position, target);
    } catch (const std::exception &e) {
        camera.markFailed(position);
        qWarning().noquote() << QStringLiteral("detection of position %1 failed: %2").arg(position).arg(e.what());
    } catch (...) {
        camera.markFailed(position);
        qWarning().noquote() << QStringLiteral("detection of position %1 failed").arg(position);
    }
}

void DetectionRun::run(const std::vector<CycleCamera *> &cameras, const std::vector<bool> &runCamera, int position,
                       DetectHost &target, const std::function<ResultRecord(int)> &record,
                       const std::function<void(int)> &before, const std::function<void(int)> &after)
{
    const int n = int(cameras.size());
    auto runs = [&](int c) { return c < int(runCamera.size()) && runCamera[size_t(c)] && cameras[size_t(c)]; };
    const uint64 startState = cv::theRNG().state;
    uint64 endState = startState;
    auto detectFromStart = [&](CycleCamera &camera, DetectHost &host) {
        cv::theRNG().state = startState;
        detectNow(camera, position, host);
        return uint64(cv::theRNG().state);
    };
    std::vector<int> offThread;
    for (int c = 0; c < n; ++c) {
        if (runs(c) && !cameras[size_t(c)]->needsGuiThread())
            offThread.push_back(c);
    }
    // One camera gains nothing from a pool; the serial path is the reference.
    if (!m_parallel || offThread.size() < 2) {
        for (int c = 0; c < n; ++c) {
            if (before)
                before(c);
            if (runs(c))
                endState = detectFromStart(*cameras[size_t(c)], target);
            if (after)
                after(c);
        }
        cv::theRNG().state = endState;
        return;
    }

    if (!m_pool) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
        m_pool->setExpiryTimeout(-1);
    }
    std::vector<Recording> recordings(static_cast<size_t>(n));
    std::vector<uint64> endStates(static_cast<size_t>(n), startState);
    std::vector<std::unique_ptr<RecordingHost>> hosts(static_cast<size_t>(n));
    for (int c : offThread)
        hosts[size_t(c)] = std::make_unique<RecordingHost>(position, record ? record(c) : ResultRecord(),
                                                          &recordings[size_t(c)].events);
    QtMessageHandler logHandler = nullptr;
    {
        HandlerScope scope;
        logHandler = scope.previous();
        auto work = [&](int c) {
            tRecording = &recordings[size_t(c)].events;
            endStates[size_t(c)] = detectFromStart(*cameras[size_t(c)], *hosts[size_t(c)]);
            tRecording = nullptr;
        };
        for (size_t i = 1; i < offThread.size(); ++i) {
            const int c = offThread[i];
            m_pool->start(QRunnable::create([&work, c] { work(c); }));
        }
        // The GUI thread takes the first camera itself instead of waiting idle.
        work(offThread.front());
        m_pool->waitForDone();
    }

    for (int c = 0; c < n; ++c) {
        if (before)
            before(c);
        if (hosts[size_t(c)]) {
            replay(recordings[size_t(c)].events, target, logHandler);
            endState = endStates[size_t(c)];
        } else if (runs(c)) {
            endState = detectFromStart(*cameras[size_t(c)], target);
        }
        if (after)
            after(c);
    }
    cv::theRNG().state = endState;
}
