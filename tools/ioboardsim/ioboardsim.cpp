#include "ioboardsim.h"

#include "machine/ioframe.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr size_t kLogLimit = 65536;

std::string systemError(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

IoBoardSim::IoBoardSim() = default;

IoBoardSim::~IoBoardSim()
{
    stop();
}

bool IoBoardSim::start(int portNumber, const std::string &linkDir)
{
    stop();
    m_error.clear();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) {
        m_error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {0};
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        m_error = systemError("pseudo-terminal set-up");
        ::close(m_master);
        m_master = -1;
        return false;
    }
    m_devicePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        m_error = systemError("open far end");
        ::close(m_master);
        m_master = -1;
        return false;
    }
    // Raw until the host configures it, so nothing the board sends is echoed
    // back or translated.
    termios tio {};
    if (tcgetattr(m_slave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
    }
    const int flags = fcntl(m_master, F_GETFL);
    fcntl(m_master, F_SETFL, flags | O_NONBLOCK);

    if (portNumber > 0) {
        std::string dir = linkDir.empty() ? std::string(".") : linkDir;
        m_linkPath = dir + "/COM" + std::to_string(portNumber);
        struct stat st {};
        if (lstat(m_linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                m_error = m_linkPath + " exists and is not a link";
                m_linkPath.clear();
                stop();
                return false;
            }
            ::unlink(m_linkPath.c_str());
        }
        if (::symlink(m_devicePath.c_str(), m_linkPath.c_str()) != 0) {
            m_error = systemError("symlink");
            m_linkPath.clear();
            stop();
            return false;
        }
    }

    m_stop.store(false);
    m_running.store(true);
    m_thread = std::thread(&IoBoardSim::serve, this);
    return true;
}

void IoBoardSim::stop()
{
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_running.store(false);
    if (!m_linkPath.empty()) {
        ::unlink(m_linkPath.c_str());
        m_linkPath.clear();
    }
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
}

void IoBoardSim::setInput(int index, bool on)
{
    if (index < 0 || index > 9)
        return;
    const int bit = 1 << index;
    if (on)
        m_inputs.fetch_or(bit);
    else
        m_inputs.fetch_and(~bit);
}

void IoBoardSim::setInputs(int word)
{
    m_inputs.store(word & 0x3FF);
}

int IoBoardSim::outputs() const
{
    const int value = m_outputValue.load();
    return value < 0 ? -1 : (value & 0x3FF);
}

void IoBoardSim::setExtraValue(int command, int32_t value)
{
    if (command == ioframe::CommandExtraData3)
        m_extra3.store(value);
    else if (command == ioframe::CommandExtraData4)
        m_extra4.store(value);
}

bool IoBoardSim::injectRaw(const std::vector<uint8_t> &bytes)
{
    if (!running())
        return false;
    std::lock_guard<std::mutex> lock(m_writeMutex);
    return writeAll(bytes.data(), bytes.size());
}

IoBoardSim::Stats IoBoardSim::stats() const
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    return m_stats;
}

std::vector<uint8_t> IoBoardSim::commandLog() const
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    return m_log;
}

void IoBoardSim::clearCommandLog()
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    m_log.clear();
    m_outputLog.clear();
}

std::vector<int> IoBoardSim::outputLog() const
{
    std::lock_guard<std::mutex> lock(m_statsMutex);
    return m_outputLog;
}

bool IoBoardSim::hostLineSettingsOk(std::string *why) const
{
    auto fail = [why](const char *text) {
        if (why)
            *why = text;
        return false;
    };
    if (m_slave < 0)
        return fail("not running");
    termios tio {};
    if (tcgetattr(m_slave, &tio) != 0)
        return fail("tcgetattr failed");
    if (cfgetospeed(&tio) != B115200 || cfgetispeed(&tio) != B115200)
        return fail("baud rate is not 115200");
    if ((tio.c_cflag & CSIZE) != CS8)
        return fail("data bits are not 8");
    if (tio.c_cflag & PARENB)
        return fail("parity is on");
    if (tio.c_cflag & CSTOPB)
        return fail("two stop bits");
    if (tio.c_cflag & CRTSCTS)
        return fail("hardware flow control is on");
    if (tio.c_iflag & (IXON | IXOFF))
        return fail("software flow control is on");
    if (why)
        why->clear();
    return true;
}

void IoBoardSim::serve()
{
    FrameReassembler reassembler(ioframe::kCommandFrameSize);
    uint8_t chunk[ioframe::kBufferSize];
    long long droppedBefore = 0;
    long long checksumBefore = 0;
    while (!m_stop.load()) {
        if (!m_reading.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        pollfd pfd {m_master, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, 20);
        if (ready <= 0 || !(pfd.revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_master, chunk, sizeof chunk);
        if (n <= 0)
            continue;
        int offset = 0;
        while (offset < n) {
            offset += reassembler.append(chunk + offset, static_cast<int>(n) - offset);
            reassembler.scan([this](const uint8_t *frame) { handleCommand(frame); });
        }
        std::lock_guard<std::mutex> lock(m_statsMutex);
        m_stats.droppedBytes += reassembler.droppedBytes() - droppedBefore;
        m_stats.checksumErrors += reassembler.checksumErrors() - checksumBefore;
        droppedBefore = reassembler.droppedBytes();
        checksumBefore = reassembler.checksumErrors();
    }
}

void IoBoardSim::handleCommand(const uint8_t *bytes)
{
    const IoCommandFrame command = IoCommandFrame::decode(bytes);
    {
        std::lock_guard<std::mutex> lock(m_statsMutex);
        ++m_stats.commandFrames;
        ++m_stats.byCommand[command.command <= 4 ? command.command : 0];
        if (m_log.size() >= kLogLimit)
            m_log.erase(m_log.begin(), m_log.begin() + kLogLimit / 2);
        m_log.push_back(command.command);
        if (command.command == ioframe::CommandSetOutputs) {
            if (m_outputLog.size() >= kLogLimit)
                m_outputLog.erase(m_outputLog.begin(), m_outputLog.begin() + kLogLimit / 2);
            m_outputLog.push_back(command.value);
        }
    }
    if (command.command == ioframe::CommandSetOutputs)
        m_outputValue.store(command.value);
    if (!m_replying.load())
        return;

    IoReplyFrame reply;
    switch (command.command) {
    case ioframe::CommandStatusPoll: {
        const int value = m_outputValue.load();
        reply = IoReplyFrame::status(m_inputs.load(), value < 0 ? 0 : value);
        break;
    }
    case ioframe::CommandExtraData3:
        reply = IoReplyFrame::valueReply(ioframe::ReplyExtraData3, m_extra3.load());
        break;
    case ioframe::CommandExtraData4:
        reply = IoReplyFrame::valueReply(ioframe::ReplyExtraData4, m_extra4.load());
        break;
    default:
        return;
    }
    uint8_t out[ioframe::kReplyFrameSize];
    reply.encode(out);
    bool sent;
    {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        sent = writeAll(out, sizeof out);
    }
    std::lock_guard<std::mutex> lock(m_statsMutex);
    ++(sent ? m_stats.repliesSent : m_stats.repliesLost);
}

bool IoBoardSim::writeAll(const uint8_t *bytes, size_t n)
{
    size_t done = 0;
    int stalls = 0;
    while (done < n) {
        const ssize_t w = ::write(m_master, bytes + done, n - done);
        if (w > 0) {
            done += static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        // A host that does not read fills the terminal: wait a little, then
        // give up rather than block the board.
        if (w < 0 && errno == EAGAIN && ++stalls <= 10) {
            pollfd pfd {m_master, POLLOUT, 0};
            ::poll(&pfd, 1, 5);
            continue;
        }
        return false;
    }
    return true;
}
