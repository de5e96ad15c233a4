// thermalsim: serves a simulated REST thermal camera until stopped.
//
//   thermalsim [--host 127.0.0.1] [--port 18080] [--size 320x240]
//              [--background 25] [--spot x,y,radius,temperature]... [--fps 10]
//
// Control lines on standard input (one per line):
//   spot x y radius temperature | clear-spots | background t
//   silent on|off | stream on|off | fail PREFIX STATUS [COUNT] | clear-failures
//   requests | quit
// Without standard input it runs until SIGINT or SIGTERM.
#include "thermalsim.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool parseSpot(const std::string &text, thermalsim::HotSpot &spot)
{
    char c1 = 0, c2 = 0, c3 = 0;
    std::istringstream in(text);
    return bool(in >> spot.x >> c1 >> spot.y >> c2 >> spot.radius >> c3 >> spot.temperature) && c1 == ','
        && c2 == ',' && c3 == ',';
}

int usage()
{
    std::cerr << "usage: thermalsim [--host A] [--port P] [--size WxH] [--background T] "
                 "[--spot x,y,r,t]... [--fps F]\n";
    return 2;
}

void command(thermalsim::Simulator &sim, const std::string &line, bool &quit)
{
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "spot") {
        thermalsim::HotSpot spot;
        if (in >> spot.x >> spot.y >> spot.radius >> spot.temperature)
            sim.addHotSpot(spot);
        else
            std::cout << "spot x y radius temperature" << std::endl;
    } else if (word == "clear-spots") {
        sim.clearHotSpots();
    } else if (word == "background") {
        double t = 0;
        if (in >> t)
            sim.setBackground(t);
    } else if (word == "silent" || word == "stream") {
        std::string state;
        in >> state;
        if (word == "silent")
            sim.setSilent(state == "on");
        else
            sim.setStreamEnabled(state == "on");
    } else if (word == "fail") {
        std::string prefix;
        int status = 500, count = -1;
        in >> prefix >> status;
        if (!(in >> count))
            count = -1;
        sim.failRequests(prefix, status, count);
    } else if (word == "clear-failures") {
        sim.clearFailures();
    } else if (word == "requests") {
        for (const auto &r : sim.requests())
        {
            std::string body = r.body;
            while (!body.empty() && body.back() == '\n')
                body.pop_back();
            std::cout << r.method << " " << r.target << (body.empty() ? "" : " ") << body << "\n";
        }
        std::cout << "frames sent: " << sim.framesSent() << std::endl;
    } else if (word == "quit") {
        quit = true;
    } else if (!word.empty()) {
        std::cout << "unknown command: " << word << std::endl;
    }
}

} // namespace

int main(int argc, char **argv)
{
    thermalsim::Options options;
    options.port = 18080;
    std::vector<thermalsim::HotSpot> spots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (arg == "--host")
            options.host = value;
        else if (arg == "--port")
            options.port = std::atoi(value.c_str());
        else if (arg == "--size") {
            if (std::sscanf(value.c_str(), "%dx%d", &options.width, &options.height) != 2 || options.width < 1
                || options.height < 1)
                return usage();
        } else if (arg == "--background")
            options.background = std::atof(value.c_str());
        else if (arg == "--fps")
            options.framesPerSecond = std::atof(value.c_str());
        else if (arg == "--spot") {
            thermalsim::HotSpot spot;
            if (!parseSpot(value, spot))
                return usage();
            spots.push_back(spot);
        } else
            return usage();
    }

    // Blocked before any thread starts, so that only sigwait sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    thermalsim::Simulator sim(options);
    for (const auto &spot : spots)
        sim.addHotSpot(spot);
    if (!sim.start()) {
        std::cerr << "thermalsim: cannot listen on " << options.host << ":" << options.port << " and the port after it\n";
        return 1;
    }
    std::cout << "thermalsim listening on " << sim.address() << " (stream on port " << sim.streamPort() << ")"
              << std::endl;

    bool quit = false;
    std::string line;
    bool sawInput = false;
    while (!quit && std::getline(std::cin, line)) {
        sawInput = true;
        command(sim, line, quit);
    }
    if (!quit) {
        if (!sawInput)
            std::cout << "no control input: running until SIGINT or SIGTERM" << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    sim.stop();
    return 0;
}
