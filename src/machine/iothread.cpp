#include "machine/iothread.h"

#include "foundation/globals.h"
#include "platform/serial/serialportname.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSerialPort>

#include <chrono>
#include <mutex>
#include <poll.h>

QSerialPort *gIoPort = nullptr;
int32_t gOutputWord = -1;
int32_t gInputWord = 0;
int32_t gHoldOutputWord = -1;
long long gOutputCommit = 0;

namespace {

std::atomic<int> sPortNumber{1};
// Failures in a row; the first is logged, then one line a minute.
std::atomic<int> sOpenFailures{0};
constexpr int kFailuresPerReminder = 60;

int32_t monotonicSeconds()
{
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<int32_t>(seconds % 1000000000LL);
}

std::atomic<HeartbeatClock> sClock{&monotonicSeconds};

// What the open port was opened on: the mapped path and the device it led to.
// Written by openIoPort, read by ioPortMappingChanged; both run in the thread
// that owns gIoPort, the mutex only keeps the hand-over to the IO thread plain.
std::mutex sOpenedMutex;
QString sOpenedPath;
QString sOpenedDevice;

// The device a path leads to through any links; empty when it leads nowhere.
QString deviceBehind(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

QMutex *ioMutex()
{
    static QMutex standIn;
    return gIoMutex ? gIoMutex : &standIn;
}

void setIoPortNumber(int portNumber)
{
    sPortNumber.store(portNumber);
}

int ioPortNumber()
{
    return sPortNumber.load();
}

int32_t heartbeatSeconds()
{
    return sClock.load()();
}

void setHeartbeatClock(HeartbeatClock clock)
{
    sClock.store(clock ? clock : &monotonicSeconds);
}

bool openIoPort()
{
    if (!gIoPort)
        gIoPort = new QSerialPort;
    if (gIoPort->isOpen())
        gIoPort->close();
    const int number = ioPortNumber();
    const QString device = serialDevicePath(number);
    gIoPort->setPortName(device);
    // The loop takes at most one buffer per pass; a flooding line must not
    // grow the port's own buffer without bound.
    gIoPort->setReadBufferSize(4 * ioframe::kBufferSize);
    bool ok = !device.isEmpty() && gIoPort->open(QIODevice::ReadWrite);
    if (ok) {
        ok = gIoPort->setBaudRate(QSerialPort::Baud115200) && gIoPort->setDataBits(QSerialPort::Data8)
             && gIoPort->setParity(QSerialPort::NoParity) && gIoPort->setStopBits(QSerialPort::OneStop)
             && gIoPort->setFlowControl(QSerialPort::NoFlowControl);
        if (!ok)
            gIoPort->close();
    }
    if (ok) {
        {
            std::lock_guard<std::mutex> lock(sOpenedMutex);
            sOpenedPath = device;
            sOpenedDevice = deviceBehind(device);
        }
        if (sOpenFailures.exchange(0) > 0)
            qInfo().noquote() << QStringLiteral("IO port %1 (%2) open again").arg(comPortName(number), device);
        else
            qInfo().noquote() << QStringLiteral("IO port %1 (%2) open").arg(comPortName(number), device);
        gIoPort->clearError();
        return true;
    }
    const int failures = sOpenFailures.fetch_add(1) + 1;
    if (failures == 1 || failures % kFailuresPerReminder == 0)
        qWarning().noquote() << QStringLiteral("IO port %1 (%2) cannot be opened: %3 (attempt %4, retrying every second)")
                                    .arg(comPortName(number), device, gIoPort->errorString())
                                    .arg(failures);
    gIoPort->clearError();
    return false;
}

bool ioPortMappingChanged()
{
    if (!gIoPort || !gIoPort->isOpen())
        return false;
    const QString path = serialDevicePath(ioPortNumber());
    const QString device = deviceBehind(path);
    std::lock_guard<std::mutex> lock(sOpenedMutex);
    return path != sOpenedPath || device != sOpenedDevice;
}

bool sendIoCommand(int command, int value)
{
    uint8_t frame[ioframe::kCommandFrameSize];
    IoCommandFrame(command, value).encode(frame);
    if (!gIoPort || !gIoPort->isOpen())
        return false;
    const bool room = gIoPort->bytesToWrite() < kMaxPendingWrite;
    if (room)
        gIoPort->write(reinterpret_cast<const char *>(frame), sizeof frame);
    // Without an event loop in this thread the port writes only when asked.
    gIoPort->flush();
    return room;
}

bool writeOutputsAndWait(int32_t word, int timeoutMs)
{
    if (!sendIoCommand(ioframe::CommandSetOutputs, word))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (gIoPort->bytesToWrite() > 0 && clock.elapsed() < timeoutMs)
        gIoPort->waitForBytesWritten(10);
    return gIoPort->bytesToWrite() == 0;
}

IOThread::IOThread(QObject *parent)
    : QThread(parent)
    , m_portHome(QThread::currentThread())
{
}

IOThread::~IOThread()
{
    requestInterruption();
    wait();
}

int IOThread::passCommand(int *passCounter)
{
    ++*passCounter;
    if (*passCounter == 200)
        return ioframe::CommandExtraData3;
    if (*passCounter >= 210) {
        *passCounter = 0;
        return ioframe::CommandExtraData4;
    }
    return ioframe::CommandStatusPoll;
}

bool IOThread::heartbeatStale() const
{
    // Differences are taken modulo the counter's range; at the wrap the
    // difference is negative and counts as fresh.
    return heartbeatSeconds() - heartbeat.load(std::memory_order_relaxed) > kHeartbeatLimit;
}

void IOThread::sleepInterruptible(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!isInterruptionRequested() && !m_holdPending.load()) {
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return;
        msleep(static_cast<unsigned long>(left < 50 ? left : 50));
    }
}

bool IOThread::lineDropped()
{
    // A hung-up line (adapter pulled, simulator gone) shows on the descriptor
    // itself; the port object alone would only keep failing quietly.
    pollfd pfd {static_cast<int>(gIoPort->handle()), POLLIN, 0};
    if (pfd.fd < 0)
        return true;
    if (::poll(&pfd, 1, 0) < 0)
        return false;
    if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    const QSerialPort::SerialPortError error = gIoPort->error();
    return error == QSerialPort::ResourceError || error == QSerialPort::ReadError;
}

void IOThread::readAndScan(int32_t desired, bool desiredIsHold, long long commit)
{
    if (!gIoPort->waitForReadyRead(0) && gIoPort->error() == QSerialPort::TimeoutError)
        gIoPort->clearError();
    if (gIoPort->bytesAvailable() <= 0)
        return;
    const qint64 n = gIoPort->read(reinterpret_cast<char *>(m_readBuffer), sizeof m_readBuffer);
    if (n <= 0)
        return;
    m_reassembly.append(m_readBuffer, static_cast<int>(n)); // what does not fit is dropped

    int statusReplies = 0;
    m_reassembly.scan([&](const uint8_t *bytes) {
        const IoReplyFrame reply = IoReplyFrame::decode(bytes);
        if (reply.type != ioframe::ReplyStatus)
            return; // replies 3 and 4 carry a value the system does not use
        ++statusReplies;
        const int32_t inputs = reply.inputWord();
        bool changed;
        {
            QMutexLocker lock(ioMutex());
            changed = inputs != gInputWord;
            gInputWord = inputs;
        }
        // Stored before the signal, so a receiver that runs at once reads it.
        if (changed)
            emit sigIOChange();
    });
    if (statusReplies > 0) {
        m_statusReplies.fetch_add(statusReplies);
        if (send(ioframe::CommandSetOutputs, desired)) {
            m_lastSentHold = desiredIsHold;
            if (gIoPort->bytesToWrite() == 0)
                noteWritten(commit);
        }
    }
}

bool IOThread::send(int command, int value)
{
    if (!sendIoCommand(command, value))
        return false;
    m_commandsSent.fetch_add(1);
    return true;
}

void IOThread::holdOutputs()
{
    m_holds.fetch_add(1);
    int32_t hold;
    {
        QMutexLocker lock(ioMutex());
        hold = gHoldOutputWord;
    }
    // Without this the last committed word, possibly "closing allowed", would
    // stand at the board for as long as the GUI thread hangs.
    const bool open = gIoPort && gIoPort->isOpen();
    if (open && send(ioframe::CommandSetOutputs, hold))
        m_lastSentHold = true;
    qWarning().noquote() << QStringLiteral("IO heartbeat stale: clamp and ejector held at \"not allowed\"%1")
                                .arg(open ? QString() : QStringLiteral(" (port not open, nothing sent)"));
}

bool IOThread::hold(int timeoutMs)
{
    m_holdLatched.store(true);
    QMutexLocker lock(&m_holdMutex);
    // A loop that has ended left the hold word at the board on its way out.
    if (m_loopEnded)
        return m_holdWritten;
    if (!isRunning())
        return false;
    const int ticket = ++m_holdRequests;
    m_holdAsked = true;
    m_holdPending.store(true);
    m_requestMade.wakeAll();
    QDeadlineTimer deadline(timeoutMs);
    while (m_holdsServed < ticket) {
        if (!m_holdServed.wait(&m_holdMutex, deadline))
            return false;
    }
    return m_holdWritten;
}

void IOThread::releaseHold()
{
    m_holdLatched.store(false);
}

bool IOThread::writeCommitted(long long commit, int timeoutMs)
{
    if (m_writtenCommit.load() >= commit)
        return true;
    QMutexLocker lock(&m_holdMutex);
    // Without a port nothing can be written, nor can the board release.
    if (!isRunning() || m_loopEnded || !m_portOpen.load())
        return false;
    const int ticket = ++m_holdRequests;
    m_holdPending.store(true);
    m_requestMade.wakeAll();
    QDeadlineTimer deadline(timeoutMs);
    while (m_holdsServed < ticket && m_writtenCommit.load() < commit) {
        if (!m_holdServed.wait(&m_holdMutex, deadline))
            break;
    }
    return m_writtenCommit.load() >= commit;
}

void IOThread::noteWritten(long long commit)
{
    long long seen = m_writtenCommit.load();
    while (seen < commit && !m_writtenCommit.compare_exchange_weak(seen, commit)) {
    }
}

bool IOThread::writeHoldWord()
{
    if (!gIoPort || !gIoPort->isOpen())
        return false;
    int32_t hold;
    long long commit;
    {
        QMutexLocker lock(ioMutex());
        hold = gHoldOutputWord;
        commit = gOutputCommit;
    }
    const bool written = writeOutputsAndWait(hold, kHoldWriteMs);
    if (written) {
        m_commandsSent.fetch_add(1);
        m_lastSentHold = true;
        // The hold word withdraws whatever the committed word withdraws.
        noteWritten(commit);
    }
    return written;
}

bool IOThread::writeCommittedWord()
{
    if (!gIoPort || !gIoPort->isOpen())
        return false;
    int32_t word;
    long long commit;
    {
        QMutexLocker lock(ioMutex());
        word = gOutputWord;
        commit = gOutputCommit;
    }
    const bool written = writeOutputsAndWait(word, kHoldWriteMs);
    if (written) {
        m_commandsSent.fetch_add(1);
        m_lastSentHold = false;
        noteWritten(commit);
    }
    return written;
}

void IOThread::serveWriteRequest()
{
    int ticket;
    bool hold;
    {
        QMutexLocker lock(&m_holdMutex);
        ticket = m_holdRequests;
        hold = m_holdAsked || m_holdLatched.load();
        m_holdAsked = false;
        m_holdPending.store(false);
    }
    const bool written = hold ? writeHoldWord() : writeCommittedWord();
    QMutexLocker lock(&m_holdMutex);
    m_holdsServed = ticket;
    m_holdWritten = written;
    m_holdServed.wakeAll();
}

void IOThread::handBackPort()
{
    if (gIoPort && gIoPort->thread() == QThread::currentThread()) {
        gIoPort->close();
        gIoPort->moveToThread(m_portHome);
    }
}

void IOThread::run()
{
    heartbeat.store(heartbeatSeconds(), std::memory_order_relaxed);
    QElapsedTimer sinceReopen;
    bool reopenDue = true;
    QElapsedTimer sinceMappingCheck;
    sinceMappingCheck.start();

    while (!isInterruptionRequested()) {
        // Before the watchdog: a stop must reach the board even while the
        // heartbeat is stale.
        if (m_holdPending.load())
            serveWriteRequest();
        if (heartbeatStale()) {
            if (!m_holding) {
                m_holding = true;
                holdOutputs();
            } else if (gIoPort && gIoPort->isOpen() && gIoPort->bytesToWrite() > 0) {
                gIoPort->flush(); // the rest of the hold frame, if the line was slow to take it
            }
            qWarning("controlport_thread - main_thread > 10s will timeout exit");
            m_stalePasses.fetch_add(1);
            sleepInterruptible(kStaleSleepMs);
            continue;
        }
        if (m_holding) {
            m_holding = false;
            qInfo(m_holdLatched.load() ? "IO heartbeat fresh again: the board stays on the hold word for the stop"
                                       : "IO heartbeat fresh again: the committed outputs go to the board");
        }
        if (gIoPort && gIoPort->isOpen() && lineDropped()) {
            qWarning().noquote() << QStringLiteral("IO port %1 line lost (%2), reopening")
                                        .arg(comPortName(ioPortNumber()),
                                             gIoPort->error() == QSerialPort::NoError ? QStringLiteral("hang-up")
                                                                                      : gIoPort->errorString());
            m_lineDrops.fetch_add(1);
            gIoPort->close();
            gIoPort->clearError();
            m_reassembly.clear();
            reopenDue = false;
            sinceReopen.start();
        }
        if (sinceMappingCheck.elapsed() >= kMappingCheckIntervalMs) {
            sinceMappingCheck.start();
            if (ioPortMappingChanged()) {
                // A port that opened while the board's link was missing is
                // some other device; polling it would never find the board.
                qWarning().noquote() << QStringLiteral("IO port %1 now maps to %2, reopening")
                                            .arg(comPortName(ioPortNumber()), serialDevicePath(ioPortNumber()));
                m_remaps.fetch_add(1);
                gIoPort->close();
                gIoPort->clearError();
                m_reassembly.clear();
                reopenDue = true;
            }
        }
        if (!gIoPort || !gIoPort->isOpen()) {
            if (gIoPort && (reopenDue || sinceReopen.elapsed() >= kReopenIntervalMs)) {
                m_reopenAttempts.fetch_add(1);
                reopenDue = false;
                sinceReopen.start();
                if (openIoPort())
                    m_reassembly.clear();
            }
            if (!gIoPort || !gIoPort->isOpen()) {
                m_portOpen.store(false);
                sleepInterruptible(kClosedSleepMs);
                continue;
            }
        }

        m_portOpen.store(true);
        const bool holding = m_holdLatched.load();
        int32_t desired;
        long long commit;
        {
            QMutexLocker lock(ioMutex());
            desired = holding ? gHoldOutputWord : gOutputWord;
            commit = gOutputCommit;
        }
        readAndScan(desired, holding, commit);
        send(passCommand(&m_passCounter), 0);
        m_passes.fetch_add(1);
        {
            // A waiting write request is served at once, not a pass later.
            QMutexLocker lock(&m_holdMutex);
            if (!m_holdPending.load())
                m_requestMade.wait(&m_holdMutex, kPassSleepMs);
        }
    }
    // Whoever ends the loop, the board keeps the hold word, not the word of
    // the last cycle.
    m_holdLatched.store(true);
    if (!m_lastSentHold && !writeHoldWord() && gIoPort && gIoPort->isOpen())
        qWarning("IO thread ends: the hold word could not be written to the board");
    {
        QMutexLocker lock(&m_holdMutex);
        m_holdPending.store(false);
        m_holdsServed = m_holdRequests;
        m_holdWritten = m_lastSentHold;
        m_loopEnded = true;
        m_holdServed.wakeAll();
    }
    m_portOpen.store(false);
    handBackPort();
}
