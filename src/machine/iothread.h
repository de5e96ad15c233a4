#pragma once
// The conversation with the serial IO board. IOThread polls the board every
// 5 ms, reassembles the reply frames, publishes the input word and sends the
// committed output word after every status reply. It stops talking to the
// board while the GUI thread's heartbeat is more than 10 s old and resumes by
// itself once it is fresh again; before it goes silent it sends one
// set-outputs frame that holds clamp and ejector (gHoldOutputWord), since a
// hung GUI thread can no longer stop the machine on an NG result. On the way
// out of the program the hold is latched (IOThread::hold): from then on the
// board gets the hold word only, and the loop's end sends it once more unless
// it was the last word sent. A port that is not open (or whose line
// dropped) is reopened about once a second, so a replugged adapter comes back;
// an open port is also reopened when its "COM<n>" mapping has changed, so the
// polls never stay on a stand-in UART once the board's link is back.
#include "machine/ioframe.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <cstdint>

class QSerialPort;

// The IO board's port. Created and opened by openIoPort in the GUI thread
// (ControlPort's constructor); from ControlPort::startIoThread on, the IO
// thread is its only user.
extern QSerialPort *gIoPort;

// Output word the IO thread sends (bits 0-9 board levels, 10-31 set) and the
// last input word the board reported (bits 0-9). Both guarded by gIoMutex,
// held for one word copy only.
extern int32_t gOutputWord;
extern int32_t gInputWord;
// gOutputWord with clamp and ejector at their "not allowed" level and every
// line the mode pulses at its rest level: the word the board keeps while the
// GUI thread gives no sign of life and after the program stopped. Published
// with gOutputWord, under gIoMutex.
extern int32_t gHoldOutputWord;
// Number of the commit gOutputWord comes from; ControlPort advances it with
// every commit. Under gIoMutex.
extern long long gOutputCommit;

// gIoMutex, or a process-local stand-in while main has not created it yet.
QMutex *ioMutex();

// Port number n (1 = "COM1") that openIoPort opens; set by ControlPort from
// the settings before the first open.
void setIoPortNumber(int portNumber);
int ioPortNumber();

// Creates gIoPort if needed, opens it on the device for "COM<n>" and sets
// 115200 baud, 8N1, no flow control. Returns whether it is open; a failure is
// logged once per failing streak. The device is looked up anew at every call.
bool openIoPort();

// True when gIoPort is open but "COM<n>" no longer maps to the device it was
// opened on: the link now names another path, or the link now points
// elsewhere or nowhere. IO thread (or before it starts).
bool ioPortMappingChanged();

// Builds one command frame from the low 8 bits of command and the low 16 bits
// of value and writes its 6 bytes to gIoPort; write errors are not looked at.
// A line that takes nothing (a stuck adapter) must not grow the port's write
// buffer for as long as the process runs: while kMaxPendingWrite bytes are
// still unsent the frame is dropped, as a lost frame would be. Returns whether
// the frame was handed to the port.
constexpr int kMaxPendingWrite = ioframe::kBufferSize;
bool sendIoCommand(int command, int value);
// sendIoCommand(set outputs, word), then waits at most timeoutMs until the
// port has handed every byte to the line's driver. True when it has. Call in
// the thread that owns gIoPort.
bool writeOutputsAndWait(int32_t word, int timeoutMs);

// Seconds on a monotonic clock modulo 1,000,000,000: setting the wall clock
// cannot make the heartbeat look fresh or stale. Tests may install their own
// clock; nullptr restores the real one.
using HeartbeatClock = int32_t (*)();
int32_t heartbeatSeconds();
void setHeartbeatClock(HeartbeatClock clock);

class IOThread : public QThread
{
    Q_OBJECT
public:
    explicit IOThread(QObject *parent = nullptr);
    // Asks the loop to end and waits for it; the loop's end leaves the hold
    // word at the board.
    ~IOThread() override;

    // heartbeatSeconds() at the GUI thread's last sign of life; written by the
    // GUI thread, read by the IO thread.
    std::atomic<int32_t> heartbeat{0};

    // Seconds after which the heartbeat counts as stale.
    static constexpr int kHeartbeatLimit = 10;
    static constexpr int kPassSleepMs = 5;
    static constexpr int kStaleSleepMs = 1000;
    static constexpr int kClosedSleepMs = 30;
    static constexpr int kReopenIntervalMs = 1000;
    static constexpr int kMappingCheckIntervalMs = 1000;

    // The command that ends a pass, advancing the pass counter: 3 at pass 200
    // and 4 at pass 210 of every cycle of 210 passes, otherwise 2.
    static int passCommand(int *passCounter);

    // What the loop has done so far, for monitoring and tests.
    long long passes() const { return m_passes.load(); }
    long long stalePasses() const { return m_stalePasses.load(); }
    long long statusReplies() const { return m_statusReplies.load(); }
    long long reopenAttempts() const { return m_reopenAttempts.load(); }
    long long lineDrops() const { return m_lineDrops.load(); }
    // Command frames handed to the port.
    long long commandsSent() const { return m_commandsSent.load(); }
    // Open ports closed because their "COM<n>" mapping changed.
    long long remaps() const { return m_remaps.load(); }
    // Times the heartbeat went stale and the hold frame was due.
    long long holds() const { return m_holds.load(); }

    // GUI thread: latches the hold. The IO thread writes gHoldOutputWord at
    // once and, until releaseHold, sends it in place of gOutputWord. Waits at
    // most timeoutMs for the frame to be written; true when it was. False at
    // once when the thread does not run.
    bool hold(int timeoutMs);
    // GUI thread: the next passes send gOutputWord again.
    void releaseHold();
    // GUI thread: waits at most timeoutMs until a set-outputs frame carrying
    // commit number `commit` (gOutputCommit) or a newer one, or the hold word,
    // has been written to the port, asking the loop to write the committed
    // word at once. True when it has; false at once when the thread does not
    // run or its port is not open.
    bool writeCommitted(long long commit, int timeoutMs);
    // Newest commit number written to the port (or covered by the hold word).
    long long writtenCommit() const { return m_writtenCommit.load(); }
    // Milliseconds the IO thread waits for the hold frame to leave the port.
    static constexpr int kHoldWriteMs = 500;

signals:
    // A status reply carried an input word different from gInputWord (emitted
    // after the new word is stored).
    void sigIOChange();

protected:
    void run() override;

private:
    bool heartbeatStale() const;
    bool lineDropped();
    void readAndScan(int32_t desired, bool desiredIsHold, long long commit);
    void sleepInterruptible(int ms);
    void handBackPort();
    bool send(int command, int value); // whether the frame was handed to the port
    void holdOutputs();
    void serveWriteRequest();
    // Writes gHoldOutputWord (holdWord) or gOutputWord now and waits for it
    // to leave the port; true when it did.
    bool writeWord(bool holdWord);
    void noteWritten(long long commit);

    QThread *m_portHome = nullptr; // where gIoPort goes back to when the loop ends
    uint8_t m_readBuffer[ioframe::kBufferSize];
    FrameReassembler m_reassembly{ioframe::kReplyFrameSize};
    int m_passCounter = 0;

    std::atomic<long long> m_passes{0};
    std::atomic<long long> m_stalePasses{0};
    std::atomic<long long> m_statusReplies{0};
    std::atomic<long long> m_reopenAttempts{0};
    std::atomic<long long> m_lineDrops{0};
    std::atomic<long long> m_commandsSent{0};
    std::atomic<long long> m_holds{0};
    std::atomic<long long> m_remaps{0};
    bool m_holding = false; // IO thread only: the hold frame went out, silent since
    bool m_lastSentHold = false; // IO thread only: the last set-outputs frame carried the hold word

    std::atomic<long long> m_writtenCommit{0};
    std::atomic<bool> m_portOpen{false};

    std::atomic<bool> m_holdLatched{false};
    std::atomic<bool> m_holdPending{false}; // a write request (hold or committed word) waits
    QMutex m_holdMutex; // guards the members below
    QWaitCondition m_holdServed;
    QWaitCondition m_requestMade; // ends the pass's sleep early for a write request
    int m_holdRequests = 0; // write requests, hold or committed word
    bool m_holdAsked = false; // one of the waiting requests is a hold
    int m_holdsServed = 0;
    bool m_holdWritten = false;
    bool m_loopEnded = false;
};
