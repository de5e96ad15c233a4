#include "records/counters.h"

#include "logcapture.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void setCounters(std::initializer_list<int> totals, std::initializer_list<int> ngs, int cycles, int ngCycles)
{
    Counters::clearCounters();
    int c = 0;
    for (int v : totals)
        gTotalCount[c++] = v;
    c = 0;
    for (int v : ngs)
        gNgCount[c++] = v;
    gCycleCount = cycles;
    gNgCycleCount = ngCycles;
}

class CountersTest : public ::testing::Test
{
protected:
    void SetUp() override { Counters::clearCounters(); }
    void TearDown() override { Counters::clearCounters(); }
    ScopedWorkDir dir;
};

TEST_F(CountersTest, FileFormatIsEighteenNumbersEachWithABlank)
{
    setCounters({10, 20, 0, 0, 0, 0, 0, 7}, {1, 2, 0, 0, 0, 0, 0, 3}, 70000, 12);
    EXPECT_EQ(Counters::formatCounts(), "10 1 20 2 0 0 0 0 0 0 0 0 0 0 7 3 70000 12 ");
    ASSERT_TRUE(Counters::CountWrite());
    EXPECT_EQ(readFile(dir.file("count.txt")), "10 1 20 2 0 0 0 0 0 0 0 0 0 0 7 3 70000 12 ");
}

TEST_F(CountersTest, RoundTripThroughTheFile)
{
    setCounters({1, 2, 3, 4, 5, 6, 7, 100000000}, {0, 1, 2, 3, 4, 5, 6, 99999999}, 123456789, 2000000000);
    ASSERT_TRUE(Counters::CountWrite());
    const QByteArray written = Counters::formatCounts();
    Counters::clearCounters();
    ASSERT_TRUE(Counters::loadCountFile());
    EXPECT_EQ(Counters::formatCounts(), written);
}

TEST_F(CountersTest, LoadingAppliesTheRangeRuleToCameraValuesOnly)
{
    struct Case
    {
        const char *content;
        int total0, ng0, total7, cycles, ngCycles;
    } cases[] = {
        {"100000000 100000001 0 0 0 0 0 0 0 0 0 0 0 0 5 6 7 8 ", 100000000, 0, 5, 7, 8},
        // Compared unsigned: a negative count is far out of range.
        {"-1 -100 0 0 0 0 0 0 0 0 0 0 0 0 -5 3 -7 -8 ", 0, 0, 0, -7, -8},
        // Beyond 32 bits the value wraps as a 32-bit read would, then the rule applies.
        {"4294967296 4294967297 0 0 0 0 0 0 0 0 0 0 0 0 4294967295 1 300000000 4 ", 0, 1, 0, 300000000, 4},
        // A short file: what is missing reads 0.
        {"9 8 ", 9, 8, 0, 0, 0},
        // Reading stops at the first word that is not a number.
        {"9 x 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7 7", 9, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
        {"\n 1\t2\n3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\n", 1, 2, 15, 17, 18},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        setCounters({11, 11, 11, 11, 11, 11, 11, 11}, {11, 11, 11, 11, 11, 11, 11, 11}, 11, 11);
        ASSERT_TRUE(dir.write("count.txt", c.content));
        ASSERT_TRUE(Counters::loadCountFile());
        EXPECT_EQ(gTotalCount[0], c.total0);
        EXPECT_EQ(gNgCount[0], c.ng0);
        EXPECT_EQ(gTotalCount[7], c.total7);
        EXPECT_EQ(gCycleCount, c.cycles);
        EXPECT_EQ(gNgCycleCount, c.ngCycles);
    }
}

TEST_F(CountersTest, MissingFileLoadsZero)
{
    setCounters({5}, {5}, 5, 5);
    EXPECT_FALSE(Counters::loadCountFile());
    EXPECT_EQ(Counters::formatCounts(), "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ");
}

TEST_F(CountersTest, WriteReplacesTheWholeFileAndLeavesNoTemporary)
{
    ASSERT_TRUE(dir.write("count.txt", QByteArray(200, '9')));
    setCounters({1}, {0}, 2, 0);
    ASSERT_TRUE(Counters::CountWrite());
    EXPECT_EQ(readFile(dir.file("count.txt")), "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 2 0 ");

    EXPECT_TRUE(QDir(dir.path()).entryList({"count.txt?*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(CountersTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    ASSERT_TRUE(QDir().mkdir(dir.file("count.txt")));
    setCounters({3}, {3}, 3, 3);
    LogCapture capture;
    EXPECT_FALSE(Counters::CountWrite());
    EXPECT_EQ(capture.count("error: counters: cannot write"), 1);
    EXPECT_TRUE(QFileInfo(dir.file("count.txt")).isDir());
}

TEST_F(CountersTest, RegisterBlocksHoldHighWordFirst)
{
    setCounters({70000, 5}, {65536, 1}, 70000, 4464);
    const auto blocks = Counters::counterRegisterBlocks(2);
    const QVector<QPair<int, QVector<quint16>>> expected = {
        {56, {1, 4464}}, {58, {1, 0}},    {60, {0, 4464}}, // camera 0: 70000, 65536, 4464
        {62, {0, 5}},    {64, {0, 1}},    {66, {0, 4}},    // camera 1
        {50, {1, 4464}}, {52, {0, 4464}}, {54, {1, 0}},    // cycles, NG cycles, good cycles 65536
    };
    EXPECT_EQ(blocks, expected);
}

TEST_F(CountersTest, RegisterBlocksCoverOnlyCamerasPresent)
{
    for (int cameras : {0, 1, 2, 8, 9, -1}) {
        SCOPED_TRACE(cameras);
        const auto blocks = Counters::counterRegisterBlocks(cameras);
        const int present = qBound(0, cameras, 8);
        ASSERT_EQ(blocks.size(), 3 * present + 3);
        int highest = 55;
        for (const auto &b : blocks) {
            EXPECT_EQ(b.second.size(), 2);
            highest = qMax(highest, b.first + 1);
        }
        EXPECT_EQ(highest, present ? 61 + 6 * (present - 1) : 55);
    }
}

TEST_F(CountersTest, RegisterPairSplitsThirtyTwoBits)
{
    EXPECT_EQ(Counters::registerPair(0), (QVector<quint16>{0, 0}));
    EXPECT_EQ(Counters::registerPair(70000), (QVector<quint16>{1, 4464}));
    EXPECT_EQ(Counters::registerPair(0xFFFFFFFFu), (QVector<quint16>{0xFFFF, 0xFFFF}));
    EXPECT_EQ(Counters::registerPair(static_cast<quint32>(-2)), (QVector<quint16>{0xFFFF, 0xFFFE}));
}

} // namespace
