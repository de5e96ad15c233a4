// The Modbus server's connection book-keeping and rate-limited log lines,
// driven by a clock of the test's own.
#include "machine/modbusconnections.h"

#include <gtest/gtest.h>

using modbus::ConnectionTable;
using modbus::RateLimitedLog;

TEST(ModbusRateLimitedLog, FirstEventInFullThenOneSummaryPerInterval)
{
    RateLimitedLog log(QStringLiteral("modbus"), QStringLiteral("malformed headers"), 1000);
    struct Step
    {
        const char *action; // "record" or "flush"
        qint64 nowMs;
        QStringList expected;
    };
    const QString line = QStringLiteral("modbus: malformed header from 10.0.0.9, connection closed");
    const Step steps[] = {
        {"record", 0, {line}},
        {"record", 10, {}},
        {"record", 999, {}},
        {"flush", 999, {}},
        {"flush", 1000, {QStringLiteral("modbus: 3 malformed headers in the last 1.0 s")}},
        {"flush", 5000, {}}, // nothing new: no line
        // A lone event after a quiet spell is logged in full, and no summary
        // repeats it.
        {"record", 7000, {line}},
        {"flush", 8500, {}},
        // A window that ends while events keep coming: its summary, then the
        // next event opens a new window in full.
        {"record", 9000, {line}},
        {"record", 9500, {}},
        {"record", 10200, {QStringLiteral("modbus: 2 malformed headers in the last 1.2 s"), line}},
    };
    int index = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++ << " " << step.action << " at " << step.nowMs);
        const QStringList lines = QString(step.action) == QLatin1String("record") ? log.record(step.nowMs, line)
                                                                                 : log.flush(step.nowMs);
        EXPECT_EQ(lines, step.expected) << lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ModbusRateLimitedLog, AFloodGivesTwoLinesPerInterval)
{
    RateLimitedLog log(QStringLiteral("modbus"), QStringLiteral("malformed headers"), 60000);
    int lines = 0;
    for (qint64 t = 0; t < 10 * 60000; t += 2) // one every 2 ms for ten minutes
        lines += log.record(t, QStringLiteral("x")).size();
    EXPECT_EQ(lines, 2 * 10 - 1); // the last window's summary is still due
}

TEST(ModbusConnectionTable, IdleAndLongestSilentFollowTheLastActivity)
{
    ConnectionTable table;
    int a = 0, b = 0, c = 0;
    table.add(&a, 0);
    table.add(&b, 0); // same millisecond: the order still decides
    table.add(&c, 0);
    EXPECT_EQ(table.longestIdle(), &a);
    table.touch(&a, 0);
    EXPECT_EQ(table.longestIdle(), &b);
    table.touch(&b, 500);
    EXPECT_EQ(table.longestIdle(), &c);

    EXPECT_TRUE(table.idle(1000, 1000).empty()) << "exactly the idle time is not over it";
    EXPECT_EQ(table.idle(1001, 1000), (std::vector<const void *>{&c, &a}));
    EXPECT_EQ(table.idle(1501, 1000), (std::vector<const void *>{&c, &a, &b}));
    EXPECT_EQ(table.silentFor(&b, 1501), 1001);

    table.remove(&c);
    table.remove(&c); // twice is harmless
    table.touch(&c, 2000); // unknown ids are not added by activity
    EXPECT_FALSE(table.contains(&c));
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.longestIdle(), &a);
    EXPECT_EQ(table.silentFor(&c, 2000), -1);

    ConnectionTable empty;
    EXPECT_EQ(empty.longestIdle(), nullptr);
}

TEST(ModbusConnectionTable, OnlyAConnectionSilentLongEnoughMakesRoom)
{
    ConnectionTable table;
    int polling = 0, quiet = 0;
    table.add(&quiet, 0);
    table.add(&polling, 0);
    table.touch(&polling, 4900);
    EXPECT_EQ(table.longestSilentFor(4999, 5000), nullptr) << "nobody silent 5 s yet";
    EXPECT_EQ(table.longestSilentFor(5000, 5000), &quiet);
    EXPECT_EQ(table.longestSilentFor(5000, 0), &quiet);
    table.touch(&quiet, 5000);
    EXPECT_EQ(table.longestSilentFor(9899, 5000), nullptr);
    EXPECT_EQ(table.longestSilentFor(9900, 5000), &polling);
    EXPECT_EQ(ConnectionTable().longestSilentFor(0, 0), nullptr);
}
