// Load and correctness check of the Modbus server on loopback, and a small demo
// server for trying the register map with mbpoll or any other Modbus client.
//
//   modbusstress [--clients N] [--cycles M]   N libmodbus clients (1-120), each doing
//                                             M cycles of one write and one read
//   modbusstress --serve SECONDS [--port P]   demo server on 127.0.0.1:P (default 1502)
//
// Every reply is checked: writes land in each client's own write registers and
// reach the main-window stand-in through sigWriteChange; reads of a fixed area
// return the pattern set before the run; reads of a block that a second thread
// keeps rewriting never show two different updates.
#include "machine/modbusserver.h"

#include <modbus/modbus.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QVector>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxClients = 120;
constexpr int kSlotBase = 2;          // client i writes registers 2 + 4i, 3 + 4i
constexpr int kHammeredStart = 50;    // rewritten as one block during the run
constexpr int kHammeredCount = 6;
constexpr int kPatternStart = 300;    // fixed pattern for exact read checks
constexpr int kPatternCount = 200;
constexpr int kPatternWindow = 8;

quint16 pattern(int reg)
{
    return quint16((reg * 7919) ^ 0x5a5a);
}

struct ClientResult
{
    std::vector<quint32> latencyUs;
    int errors = 0;
    QString firstError;
};

void fail(ClientResult *result, const QString &what)
{
    if (result->errors++ == 0)
        result->firstError = what;
}

class StartGate
{
public:
    explicit StartGate(int count) : waiting_(count) {}
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0)
            cv_.notify_all();
        else
            cv_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int waiting_;
};

void runClient(int client, int cycles, quint16 port, StartGate *gate, ClientResult *result)
{
    modbus_t *ctx = modbus_new_tcp("127.0.0.1", port);
    bool connected = false;
    if (ctx) {
        modbus_set_slave(ctx, 1);
        modbus_set_response_timeout(ctx, 10, 0);
        for (int attempt = 0; attempt < 5 && !connected; ++attempt) {
            connected = modbus_connect(ctx) == 0;
            if (!connected)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    gate->arriveAndWait();
    if (!connected) {
        fail(result, QString("client %1: cannot connect: %2").arg(client).arg(modbus_strerror(errno)));
        if (ctx)
            modbus_free(ctx);
        return;
    }
    result->latencyUs.reserve(2 * size_t(cycles));
    const int slot = kSlotBase + 4 * client;
    auto timed = [result](auto request) {
        const auto begin = std::chrono::steady_clock::now();
        const int rc = request();
        const auto end = std::chrono::steady_clock::now();
        result->latencyUs.push_back(
            quint32(std::chrono::duration_cast<std::chrono::microseconds>(end - begin).count()));
        return rc;
    };
    for (int cycle = 0; cycle < cycles && result->errors < 10; ++cycle) {
        const quint16 values[2] = {quint16(client), quint16(cycle)};
        if (timed([&] { return modbus_write_registers(ctx, slot, 2, values); }) != 2)
            fail(result, QString("client %1 cycle %2: write failed: %3")
                             .arg(client).arg(cycle).arg(modbus_strerror(errno)));

        quint16 regs[kPatternWindow] = {};
        if (cycle % 2 == 0) {
            if (timed([&] { return modbus_read_registers(ctx, kHammeredStart, kHammeredCount, regs); })
                != kHammeredCount) {
                fail(result, QString("client %1 cycle %2: read failed: %3")
                                 .arg(client).arg(cycle).arg(modbus_strerror(errno)));
                continue;
            }
            for (int k = 1; k < kHammeredCount; ++k) {
                if (regs[k] != regs[0])
                    fail(result, QString("client %1 cycle %2: torn block read").arg(client).arg(cycle));
            }
        } else {
            const int start = kPatternStart + (client * 13 + cycle) % (kPatternCount - kPatternWindow);
            if (timed([&] { return modbus_read_registers(ctx, start, kPatternWindow, regs); })
                != kPatternWindow) {
                fail(result, QString("client %1 cycle %2: read failed: %3")
                                 .arg(client).arg(cycle).arg(modbus_strerror(errno)));
                continue;
            }
            for (int k = 0; k < kPatternWindow; ++k) {
                if (regs[k] != pattern(start + k))
                    fail(result, QString("client %1 cycle %2: register %3 is %4, not %5")
                                     .arg(client).arg(cycle).arg(start + k).arg(regs[k])
                                     .arg(pattern(start + k)));
            }
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

int stress(int clients, int cycles)
{
    ModbusServer server(0, QHostAddress::LocalHost);
    if (!server.isListening()) {
        std::fprintf(stderr, "modbusstress: server did not listen\n");
        return 1;
    }
    // The load runs more clients at once than a line ever has; none of them
    // may be closed to make room for another.
    modbus::ConnectionLimits limits;
    limits.maxConnections = std::max(limits.maxConnections, clients);
    server.setLimits(limits);
    for (int reg = kPatternStart; reg < kPatternStart + kPatternCount; ++reg)
        server.setReadData(reg, pattern(reg));

    // The main window's part: receive every write notice in this thread.
    qint64 signalledIndices = 0;
    QObject window;
    QObject::connect(&server, &ModbusServer::sigWriteChange, &window,
                     [&](QList<int> indices) { signalledIndices += indices.size(); });

    std::atomic<bool> stopHammer{false};
    std::thread hammer([&] {
        for (quint16 n = 0; !stopHammer.load(); ++n) {
            server.setReadDataBlock(kHammeredStart, QVector<quint16>(kHammeredCount, n));
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    std::vector<ClientResult> results(static_cast<size_t>(clients));
    StartGate gate(clients + 1);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            runClient(i, cycles, server.serverPort(), &gate, &results[size_t(i)]);
            ++finished;
        });
    }
    gate.arriveAndWait();
    QElapsedTimer wall;
    wall.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (finished.load() == clients)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    const double seconds = wall.nsecsElapsed() / 1e9;
    for (std::thread &t : threads)
        t.join();
    stopHammer = true;
    hammer.join();
    QCoreApplication::processEvents();

    int errors = 0;
    std::vector<quint32> latencies;
    for (int i = 0; i < clients; ++i) {
        const ClientResult &r = results[size_t(i)];
        if (r.errors > 0) {
            errors += r.errors;
            std::fprintf(stderr, "%s (%d errors)\n", qPrintable(r.firstError), r.errors);
        }
        latencies.insert(latencies.end(), r.latencyUs.begin(), r.latencyUs.end());
        quint16 who = 0xffff, last = 0xffff;
        server.getWriteData(kSlotBase + 4 * i, &who);
        server.getWriteData(kSlotBase + 4 * i + 1, &last);
        if (r.errors == 0 && (who != i || last != cycles - 1)) {
            ++errors;
            std::fprintf(stderr, "client %d: write registers hold %u %u\n", i, who, last);
        }
    }
    const qint64 expectedIndices = qint64(clients) * cycles * 2;
    if (errors == 0 && signalledIndices != expectedIndices) {
        ++errors;
        std::fprintf(stderr, "sigWriteChange reported %lld indices, expected %lld\n",
                     static_cast<long long>(signalledIndices), static_cast<long long>(expectedIndices));
    }

    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) -> quint32 {
        if (latencies.empty())
            return 0;
        return latencies[std::min(latencies.size() - 1, size_t(p * (latencies.size() - 1) + 0.5))];
    };
    std::printf("clients %d, cycles %d, requests %zu, %.3f s, %.0f requests/s\n", clients, cycles,
                latencies.size(), seconds, latencies.size() / seconds);
    std::printf("latency us: p50 %u, p90 %u, p99 %u, max %u\n", percentile(0.50), percentile(0.90),
                percentile(0.99), latencies.empty() ? 0u : latencies.back());
    std::printf("%s: %d errors\n", errors == 0 ? "PASS" : "FAIL", errors);
    return errors == 0 ? 0 : 1;
}

int serve(int seconds, quint16 port)
{
    ModbusServer server(port, QHostAddress::LocalHost);
    if (!server.isListening()) {
        std::fprintf(stderr, "modbusstress: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    server.setReadData(modbusreg::Running, 1);
    server.setReadData(modbusreg::ParamGroup, 3);
    server.setReadDataBlock(modbusreg::Cycles, {0, 1234, 0, 5, 0, 1229});  // cycles, NG, good
    QObject window;
    QObject::connect(&server, &ModbusServer::sigWriteChange, &window, [&](QList<int> indices) {
        for (int index : indices) {
            quint16 value = 0;
            server.getWriteData(index, &value);
            std::printf("write register %d = %u\n", index, value);
        }
        std::fflush(stdout);
    });
    std::printf("serving Modbus TCP on 127.0.0.1:%u for %d s\n", server.serverPort(), seconds);
    std::fflush(stdout);
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One "connect ip" line per client would bury the result.
    QLoggingCategory::setFilterRules("default.debug=false");
    QCommandLineParser parser;
    parser.setApplicationDescription("Modbus TCP server load check and demo server (loopback only)");
    parser.addHelpOption();
    parser.addOption({"clients", "Concurrent clients (1-120).", "n", "100"});
    parser.addOption({"cycles", "Write and read cycles per client.", "n", "1000"});
    parser.addOption({"serve", "Run a demo server for this many seconds (1-86400).", "seconds"});
    parser.addOption({"port", "Port of the demo server.", "port", "1502"});
    parser.process(app);

    if (parser.isSet("serve")) {
        const int seconds = parser.value("serve").toInt();
        const int port = parser.value("port").toInt();
        if (seconds < 1 || seconds > 86400 || port < 0 || port > 65535) {
            std::fprintf(stderr, "modbusstress: bad --serve or --port\n");
            return 2;
        }
        return serve(seconds, quint16(port));
    }
    const int clients = parser.value("clients").toInt();
    const int cycles = parser.value("cycles").toInt();
    if (clients < 1 || clients > kMaxClients || cycles < 1 || cycles > 65535) {
        std::fprintf(stderr, "modbusstress: --clients 1-%d, --cycles 1-65535\n", kMaxClients);
        return 2;
    }
    return stress(clients, cycles);
}
