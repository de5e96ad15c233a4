// The Modbus server under idle and hostile clients, on loopback with real
// sockets: idle connections are closed, at the connection cap a connection
// silent for some seconds makes room while active ones keep their place (the
// newcomer is refused), and a flood of malformed headers logs a few lines.
// Small limits are set by the tests; waits are bounded, nothing is timed.
#include "machine/modbusserver.h"
#include "eventually.h"
#include "logcapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QTcpSocket>
#include <QThread>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitMs = 15000;

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

bool waitFor(const std::function<bool()> &pred, int timeoutMs = kWaitMs)
{
    return eventuallyWithEvents(pred, timeoutMs);
}

class ModbusLimitsTest : public ::testing::Test
{
protected:
    void start(const modbus::ConnectionLimits &limits)
    {
        server = std::make_unique<ModbusServer>(0, QHostAddress::LocalHost);
        ASSERT_TRUE(server->isListening());
        server->setLimits(limits);
        port = server->serverPort();
    }
    std::unique_ptr<QTcpSocket> connectRaw()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, port);
        if (!socket->waitForConnected(kWaitMs))
            return nullptr;
        return socket;
    }
    // One read of register 0 answered in full on this connection.
    static bool served(QTcpSocket *socket, quint16 transaction = 1)
    {
        QByteArray request = hex("00 00 00 00 00 06 01 03 00 00 00 01");
        request[0] = char(transaction >> 8);
        request[1] = char(transaction & 0xff);
        if (socket->state() != QAbstractSocket::ConnectedState || socket->write(request) != request.size())
            return false;
        QByteArray reply;
        QElapsedTimer timer;
        timer.start();
        while (reply.size() < 11 && timer.elapsed() < kWaitMs) {
            if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(50)) {
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return false;
                continue;
            }
            reply += socket->readAll();
        }
        return reply.size() == 11 && reply.left(2) == request.left(2);
    }
    static bool closedByServer(QTcpSocket *socket, int timeoutMs = kWaitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (socket->state() == QAbstractSocket::ConnectedState) {
            if (timer.elapsed() > timeoutMs)
                return false;
            socket->waitForDisconnected(50);
        }
        return true;
    }

    std::unique_ptr<ModbusServer> server;
    quint16 port = 0;
};

} // namespace

TEST_F(ModbusLimitsTest, DefaultsSuitAPlcIntegrator)
{
    const modbus::ConnectionLimits defaults;
    EXPECT_EQ(defaults.idleTimeoutMs, 600000);
    EXPECT_EQ(defaults.maxConnections, 64);
    EXPECT_EQ(defaults.silentBeforeMakingRoomMs, 5000);
    start(defaults);
    EXPECT_EQ(server->limits().idleTimeoutMs, 600000);
    EXPECT_EQ(server->limits().maxConnections, 64);
    EXPECT_EQ(server->limits().silentBeforeMakingRoomMs, 5000);
}

TEST_F(ModbusLimitsTest, ASilentConnectionIsClosedWhileAPollingOneStays)
{
    modbus::ConnectionLimits limits;
    limits.idleTimeoutMs = 1500;
    start(limits);
    auto silent = connectRaw();
    auto polling = connectRaw();
    ASSERT_TRUE(silent && polling);
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 2; }));

    QElapsedTimer timer;
    timer.start();
    quint16 transaction = 0;
    while (silent->state() == QAbstractSocket::ConnectedState && timer.elapsed() < kWaitMs) {
        ASSERT_TRUE(served(polling.get(), ++transaction)) << "poll " << transaction;
        silent->waitForDisconnected(100);
    }
    EXPECT_TRUE(closedByServer(silent.get(), 0));
    EXPECT_TRUE(served(polling.get(), ++transaction));
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 1; }));
}

TEST_F(ModbusLimitsTest, AtTheCapOnlyALongSilentConnectionMakesRoom)
{
    LogCapture log(LogCapture::Format::Plain);
    modbus::ConnectionLimits limits;
    limits.maxConnections = 3;
    limits.silentBeforeMakingRoomMs = 60000; // nobody here is that quiet
    start(limits);
    auto a = connectRaw();
    auto b = connectRaw();
    auto c = connectRaw();
    ASSERT_TRUE(a && b && c);
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 3; }));
    ASSERT_TRUE(served(a.get())); // a spoke last: b has been silent longest

    // All three spoke recently: the newcomer is refused, the others stay.
    auto refused = connectRaw();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(closedByServer(refused.get()));
    EXPECT_TRUE(served(a.get()));
    EXPECT_TRUE(served(b.get()));
    EXPECT_TRUE(served(c.get()));
    EXPECT_EQ(log.count(QStringLiteral("all active, refusing the one from")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // Once silence long enough makes a connection idle, the one silent
    // longest makes room: a, b and c spoke in that order.
    limits.silentBeforeMakingRoomMs = 0;
    server->setLimits(limits);
    auto d = connectRaw();
    ASSERT_TRUE(d);
    EXPECT_TRUE(closedByServer(a.get()));
    EXPECT_TRUE(served(d.get()));
    EXPECT_TRUE(served(b.get()));
    EXPECT_TRUE(served(c.get()));

    // A hundred idle clients more: the cap holds and a new client is served.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 100; ++i) {
        idle.push_back(connectRaw());
        ASSERT_TRUE(idle.back());
    }
    auto plc = connectRaw();
    ASSERT_TRUE(plc);
    EXPECT_TRUE(served(plc.get()));
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() <= 3; })) << server->connectionCount();
    EXPECT_EQ(log.count(QStringLiteral("connections open, closing the one from")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModbusLimitsTest, PollingClientsKeepTheirPlaceThroughNewcomersAndAnIdleFlood)
{
    LogCapture log(LogCapture::Format::Plain);
    const modbus::ConnectionLimits defaults; // 64 connections
    start(defaults);
    const int clients = 100;
    std::vector<std::unique_ptr<QTcpSocket>> pollers;
    std::vector<bool> admitted;
    quint16 transaction = 0;
    for (int i = 0; i < clients; ++i) {
        pollers.push_back(connectRaw());
        ASSERT_TRUE(pollers.back());
        admitted.push_back(served(pollers.back().get(), ++transaction));
    }
    for (int i = 0; i < clients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(admitted[size_t(i)], i < defaults.maxConnections) << "the first come keep their place";
    }
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < 100; ++i) {
        flood.push_back(connectRaw());
        ASSERT_TRUE(flood.back());
    }
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < defaults.maxConnections; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " client " << i);
            ASSERT_TRUE(served(pollers[size_t(i)].get(), ++transaction));
        }
    }
    for (auto &socket : flood)
        EXPECT_TRUE(closedByServer(socket.get()));
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == defaults.maxConnections; }))
        << server->connectionCount();
    EXPECT_EQ(log.count(QStringLiteral("closing the one from")), 0)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(ModbusLimitsTest, AFloodOfMalformedHeadersLogsOneLineThenOneSummary)
{
    LogCapture log(LogCapture::Format::Plain);
    const int flood = 200;
    modbus::ConnectionLimits limits; // a minute per summary
    limits.maxConnections = 2 * flood; // none closed at the cap before it is read
    start(limits);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < flood; ++i) {
        sockets.push_back(connectRaw());
        ASSERT_TRUE(sockets.back());
        sockets.back()->write(hex("00 01 00 01 00 06 01 03 00 00 00 01")); // protocol id 1
        sockets.back()->flush();
    }
    for (auto &socket : sockets)
        ASSERT_TRUE(closedByServer(socket.get()));
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 0; }));
    EXPECT_EQ(log.count(QStringLiteral("malformed header from")), 1);
    EXPECT_EQ(log.count(QStringLiteral("malformed headers in the last")), 0) << "the minute is not over";

    // Shortening the interval ends the window at the next sweep.
    modbus::ConnectionLimits shorter = limits;
    shorter.logIntervalMs = 100;
    server->setLimits(shorter);
    ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("malformed headers in the last")) == 1; }));
    EXPECT_EQ(log.count(QStringLiteral("modbus: 200 malformed headers in the last")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // After a quiet interval the next one is logged in full again.
    auto late = connectRaw();
    ASSERT_TRUE(late);
    late->write(hex("00 01 00 00 00 01 01"));
    ASSERT_TRUE(closedByServer(late.get()));
    EXPECT_TRUE(waitFor([&] { return log.count(QStringLiteral("malformed header from")) == 2; }));
}
