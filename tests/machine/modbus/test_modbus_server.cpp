// The Modbus server on loopback against real clients: libmodbus, raw sockets
// for what a well-behaved client never sends, and the mbpoll command.
#include "machine/modbusserver.h"
#include "eventually.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// Stands in for the main window: receives sigWriteChange queued in this thread
// and reads the written registers the way the window does.
class WriteReceiver : public QObject
{
public:
    explicit WriteReceiver(ModbusServer *server) : server_(server)
    {
        connect(server, &ModbusServer::sigWriteChange, this, [this](QList<int> indices) {
            EXPECT_EQ(QThread::currentThread(), thread());
            for (int index : indices) {
                quint16 value = 0xdead;
                server_->getWriteData(index, &value);
                changes.append({index, value});
            }
            ++signals_;
        });
    }
    QList<QPair<int, quint16>> changes;
    int signals_ = 0;

private:
    ModbusServer *server_;
};

// Generous bounds: a loaded two-core machine runs many tests at once.
constexpr int kWaitMs = 15000;
constexpr int kResponseSeconds = 10;

// Runs events of this thread until pred holds or the time is up.
bool waitFor(const std::function<bool()> &pred, int timeoutMs = kWaitMs)
{
    return eventuallyWithEvents(pred, timeoutMs);
}

struct ModbusContextDeleter
{
    void operator()(modbus_t *ctx) const
    {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusContext = std::unique_ptr<modbus_t, ModbusContextDeleter>;

class ModbusServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ModbusServer>(0, QHostAddress::LocalHost);
        ASSERT_TRUE(server->isListening());
        port = server->serverPort();
        ASSERT_NE(port, 0);
    }

    ModbusContext connectClient(int unit = 1)
    {
        ModbusContext ctx(modbus_new_tcp("127.0.0.1", port));
        if (!ctx)
            return ctx;
        modbus_set_slave(ctx.get(), unit);
        modbus_set_response_timeout(ctx.get(), kResponseSeconds, 0);
        if (modbus_connect(ctx.get()) != 0)
            ctx.reset();
        return ctx;
    }

    bool connectRaw(QTcpSocket *socket)
    {
        socket->connectToHost(QHostAddress::LocalHost, port);
        return socket->waitForConnected(kWaitMs);
    }

    // Reads exactly n bytes or whatever arrived before the deadline.
    static QByteArray readBytes(QTcpSocket *socket, int n, int timeoutMs = kWaitMs)
    {
        QByteArray out;
        QElapsedTimer timer;
        timer.start();
        while (out.size() < n && timer.elapsed() < timeoutMs) {
            if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(50))
                continue;
            out += socket->read(n - out.size());
        }
        return out;
    }

    std::unique_ptr<ModbusServer> server;
    quint16 port = 0;
};

TEST_F(ModbusServerTest, LibmodbusReadsStateAndWritesCommands)
{
    WriteReceiver window(server.get());
    server->setReadData(0, 1);
    server->setReadData(2, 3);
    server->setReadDataBlock(50, {0x0001, 0x86a0});
    ModbusContext ctx = connectClient();
    ASSERT_TRUE(ctx);

    quint16 regs[3] = {};
    ASSERT_EQ(modbus_read_registers(ctx.get(), 0, 3, regs), 3) << modbus_strerror(errno);
    EXPECT_EQ(regs[0], 1);
    EXPECT_EQ(regs[1], 0);
    EXPECT_EQ(regs[2], 3);
    ASSERT_EQ(modbus_read_registers(ctx.get(), 50, 2, regs), 2);
    EXPECT_EQ((quint32(regs[0]) << 16) | regs[1], 100000u);

    const quint16 group[1] = {4};
    ASSERT_EQ(modbus_write_registers(ctx.get(), 1, 1, group), 1) << modbus_strerror(errno);
    // Acknowledged means stored: no event has to run before the bank shows it.
    quint16 value = 0;
    server->getWriteData(1, &value);
    EXPECT_EQ(value, 4);

    const quint16 many[3] = {7, 8, 9};
    ASSERT_EQ(modbus_write_registers(ctx.get(), 497, 3, many), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.signals_, 2);
    EXPECT_EQ(window.changes, (QList<QPair<int, quint16>>{{1, 4}, {497, 7}, {498, 8}, {499, 9}}));
}

struct RawException
{
    const char *name;
    QByteArray pdu;  // after the unit byte
    quint8 exception;
};

void PrintTo(const RawException &c, std::ostream *os)
{
    *os << c.name;
}

class ModbusServerExceptions : public ModbusServerTest, public ::testing::WithParamInterface<RawException>
{
};

TEST_P(ModbusServerExceptions, LibmodbusSeesTheException)
{
    const RawException &c = GetParam();
    WriteReceiver window(server.get());
    ModbusContext ctx = connectClient();
    ASSERT_TRUE(ctx);
    QByteArray raw = QByteArray(1, char(1)) + c.pdu;
    ASSERT_GT(modbus_send_raw_request(ctx.get(), reinterpret_cast<const uint8_t *>(raw.constData()),
                                      raw.size()),
              0);
    uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    ASSERT_EQ(modbus_receive_confirmation(ctx.get(), reply), 9) << modbus_strerror(errno);
    EXPECT_EQ(reply[6], 1);
    EXPECT_EQ(reply[7], quint8(c.pdu[0]) | 0x80);
    EXPECT_EQ(reply[8], c.exception);
    // The connection stays usable and nothing was written.
    quint16 regs[1] = {};
    EXPECT_EQ(modbus_read_registers(ctx.get(), 0, 1, regs), 1);
    for (int i = 0; i < 500; ++i) {
        quint16 value = 0;
        server->getWriteData(i, &value);
        ASSERT_EQ(value, 0) << "register " << i;
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(window.signals_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModbusServerExceptions,
    ::testing::Values(RawException{"ReadCoils", hex("01 00 00 00 01"), MODBUS_EXCEPTION_ILLEGAL_FUNCTION},
                      RawException{"ReadInputRegisters", hex("04 00 00 00 01"), MODBUS_EXCEPTION_ILLEGAL_FUNCTION},
                      RawException{"WriteSingleRegister", hex("06 00 01 00 03"), MODBUS_EXCEPTION_ILLEGAL_FUNCTION},
                      RawException{"ReadQuantityZero", hex("03 00 00 00 00"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"ReadQuantity126", hex("03 00 00 00 7e"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"WriteQuantityZero", hex("10 00 00 00 00 00"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"WriteQuantity124", hex("10 00 00 00 7c f8 00 01"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"WriteByteCountOdd", hex("10 00 00 00 01 03 00 01 00"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"WriteDataMissing", hex("10 00 00 00 02 04 00 01"), MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE},
                      RawException{"ReadPast499", hex("03 01 f2 00 05"), MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS},
                      RawException{"ReadStart500", hex("03 01 f4 00 01"), MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS},
                      RawException{"WritePast499", hex("10 01 f3 00 02 04 00 01 00 02"), MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS}),
    [](const ::testing::TestParamInfo<RawException> &info) { return std::string(info.param.name); });

TEST_F(ModbusServerTest, LibmodbusLibraryCallsGetExceptions)
{
    ModbusContext ctx = connectClient();
    ASSERT_TRUE(ctx);
    quint16 regs[8] = {};
    EXPECT_EQ(modbus_read_input_registers(ctx.get(), 0, 1, regs), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    EXPECT_EQ(modbus_write_register(ctx.get(), 1, 5), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    EXPECT_EQ(modbus_read_registers(ctx.get(), 498, 5, regs), -1);
    EXPECT_EQ(errno, EMBXILADD);
    const quint16 values[2] = {1, 2};
    EXPECT_EQ(modbus_write_registers(ctx.get(), 499, 2, values), -1);
    EXPECT_EQ(errno, EMBXILADD);
    quint16 value = 0xffff;
    server->getWriteData(499, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(ModbusServerTest, OtherUnitsStayUnanswered)
{
    QTcpSocket socket;
    ASSERT_TRUE(connectRaw(&socket));
    socket.write(hex("00 01 00 00 00 06 00 03 00 00 00 01"                 // unit 0 read
                     "00 02 00 00 00 09 ff 10 00 00 00 01 02 00 07"        // unit 255 write
                     "00 03 00 00 00 06 02 04 00 00 00 01"                 // unit 2, function 4
                     "00 04 00 00 00 06 01 03 00 00 00 01"));              // unit 1 read
    EXPECT_EQ(toHex(readBytes(&socket, 11)), toHex(hex("00 04 00 00 00 05 01 03 02 00 00")));
    EXPECT_FALSE(socket.waitForReadyRead(200));
    quint16 value = 0xffff;
    server->getWriteData(0, &value);
    EXPECT_EQ(value, 0);
}

TEST_F(ModbusServerTest, RequestInPiecesIsAnsweredOnceComplete)
{
    server->setReadData(7, 0x1234);
    QTcpSocket socket;
    ASSERT_TRUE(connectRaw(&socket));
    const QByteArray request = hex("00 09 00 00 00 06 01 03 00 07 00 01");
    for (int cut : {1, 6, 7, 11}) {
        SCOPED_TRACE(cut);
        socket.write(request.left(cut));
        ASSERT_TRUE(socket.waitForBytesWritten(kWaitMs));
        EXPECT_FALSE(socket.waitForReadyRead(100));
        socket.write(request.mid(cut));
        EXPECT_EQ(toHex(readBytes(&socket, 11)), toHex(hex("00 09 00 00 00 05 01 03 02 12 34")));
    }
}

TEST_F(ModbusServerTest, SeveralRequestsInOneSegmentAreAllAnswered)
{
    WriteReceiver window(server.get());
    server->setReadData(0, 1);
    server->setReadData(2, 5);
    QTcpSocket socket;
    ASSERT_TRUE(connectRaw(&socket));
    socket.write(hex("00 01 00 00 00 06 01 03 00 00 00 03"
                     "00 02 00 00 00 09 01 10 00 01 00 01 02 00 03"
                     "00 03 00 00 00 06 01 04 00 00 00 01"
                     "00 04 00 00 00 06 01 03 00 02 00 01"));
    const QByteArray expected = hex("00 01 00 00 00 09 01 03 06 00 01 00 00 00 05"
                                    "00 02 00 00 00 06 01 10 00 01 00 01"
                                    "00 03 00 00 00 03 01 84 01"
                                    "00 04 00 00 00 05 01 03 02 00 05");
    EXPECT_EQ(toHex(readBytes(&socket, expected.size())), toHex(expected));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.changes, (QList<QPair<int, quint16>>{{1, 3}}));
}

TEST_F(ModbusServerTest, ClientThatDoesNotReadIsHeldBackAndAnsweredInOrder)
{
    // 20000 requests whose replies (5 MB) far exceed what the server keeps
    // unsent: it must stop reading, resume as replies drain, and lose nothing.
    for (int i = 0; i < 125; ++i)
        server->setReadData(i, quint16(i + 1));
    const int requests = 20000;
    QByteArray stream;
    for (int t = 0; t < requests; ++t)
        stream += hex("00 00 00 00 00 06 01 03 00 00 00 7d").replace(0, 2, QByteArray(1, char(t >> 8)) + char(t & 0xff));
    QTcpSocket socket;
    ASSERT_TRUE(connectRaw(&socket));
    socket.write(stream);
    const int replySize = 9 + 250;
    const QByteArray replies = readBytes(&socket, requests * replySize, 4 * kWaitMs);
    ASSERT_EQ(replies.size(), requests * replySize);
    for (int t = 0; t < requests; ++t) {
        const QByteArray reply = replies.mid(t * replySize, replySize);
        ASSERT_EQ((quint8(reply[0]) << 8) | quint8(reply[1]), t);
        ASSERT_EQ(quint8(reply[8]), 250);
        ASSERT_EQ(quint8(reply[9 + 2 * 124 + 1]), 125);
    }
}

TEST_F(ModbusServerTest, MalformedHeaderClosesOnlyThatConnection)
{
    const char *malformed[] = {
        "00 01 00 01 00 06 01 03 00 00 00 01",  // protocol id 1
        "00 01 00 00 00 01 01",                 // length 1
        "00 01 00 00 01 00 01 03",              // length 256
    };
    ModbusContext healthy = connectClient();
    ASSERT_TRUE(healthy);
    for (const char *bytes : malformed) {
        SCOPED_TRACE(bytes);
        QTcpSocket socket;
        ASSERT_TRUE(connectRaw(&socket));
        socket.write(hex(bytes));
        EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(kWaitMs));
        EXPECT_TRUE(socket.readAll().isEmpty());
        quint16 regs[1];
        EXPECT_EQ(modbus_read_registers(healthy.get(), 0, 1, regs), 1);
    }
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 1; }))
        << server->connectionCount() << " connections open";
}

TEST_F(ModbusServerTest, SocketsAreDeletedOnDisconnect)
{
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    for (int i = 0; i < 20; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(connectRaw(sockets.back().get()));
    }
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 20; }));
    sockets.clear();
    EXPECT_TRUE(waitFor([&] { return server->connectionCount() == 0; }))
        << server->connectionCount() << " sockets left";
}

TEST_F(ModbusServerTest, ReaderNeverSeesHalfABlock)
{
    // Each 32-bit pair holds n with equal high and low words, so a reply that
    // mixes two updates shows unequal words or unequal pairs.
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (quint16 n = 0; !stop.load(); ++n)
            server->setReadDataBlock(50, {n, n, n, n, n, n});
    });
    ModbusContext ctx = connectClient();
    ASSERT_TRUE(ctx);
    int torn = 0;
    for (int i = 0; i < 2000; ++i) {
        quint16 regs[6] = {};
        if (modbus_read_registers(ctx.get(), 50, 6, regs) != 6) {
            ADD_FAILURE() << modbus_strerror(errno);
            break;
        }
        for (int k = 1; k < 6; ++k)
            torn += regs[k] != regs[0];
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

struct MbpollRun
{
    int exitCode = -1;
    QString output;  // standard output and error together
};

MbpollRun runMbpoll(quint16 port, const QStringList &options, const QStringList &values = {})
{
    MbpollRun run;
    const QString mbpoll = QStandardPaths::findExecutable("mbpoll");
    if (mbpoll.isEmpty())
        return run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(mbpoll, QStringList{"-m", "tcp", "-a", "1", "-0", "-1", "-o", QString::number(kResponseSeconds), "-p",
                                      QString::number(port)}
                              + options + QStringList{"127.0.0.1"} + values);
    if (!process.waitForFinished(4 * kWaitMs)) {
        process.kill();
        process.waitForFinished(1000);
        run.output = "mbpoll did not finish";
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// What a new user does first: read and write with the mbpoll command, and see
// the exception replies for requests the server does not serve.
TEST_F(ModbusServerTest, MbpollReadsWritesAndSeesExceptions)
{
    if (QStandardPaths::findExecutable("mbpoll").isEmpty())
        GTEST_SKIP() << "mbpoll is not installed";
    WriteReceiver window(server.get());
    server->setReadData(0, 1);
    server->setReadData(2, 3);
    server->setReadDataBlock(50, {0x0001, 0x86a0});

    MbpollRun run = runMbpoll(port, {"-r", "0", "-c", "3"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains("[0]: \t1\n[1]: \t0\n[2]: \t3\n")) << qPrintable(run.output);

    run = runMbpoll(port, {"-t", "4:int", "-B", "-r", "50", "-c", "1"});
    EXPECT_TRUE(run.output.contains("[50]: \t100000")) << qPrintable(run.output);

    // Values after the host are written with function 16.
    run = runMbpoll(port, {"-r", "1"}, {"4", "0"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains("Written 2 references")) << qPrintable(run.output);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.changes, (QList<QPair<int, quint16>>{{1, 4}, {2, 0}}));

    const struct
    {
        QStringList options;
        QStringList values;
        const char *message;
    } refused[] = {
        {{"-r", "1"}, {"9"}, "Illegal function"},       // one value: function 6
        {{"-t", "3", "-r", "0"}, {}, "Illegal function"},  // input registers: function 4
        {{"-r", "498", "-c", "5"}, {}, "Illegal data address"},
        {{"-r", "499"}, {"1", "2"}, "Illegal data address"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(qPrintable((c.options + c.values).join(' ')));
        run = runMbpoll(port, c.options, c.values);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.output.contains(c.message)) << qPrintable(run.output);
    }
    quint16 value = 0xffff;
    server->getWriteData(499, &value);
    EXPECT_EQ(value, 0);
    server->getWriteData(1, &value);
    EXPECT_EQ(value, 4);
}

TEST(ModbusServerLifecycle, DestroyingTheServerClosesItsConnections)
{
    auto server = std::make_unique<ModbusServer>(0, QHostAddress::LocalHost);
    ASSERT_TRUE(server->isListening());
    const quint16 port = server->serverPort();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(socket.waitForConnected(kWaitMs));
    ASSERT_TRUE(waitFor([&] { return server->connectionCount() == 1; }));
    server.reset();
    EXPECT_TRUE(socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(kWaitMs));
    // The port is free again for the next server.
    ModbusServer again(port, QHostAddress::LocalHost);
    EXPECT_TRUE(again.isListening());
}

TEST(ModbusServerLifecycle, PortInUseLeavesServerSilentButUsable)
{
    ModbusServer first(0, QHostAddress::LocalHost);
    ASSERT_TRUE(first.isListening());
    ModbusServer second(first.serverPort(), QHostAddress::LocalHost);
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(second.serverPort(), 0);
    second.setReadData(0, 1);
    quint16 value = 9;
    second.getWriteData(0, &value);
    EXPECT_EQ(value, 0);
}

TEST(ModbusServerLifecycle, OutOfRangeIndicesAreIgnored)
{
    ModbusServer server(0, QHostAddress::LocalHost);
    ASSERT_TRUE(server.isListening());
    server.setReadData(-1, 1);
    server.setReadData(500, 1);
    server.setReadDataBlock(498, {1, 2, 3, 4});
    server.setReadDataBlock(-1, {5, 6});
    quint16 value = 42;
    server.getWriteData(500, &value);
    server.getWriteData(-1, &value);
    EXPECT_EQ(value, 42);

    ModbusContext ctx(modbus_new_tcp("127.0.0.1", server.serverPort()));
    ASSERT_TRUE(ctx);
    modbus_set_slave(ctx.get(), 1);
    modbus_set_response_timeout(ctx.get(), kResponseSeconds, 0);
    ASSERT_EQ(modbus_connect(ctx.get()), 0);
    quint16 regs[3] = {};
    ASSERT_EQ(modbus_read_registers(ctx.get(), 0, 2, regs), 2);
    EXPECT_EQ(regs[0], 6);
    EXPECT_EQ(regs[1], 0);
    ASSERT_EQ(modbus_read_registers(ctx.get(), 497, 3, regs), 3);
    EXPECT_EQ(regs[0], 0);
    EXPECT_EQ(regs[1], 1);
    EXPECT_EQ(regs[2], 2);
}

}  // namespace
