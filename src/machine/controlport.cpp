#include "machine/controlport.h"

#include "machine/iothread.h"
#include "foundation/sysparam.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSerialPort>
#include <QThread>

#include <algorithm>

ControlPort *gControlPort = nullptr;
uint8_t gDoorOpened = 0;

namespace {

constexpr int kSpareInput = 3;
constexpr int kDoorInput = 1;

int32_t withBit(int32_t word, int bit, bool on)
{
    const uint32_t mask = 1u << bit;
    uint32_t w = static_cast<uint32_t>(word);
    w = on ? (w | mask) : (w & ~mask);
    return static_cast<int32_t>(w);
}

bool bitOf(int32_t word, int bit)
{
    return (static_cast<uint32_t>(word) >> bit) & 1u;
}

// word with clamp and ejector at logical level 1 ("not allowed") and every
// line the mode pulses at its rest level (logical 0); a spare output follows
// the output it follows. In the OK/NG-pulse and the product-NG-ejector-pulse
// mode output 1 is a pulse line, not the ejector interlock: left active it
// would be a pulse that never ends. In the latter mode outputs 3-9 are its
// per-region NG pulse lines (the cycle start resets them). The alarm stays as
// it stands: it allows nothing.
int32_t holdWord(int32_t word, const SysParam &p)
{
    auto set = [&](int output, bool logical) {
        const bool level = logical != (p.outputInitial[output] != 0);
        if (p.spareOutputUse == output + 1)
            word = withBit(word, ioout::Spare, level);
        word = withBit(word, output, level);
    };
    const bool regionPulses = p.productNgEjectorPulse != 0;
    if (regionPulses) {
        for (int output = ioout::Spare; output < ControlPort::kOutputs; ++output)
            set(output, false);
    }
    set(ioout::Ejector, !(regionPulses || p.okNgPulse != 0));
    set(ioout::Clamp, true);
    return word;
}

} // namespace

ControlPort::ControlPort(int comPort)
{
    if (comPort < 0) {
        comPort = currentSettings().ioComPort;
        if (comPort < 0 || comPort > 100)
            comPort = 0;
    }
    setIoPortNumber(comPort + 1);
    {
        QMutexLocker lock(ioMutex());
        gInputWord = 0;
    }
    openIoPort();
    loadIdleOutputs();
    commitOutputs();
}

ControlPort::~ControlPort()
{
    holdOutputs();
    if (ioThread) {
        ioThread->requestInterruption();
        ioThread->wait();
        delete ioThread.data();
    }
    delete gIoPort;
    gIoPort = nullptr;
    if (gControlPort == this)
        gControlPort = nullptr;
}

void ControlPort::startIoThread()
{
    if (ioThread) {
        qWarning("IO thread already started");
        return;
    }
    IOThread *thread = new IOThread;
    thread->heartbeat.store(0, std::memory_order_relaxed);
    ioThread = thread;
    // Queued: the IO thread never runs GUI-thread code, and the word is
    // already stored when the forwarded signal is emitted here.
    connect(thread, &IOThread::sigIOChange, this, &ControlPort::sigInputChange, Qt::QueuedConnection);
    // From here on the IO thread is the port's only user.
    if (gIoPort)
        gIoPort->moveToThread(thread);
    thread->start(QThread::InheritPriority);
}

void ControlPort::setOutput(int output, bool active)
{
    if (output < 0 || output >= kOutputs) {
        qWarning() << "setOutput: no output" << output;
        return;
    }
    const SysParam &p = currentSettings();
    const bool level = active != (p.outputInitial[output] != 0);
    if (p.spareOutputUse != 0 && p.spareOutputUse == output + 1)
        outWord = withBit(outWord, ioout::Spare, level);
    outWord = withBit(outWord, output, level);
}

void ControlPort::commitOutputs()
{
    const int32_t hold = holdWord(outWord, currentSettings());
    {
        QMutexLocker lock(ioMutex());
        // Lines that were off their hold level and are on it now.
        if (~(outWord ^ hold) & (gOutputWord ^ hold) & 0x3FF)
            m_withdrawalCommit = gOutputCommit + 1;
        gOutputWord = outWord;
        gHoldOutputWord = hold;
        ++gOutputCommit;
    }
    m_publishedHold = hold;
    if (outWord != m_announcedWord) {
        m_announcedWord = outWord;
        emit sigIOChange();
    }
}

void ControlPort::loadIdleOutputs()
{
    const SysParam &p = currentSettings();
    for (int k = 0; k < kOutputs; ++k) {
        const bool rest = p.outputInitial[k] != 0;
        if (p.spareOutputUse == k + 1)
            outWord = withBit(outWord, ioout::Spare, rest);
        outWord = withBit(outWord, k, rest);
    }
}

bool ControlPort::inputEdge(int input)
{
    if (input < 0 || input >= kEdgeInputs)
        return false;
    const SysParam &p = currentSettings();
    {
        QMutexLocker lock(ioMutex());
        inWord = gInputWord;
    }
    if (p.spareInputUse >= 1 && p.spareInputUse <= 3)
        inWord = withBit(inWord, p.spareInputUse - 1, bitOf(inWord, kSpareInput));

    const bool b = bitOf(inWord, input);
    const bool previous = prevInput[input] != 0;
    const bool inverted = p.inputInvert[input] != 0;
    const bool edge = inverted ? (previous && !b) : (!previous && b);

    if (!isTwoSided(p.machineMode)) {
        const bool door = bitOf(inWord, kDoorInput);
        const bool doorInactive = p.inputInvert[kDoorInput] != 0;
        if ((prevInput[kDoorInput] != 0) != door && door == doorInactive) {
            // Opening the door clears the alarm by its logical level, so an
            // alarm output with rest level 1 (active at board level 0) is
            // cleared too.
            const bool rest = p.outputInitial[ioout::Alarm] != 0;
            if (bitOf(outWord, ioout::Alarm) != rest) {
                outWord = withBit(outWord, ioout::Alarm, rest);
                if (p.spareOutputUse == ioout::Alarm + 1)
                    outWord = withBit(outWord, ioout::Spare, rest);
            }
            commitOutputs();
            gDoorOpened = 1;
        }
    }

    prevInput[input] = b ? 1 : 0;
    return edge;
}

bool ControlPort::testBit(bool output, int index) const
{
    if (index < 0 || index >= (output ? kOutputs : kInputs))
        return false;
    if (output)
        return bitOf(outWord, index);
    const bool board = bitOf(inWord, index);
    if (index < kEdgeInputs && currentSettings().inputInvert[index] != 0)
        return !board;
    return board;
}

void ControlPort::heartbeat()
{
    // A settings commit may have changed the rest levels or the mode since
    // the outputs were last committed.
    const int32_t hold = holdWord(outWord, currentSettings());
    if (hold != m_publishedHold) {
        QMutexLocker lock(ioMutex());
        gHoldOutputWord = hold;
        m_publishedHold = hold;
    }
    if (ioThread)
        ioThread->heartbeat.store(heartbeatSeconds(), std::memory_order_relaxed);
}

bool ControlPort::holdOutputs(int timeoutMs)
{
    if (m_holdWritten)
        return true;
    {
        // From the settings in force now: a settings commit may have changed
        // the rest levels or the mode since the last commit of the outputs.
        const int32_t hold = holdWord(outWord, currentSettings());
        QMutexLocker lock(ioMutex());
        gHoldOutputWord = hold;
        m_publishedHold = hold;
    }
    bool written = false;
    if (ioThread && ioThread->isRunning()) {
        written = ioThread->hold(timeoutMs);
    } else if (gIoPort && gIoPort->isOpen() && gIoPort->thread() == QThread::currentThread()) {
        // The IO thread never ran (start-up ended early): the port is still
        // this thread's.
        int32_t hold;
        {
            QMutexLocker lock(ioMutex());
            hold = gHoldOutputWord;
        }
        written = writeOutputsAndWait(hold, std::min(timeoutMs, IOThread::kHoldWriteMs));
    }
    m_holdWritten = written;
    if (written)
        qInfo("IO outputs held for the stop: clamp and ejector at \"not allowed\"");
    else if (!m_holdFailureLogged)
        qWarning("IO outputs not held for the stop: the hold word could not be written to the board");
    m_holdFailureLogged = !written;
    return written;
}

bool ControlPort::writeWithdrawals(int timeoutMs)
{
    if (!ioThread)
        return false;
    return ioThread->writeCommitted(m_withdrawalCommit, timeoutMs);
}

void ControlPort::releaseHold()
{
    if (ioThread)
        ioThread->releaseHold();
    if (m_holdWritten)
        qInfo("IO hold released: the committed outputs go to the board again");
    m_holdWritten = false;
}
