#pragma once
// The GUI thread's side of the IO board link: it composes the output word by
// logical level (board bit = level XOR the output's rest level), publishes it
// to the IO thread, detects input edges with each input's polarity and the
// spare-input substitution, and announces output changes.
//
// Words: the input word holds inputs 0-9 in bits 0-9 at board level; the
// output word holds outputs 0-9 in bits 0-9 at board level with bits 10-31
// always set.
#include "machine/boardoutputs.h"

#include <QObject>
#include <QPointer>

#include <cstdint>

class IOThread;

class ControlPort : public QObject
{
    Q_OBJECT
public:
    static constexpr int kInputs = 10;
    static constexpr int kEdgeInputs = 8; // inputs with a polarity setting
    static constexpr int kOutputs = ioout::Count;

    // Opens the port for "COM<comPort + 1>" (comPort < 0: the settings'
    // SysParam::ioComPort) and commits the idle output word. A port that does
    // not open is logged; the IO thread keeps retrying it.
    explicit ControlPort(int comPort = -1);
    // Holds the board (holdOutputs), then ends the IO thread and releases
    // the port.
    ~ControlPort() override;

    // Creates the IO thread with a fresh heartbeat, forwards its input-change
    // signal to sigInputChange and starts it with the inherited priority.
    // Once only.
    void startIoThread();

    // Sets one output (0-9) of outWord by logical level; nothing reaches the
    // board before commitOutputs. Other indices are ignored.
    void setOutput(int output, bool active);
    // Publishes outWord to the IO thread; emits sigIOChange when it differs
    // from the word last announced.
    void commitOutputs();
    // Sets outputs 0-9 of outWord to their rest level; does not commit.
    void loadIdleOutputs();
    // True when input (0-7) has changed into its active level since the
    // previous call for it. Also runs the safety-door effect of the standard
    // machine: opening the door clears the alarm output.
    bool inputEdge(int input);
    // output true: board bit index of outWord (composed, maybe uncommitted);
    // output false: logical level of input index from inWord.
    bool testBit(bool output, int index) const;
    // Refreshes the IO thread's watchdog (nothing before startIoThread) and
    // brings the hold word up to the settings in force.
    void heartbeat();

    // For every way out of the program, before the IO thread stops: the
    // board gets the hold word (clamp and ejector "not allowed", every pulse
    // line at rest) at once, and nothing else from then on, whatever the
    // cycle commits meanwhile. Waits at most timeoutMs until the frame is
    // written to the port. True when it was (then further calls return at
    // once); false without a board, which is logged.
    bool holdOutputs(int timeoutMs = kHoldWaitMs);
    // The committed word goes to the board again: for a power-off or reboot
    // whose command did not run, so the program goes on.
    void releaseHold();
    static constexpr int kHoldWaitMs = 1000;
    // The committed word only reaches the board at the IO thread's next pass.
    // Before a check that could release runs, the lines the last commits
    // moved to their hold level (a withdrawn permission) must be at the
    // board: waits at most timeoutMs until the IO thread has written them.
    // True when they are written (at once when nothing is pending); false at
    // once without a running IO thread or an open port.
    bool writeWithdrawals(int timeoutMs = kWithdrawalWaitMs);
    static constexpr int kWithdrawalWaitMs = 50;

    // Board level (0 or 1) of input i at the last inputEdge call for it.
    // Starts at 0, the level the link reports before the board has answered,
    // so the first tick sees no edge before the board has spoken; a normal
    // input already on at start then counts once, when the board first
    // reports it, while an inverted one (active at 0) counts only after it
    // has been seen inactive.
    uint8_t prevInput[16] = {0};
    int32_t outWord = -1;
    int32_t inWord = 0;
    QPointer<IOThread> ioThread;

signals:
    // The committed output word differs from the one last announced. Emitted
    // in the GUI thread; the main window re-arms its cycle tick with 1 ms.
    void sigIOChange();
    // The IO thread's IOThread::sigIOChange (a status reply carried a new
    // input word), delivered queued: it is always emitted in the thread that
    // owns the ControlPort (the GUI thread), after the word is stored, so a
    // receiver connected to it (the cycle tick, MoJuWizard::Run) runs there
    // and reads the new word through inputEdge. Connections made before or
    // after startIoThread both receive it.
    void sigInputChange();

private:
    int32_t m_announcedWord = 0;
    int32_t m_publishedHold = -1; // gHoldOutputWord as last published
    long long m_withdrawalCommit = 0; // the last commit that moved a line to its hold level
    bool m_holdWritten = false;
    bool m_holdFailureLogged = false;
};

// The one ControlPort, built by the main window's constructor.
extern ControlPort *gControlPort;

// Set when the safety door opened (standard machine); cleared by the machine
// cycle at every cycle start. GUI thread only.
extern uint8_t gDoorOpened;
