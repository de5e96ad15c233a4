#include "records/modbuslink.h"

#include "foundation/texttable.h"
#include "logcapture.h"
#include "machine/modbusserver.h"
#include "records/counters.h"
#include "workdir.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A plain Modbus TCP client on loopback that reads the server's read bank and
// writes its write bank, so the tests see the registers as a PLC does.
class BankClient
{
public:
    explicit BankClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_connected = m_socket.waitForConnected(5000);
    }
    bool connected() const { return m_connected; }

    QVector<quint16> read(int start, int count)
    {
        QByteArray request;
        appendWord(request, ++m_transaction);
        appendWord(request, 0);
        appendWord(request, 6);
        request.append(char(1)).append(char(3));
        appendWord(request, quint16(start));
        appendWord(request, quint16(count));
        const QByteArray reply = exchange(request, 9 + 2 * count);
        QVector<quint16> values;
        for (int i = 0; i < count && 9 + 2 * i + 1 < reply.size(); ++i)
            values.append(qFromBigEndian<quint16>(reply.constData() + 9 + 2 * i));
        return values;
    }

    void write(int start, const QVector<quint16> &values)
    {
        QByteArray request;
        appendWord(request, ++m_transaction);
        appendWord(request, 0);
        appendWord(request, quint16(7 + 2 * values.size()));
        request.append(char(1)).append(char(0x10));
        appendWord(request, quint16(start));
        appendWord(request, quint16(values.size()));
        request.append(char(2 * values.size()));
        for (quint16 v : values)
            appendWord(request, v);
        exchange(request, 12);
    }

private:
    static void appendWord(QByteArray &out, quint16 v)
    {
        out.append(char(v >> 8)).append(char(v & 0xFF));
    }
    QByteArray exchange(const QByteArray &request, int replySize)
    {
        m_socket.write(request);
        m_socket.waitForBytesWritten(5000);
        QByteArray reply;
        while (reply.size() < replySize && m_socket.waitForReadyRead(5000))
            reply += m_socket.readAll();
        return reply;
    }

    QTcpSocket m_socket;
    bool m_connected = false;
    quint16 m_transaction = 0;
};

class ModbusLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
        Counters::clearCounters();
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(client.connected());
    }
    void TearDown() override { Counters::clearCounters(); }

    ModbusLink::Hooks hooks()
    {
        return {[this](const QString &text) { logLines.append(text); },
                [this](int index) {
                    switches.append(index);
                    return switchOutcome;
                }};
    }

    ScopedWorkDir dir;
    ModbusServer server{0, QHostAddress::LocalHost};
    BankClient client{server.serverPort()};
    QStringList logLines;
    QList<int> switches;
    QString switchOutcome = QStringLiteral("switched, restarting");
};

TEST_F(ModbusLinkTest, StartUpPublishesRunningGroupAndCounters)
{
    gCycleCount = 70000;
    gNgCycleCount = 2;
    ModbusLink link(&server, hooks());
    link.setCameraCount(1);
    link.publishStartup(3);
    EXPECT_EQ(client.read(0, 3), (QVector<quint16>{1, 0, 3}));
    EXPECT_EQ(client.read(50, 6), (QVector<quint16>{1, 4464, 0, 2, 1, 4462}));

    link.publishRunning(false);
    EXPECT_EQ(client.read(0, 1), (QVector<quint16>{0}));
    link.publishStartup(0x12345);
    EXPECT_EQ(client.read(2, 1), (QVector<quint16>{0x2345}));
}

TEST_F(ModbusLinkTest, CountersGoToTheirRegistersForCamerasPresentOnly)
{
    // Mark the registers past the second camera, so a write there shows.
    ModbusLink marker(&server, hooks());
    marker.setCameraCount(8);
    for (int c = 0; c < 8; ++c) {
        gTotalCount[c] = 0xBEEF;
        gNgCount[c] = 0;
    }
    marker.PublishCounters();

    Counters::clearCounters();
    gTotalCount[0] = 100;
    gNgCount[0] = 7;
    gTotalCount[1] = 65537;
    gNgCount[1] = 65536;
    gCycleCount = 101;
    gNgCycleCount = 7;
    ModbusLink link(&server, hooks());
    link.setCameraCount(2);
    link.PublishCounters();
    EXPECT_EQ(client.read(50, 18), (QVector<quint16>{0, 101, 0, 7, 0, 94,    // cycles
                                                     0, 100, 0, 7, 0, 93,    // camera 0
                                                     1, 1, 1, 0, 0, 1}));    // camera 1
    const QVector<quint16> beyond = client.read(68, 36);
    ASSERT_EQ(beyond.size(), 36);
    for (int i = 0; i < 36; i += 6) {
        SCOPED_TRACE(68 + i);
        EXPECT_EQ(beyond[i + 1], 0xBEEF); // cameras 2..7 untouched
    }
}

TEST_F(ModbusLinkTest, MeasuredValuesFromRegister200AndOnlyBelow500)
{
    ModbusLink link(&server, hooks());
    link.AppendModbusValue(70000);
    link.AppendModbusValue(-1);
    link.AppendModbusValue(42);
    link.PublishModbusValues();
    EXPECT_EQ(client.read(200, 6), (QVector<quint16>{1, 4464, 0xFFFF, 0xFFFF, 0, 42}));

    // A shorter list leaves the older values behind it.
    link.clearModbusValues();
    link.AppendModbusValue(5);
    link.PublishModbusValues();
    EXPECT_EQ(client.read(200, 6), (QVector<quint16>{0, 5, 0xFFFF, 0xFFFF, 0, 42}));

    // 150 values: pairs up to 498/499, the rest dropped.
    link.clearModbusValues();
    for (int i = 0; i < 160; ++i)
        link.AppendModbusValue(i);
    link.PublishModbusValues();
    EXPECT_EQ(client.read(496, 4), (QVector<quint16>{0, 148, 0, 149}));
}

TEST_F(ModbusLinkTest, ClearFromRegister0ZeroesPublishesLogsAndWrites)
{
    for (int c = 0; c < 8; ++c) {
        gTotalCount[c] = 10 + c;
        gNgCount[c] = c;
    }
    gCycleCount = 77;
    gNgCycleCount = 5;
    ModbusLink link(&server, hooks());
    link.setCameraCount(2);
    link.PublishCounters();
    ASSERT_NE(client.read(50, 18), QVector<quint16>(18, 0));

    client.write(0, {1234});
    link.SlotModbusDataChange({0});
    EXPECT_EQ(client.read(50, 18), QVector<quint16>(18, 0));
    EXPECT_EQ(gCycleCount, 0);
    EXPECT_EQ(gNgCycleCount, 0);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(gTotalCount[c], 0);
        EXPECT_EQ(gNgCount[c], 0);
    }
    EXPECT_EQ(logLines, QStringList{uiText(255)});
    QFile file(dir.file("count.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
    EXPECT_TRUE(switches.isEmpty());
}

TEST_F(ModbusLinkTest, WritesDispatchInRequestOrder)
{
    struct Case
    {
        QList<int> indices;
        int clears;
        QList<int> switched;
    } cases[] = {
        {{0}, 1, {}},
        {{1}, 0, {7}},
        {{0, 1}, 1, {7}},
        {{2, 3, 499}, 0, {}},
        {{1, 0}, 1, {7}},
        {{}, 0, {}},
    };
    client.write(1, {7});
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<int>(c.indices.begin(), c.indices.end())));
        logLines.clear();
        switches.clear();
        gCycleCount = 9;
        ModbusLink link(&server, hooks());
        link.SlotModbusDataChange(c.indices);
        EXPECT_EQ(logLines.size(), c.clears);
        EXPECT_EQ(gCycleCount, c.clears ? 0 : 9);
        EXPECT_EQ(switches, c.switched);
    }
}

TEST_F(ModbusLinkTest, TheSwitchRequestsLogLineSaysHowTheSwitchWent)
{
    client.write(1, {3});
    switchOutcome = QStringLiteral("failed: the group could not be copied; nothing changed");
    LogCapture capture;
    ModbusLink link(&server, hooks());
    link.SlotModbusDataChange({1});
    EXPECT_EQ(switches, QList<int>{3});
    EXPECT_EQ(capture.count("info: change paramgroup , index is 3 : failed: the group could not be copied; "
                            "nothing changed"),
              1)
        << capture.lines().join("\n").toStdString();
}

TEST_F(ModbusLinkTest, ClearAndSwitchInOneRequestClearFirst)
{
    gCycleCount = 9;
    int cyclesSeenBySwitch = -1;
    ModbusLink link(&server, {[](const QString &) {}, [&](int) {
                                  cyclesSeenBySwitch = gCycleCount;
                                  return QString();
                              }});
    client.write(0, {1, 4});
    link.SlotModbusDataChange({0, 1});
    EXPECT_EQ(cyclesSeenBySwitch, 0);
}

TEST_F(ModbusLinkTest, WithoutAServerNothingIsPublishedAndNothingBreaks)
{
    gCycleCount = 3;
    ModbusLink link(nullptr, hooks());
    link.setCameraCount(2);
    link.publishStartup(1);
    link.PublishCounters();
    link.AppendModbusValue(1);
    link.PublishModbusValues();
    link.SlotModbusDataChange({0, 1});
    EXPECT_EQ(gCycleCount, 0);
    EXPECT_TRUE(switches.isEmpty());
}

} // namespace
