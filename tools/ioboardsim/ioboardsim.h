#pragma once
// A stand-in for the serial IO board: it opens a pseudo-terminal, optionally
// links "COM<n>" to its far end (so the link finds it as port n), and speaks
// the board's side of the frame protocol: a status reply to every poll with
// the inputs set through this object, the output word taken from every
// set-outputs command, and value replies to the extra-data requests.
//
// Usable in-process (tests) and behind the small command-line program.
// Thread-safe: the frames are served by a thread of its own.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class IoBoardSim
{
public:
    struct Stats
    {
        long long commandFrames = 0;      // valid command frames received
        long long byCommand[5] = {0, 0, 0, 0, 0}; // frames of commands 0..4 (0: others)
        long long checksumErrors = 0;     // start and end byte right, checksum wrong
        long long droppedBytes = 0;       // bytes skipped while resynchronising
        long long repliesSent = 0;
        long long repliesLost = 0;        // replies the pseudo-terminal did not take
    };

    IoBoardSim();
    ~IoBoardSim();
    IoBoardSim(const IoBoardSim &) = delete;
    IoBoardSim &operator=(const IoBoardSim &) = delete;

    // Opens the pseudo-terminal and starts serving. With portNumber > 0 a link
    // "COM<portNumber>" to the terminal is made in linkDir (replacing an old
    // link, never a regular file). False with errorText() set on failure.
    bool start(int portNumber = 0, const std::string &linkDir = ".");
    // Stops serving, closes the terminal (the host sees the line drop) and
    // removes the link it made.
    void stop();
    bool running() const { return m_running.load(); }

    std::string devicePath() const { return m_devicePath; }
    std::string linkPath() const { return m_linkPath; }
    std::string errorText() const { return m_error; }

    // Inputs 0-9 at board level.
    void setInput(int index, bool on);
    void setInputs(int word);
    int inputs() const { return m_inputs.load(); }

    // Outputs 0-9 at board level from the last set-outputs command; -1 before
    // the first. outputValue() is the whole 16-bit value received.
    int outputs() const;
    int outputValue() const { return m_outputValue.load(); }
    // Forgets the outputs, as a board does when it restarts.
    void resetOutputs() { m_outputValue.store(-1); }

    // The values answered to commands 3 and 4.
    void setExtraValue(int command, int32_t value);

    // When false the board stays silent (a board without power).
    void setReplying(bool on) { m_replying.store(on); }
    // When false the board takes no bytes from the line (a stuck adapter);
    // what the host writes piles up in the terminal.
    void setReading(bool on) { m_reading.store(on); }

    // Writes raw bytes to the host, between whole replies (noise, broken or
    // hand-made frames). False when the terminal did not take them all.
    bool injectRaw(const std::vector<uint8_t> &bytes);

    Stats stats() const;
    // The commands received, in order (the last 65536).
    std::vector<uint8_t> commandLog() const;
    void clearCommandLog();
    // The values of the set-outputs commands received, in order (the last
    // 65536); cleared with the command log.
    std::vector<int> outputLog() const;

    // Whether the host has set the line to 115200 baud, 8 data bits, no
    // parity, 1 stop bit, no flow control; why not in *why.
    bool hostLineSettingsOk(std::string *why = nullptr) const;

private:
    void serve();
    void handleCommand(const uint8_t *frame);
    bool writeAll(const uint8_t *bytes, size_t n);

    int m_master = -1;
    int m_slave = -1; // kept open so the terminal survives the host closing it
    std::string m_devicePath;
    std::string m_linkPath;
    std::string m_error;

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_replying{true};
    std::atomic<bool> m_reading{true};
    std::atomic<int> m_inputs{0};
    std::atomic<int> m_outputValue{-1};
    std::atomic<int32_t> m_extra3{0};
    std::atomic<int32_t> m_extra4{0};
    std::thread m_thread;

    std::mutex m_writeMutex; // one writer at a time, so frames are never interleaved
    mutable std::mutex m_statsMutex;
    Stats m_stats;
    std::vector<uint8_t> m_log;
    std::vector<int> m_outputLog;
};
