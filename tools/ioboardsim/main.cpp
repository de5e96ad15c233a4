// ioboardsim: the IO board on a pseudo-terminal, driven by lines on stdin.
//
//   ioboardsim [--port N] [--dir D]     (defaults: port 1, current directory)
//
// makes the link D/COM<N> to its terminal, so the monitor with IO port N
// started in D talks to it. Commands, one per line:
//   in <k> <0|1>    set input k (0-9) at board level
//   inputs <word>   set all inputs (decimal or 0x hex)
//   in?             print the input word
//   out?            print the output word last received (bits 0-9)
//   stats           print frame counts and checksum errors
//   line?           print whether the host set 115200 8N1
//   mute <0|1>      stop / resume answering
//   noise <n>       send n random bytes to the host
//   quit            remove the link and end (also at end of input)
#include "ioboardsim.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

namespace {

volatile std::sig_atomic_t gStopRequested = 0;

void onSignal(int)
{
    gStopRequested = 1;
}

void printStats(const IoBoardSim &sim)
{
    const IoBoardSim::Stats s = sim.stats();
    std::cout << "frames " << s.commandFrames << " set-outputs " << s.byCommand[1] << " polls "
              << s.byCommand[2] << " cmd3 " << s.byCommand[3] << " cmd4 " << s.byCommand[4]
              << " other " << s.byCommand[0] << " checksum-errors " << s.checksumErrors
              << " dropped-bytes " << s.droppedBytes << " replies " << s.repliesSent
              << " lost-replies " << s.repliesLost << std::endl;
}

bool parseInt(const std::string &text, long *value)
{
    char *end = nullptr;
    *value = std::strtol(text.c_str(), &end, 0);
    return !text.empty() && end && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    int port = 1;
    std::string dir = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long value = 0;
        if (arg == "--port" && i + 1 < argc && parseInt(argv[i + 1], &value) && value >= 1 && value <= 101) {
            port = static_cast<int>(value);
            ++i;
        } else if (arg == "--dir" && i + 1 < argc) {
            dir = argv[++i];
        } else {
            std::cerr << "usage: ioboardsim [--port N (1-101)] [--dir D]" << std::endl;
            return 2;
        }
    }

    IoBoardSim sim;
    if (!sim.start(port, dir)) {
        std::cerr << "ioboardsim: " << sim.errorText() << std::endl;
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << "ioboardsim: " << sim.linkPath() << " -> " << sim.devicePath() << std::endl;

    std::mt19937 random(12345);
    std::string line;
    while (!gStopRequested && std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        if (!(in >> command))
            continue;
        std::string a, b;
        long x = 0, y = 0;
        if (command == "quit" || command == "exit") {
            break;
        } else if (command == "in" && in >> a >> b && parseInt(a, &x) && parseInt(b, &y) && x >= 0 && x <= 9) {
            sim.setInput(static_cast<int>(x), y != 0);
            std::cout << "in " << sim.inputs() << std::endl;
        } else if (command == "inputs" && in >> a && parseInt(a, &x)) {
            sim.setInputs(static_cast<int>(x));
            std::cout << "in " << sim.inputs() << std::endl;
        } else if (command == "in?") {
            std::cout << "in " << sim.inputs() << std::endl;
        } else if (command == "out?") {
            const int out = sim.outputs();
            if (out < 0)
                std::cout << "out none";
            else
                std::cout << "out " << out;
            if (out >= 0) {
                std::cout << " bits ";
                for (int k = 0; k < 10; ++k)
                    std::cout << ((out >> k) & 1);
            }
            std::cout << std::endl;
        } else if (command == "stats") {
            printStats(sim);
        } else if (command == "line?") {
            std::string why;
            std::cout << (sim.hostLineSettingsOk(&why) ? std::string("line 115200 8N1") : "line not set: " + why)
                      << std::endl;
        } else if (command == "mute" && in >> a && parseInt(a, &x)) {
            sim.setReplying(x == 0);
            std::cout << (x ? "muted" : "replying") << std::endl;
        } else if (command == "noise" && in >> a && parseInt(a, &x) && x > 0 && x <= 65536) {
            std::vector<uint8_t> bytes(static_cast<size_t>(x));
            for (auto &byte : bytes)
                byte = static_cast<uint8_t>(random());
            std::cout << (sim.injectRaw(bytes) ? "sent" : "not sent") << std::endl;
        } else {
            std::cout << "? commands: in <k> <0|1>, inputs <word>, in?, out?, stats, line?, mute <0|1>, noise <n>, quit"
                      << std::endl;
        }
    }
    sim.stop();
    return 0;
}
