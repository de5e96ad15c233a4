#include "mainwindow/editor/regionsaving.h"

#include "detect/cameraview.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/templatestore.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ListSink : public RecordSink
{
public:
    bool insertRecord(const QString &line) override
    {
        lines << line;
        return accept;
    }
    QStringList lines;
    bool accept = true;
};

class FakeStore : public RegionSetStore
{
public:
    bool store(const DetectParam &set) override
    {
        ++calls;
        storedCamera = set.cameraIndex;
        return accept;
    }
    int calls = 0;
    int storedCamera = -1;
    bool accept = true;
};

void addRect(DetectParam &set, int detect, QRect r, int function, int p1 = 0, int p2 = 0, int p3 = 0)
{
    auto shape = createROI(kShapeRectangle);
    static_cast<QRect &>(*shape) = r;
    const int i = set.addRegion(detect, std::move(shape));
    set.func[detect][i] = function;
    set.para1[detect][i] = p1;
    set.para2[detect][i] = p2;
    set.para3[detect][i] = p3;
}

class RegionSavingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
    }
    ScopedWorkDir dir;
};

const QString kHead1 = QStringLiteral("1号相机成品检测");

TEST_F(RegionSavingTest, LinesAndStoringByKindOfChange)
{
    struct Case
    {
        const char *name;
        std::function<void(DetectParam &old, DetectParam &edit)> build;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"move only",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             addRect(a, 0, QRect(20, 10, 50, 50), 0, 3, 25, 100);
         },
         {kHead1 + QStringLiteral("修改了矩形区域1，功能是缺陷检测，检测位置被修改")}},
        {"function only",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             addRect(a, 0, QRect(10, 10, 50, 50), 2, 3, 25, 100);
         },
         {}},
        {"parameters and function",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 2, 3, 25, 100);
             addRect(a, 0, QRect(10, 10, 50, 50), 0, 4, 30, 100);
         },
         {kHead1 + QStringLiteral("修改了矩形区域1，功能从忽略区域改为缺陷检测，灵敏度从25改为30，最小尺寸从3改为4")}},
        {"a delete in the middle",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             addRect(o, 0, QRect(100, 10, 50, 50), 0, 3, 25, 100);
             addRect(o, 0, QRect(200, 10, 50, 50), 0, 3, 25, 100);
             addRect(a, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             addRect(a, 0, QRect(200, 10, 50, 50), 0, 3, 25, 100);
         },
         {kHead1 + QStringLiteral("修改了矩形区域2，功能是缺陷检测，检测位置被修改"),
          kHead1 + QStringLiteral("删除了矩形区域3，功能是缺陷检测")}},
        {"output only",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             addRect(a, 0, QRect(10, 10, 50, 50), 0, 3, 25, 100);
             a.output[0] = 3;
         },
         {}},
        {"a spot region added on the cavity position",
         [](DetectParam &, DetectParam &a) { addRect(a, 1, QRect(10, 10, 50, 50), 1, 10 | (200 << 8), 80, 500); },
         {QStringLiteral("1号相机模腔检测增加了矩形区域1，功能是斑点检测，最小灰度为10，最大灰度为200，最小面积为80，最大面积为500")}},
        {"spot grey window changed",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 1, 0 | (50 << 8), 80, 500);
             addRect(a, 0, QRect(10, 10, 50, 50), 1, 7 | (50 << 8), 80, 500);
         },
         {kHead1 + QStringLiteral("修改了矩形区域1，功能是斑点检测，最小灰度从0改为7")}},
        {"temperature halves compared one by one",
         [](DetectParam &o, DetectParam &a) {
             addRect(o, 0, QRect(10, 10, 50, 50), 9, 90, 65616, 1310840);
             addRect(a, 0, QRect(10, 10, 50, 50), 9, 90, int32_t(0x0001FFEC), 1310840);
         },
         {kHead1 + QStringLiteral("修改了矩形区域1，功能是温度警报，低温警报从80改为-20")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DetectParam old(0);
        DetectParam edit(0);
        c.build(old, edit);
        FakeStore store;
        ListSink sink;
        const RegionSaving::CameraSaveResult r = RegionSaving::saveCamera(old, edit, 0, 2, store, sink);
        EXPECT_TRUE(r.changed);
        EXPECT_TRUE(r.stored);
        EXPECT_EQ(1, store.calls);
        EXPECT_EQ(c.expected, sink.lines);
        EXPECT_EQ(c.expected.size(), r.linesWritten);
        EXPECT_TRUE(old.equals(edit)) << "the detection copy takes the edit";
    }
}

TEST_F(RegionSavingTest, NoChangeStoresAndLogsNothing)
{
    DetectParam old(0), edit(0);
    addRect(old, 0, QRect(10, 10, 50, 50), 0);
    addRect(edit, 0, QRect(10, 10, 50, 50), 0);
    FakeStore store;
    ListSink sink;
    const auto r = RegionSaving::saveCamera(old, edit, 0, 2, store, sink);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(0, store.calls);
    EXPECT_TRUE(sink.lines.isEmpty());
}

TEST_F(RegionSavingTest, AFailedStoreLogsNothingAndKeepsTheDetectionCopy)
{
    DetectParam old(0), edit(0);
    addRect(old, 0, QRect(10, 10, 50, 50), 3);
    addRect(edit, 0, QRect(30, 10, 50, 50), 3);
    FakeStore store;
    store.accept = false;
    ListSink sink;
    const auto r = RegionSaving::saveCamera(old, edit, 0, 2, store, sink);
    EXPECT_TRUE(r.changed);
    EXPECT_FALSE(r.stored);
    EXPECT_FALSE(r.positionSetup);
    EXPECT_TRUE(sink.lines.isEmpty()) << "no line for what was not stored";
    EXPECT_EQ(QRect(10, 10, 50, 50), static_cast<QRect>(*old.region(0, 0)));
}

TEST_F(RegionSavingTest, RefusedLinesAreCounted)
{
    DetectParam old(0), edit(0);
    addRect(edit, 0, QRect(10, 10, 50, 50), 3);
    addRect(edit, 0, QRect(80, 10, 50, 50), 0);
    FakeStore store;
    ListSink sink;
    sink.accept = false;
    const auto r = RegionSaving::saveCamera(old, edit, 0, 2, store, sink);
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(r.positionSetup) << "a Position region needs the aligner and locator rebuilt";
    EXPECT_EQ(0, r.linesWritten);
    EXPECT_EQ(2, r.linesFailed);
}

TEST_F(RegionSavingTest, TwoCamerasLogInCameraPositionAndIndexOrder)
{
    DetectParam old0(0), edit0(0), old1(1), edit1(1);
    addRect(edit0, 1, QRect(10, 10, 50, 50), 2);
    addRect(edit0, 0, QRect(10, 10, 50, 50), 2);
    addRect(edit1, 0, QRect(10, 10, 50, 50), 2);
    FakeStore store;
    ListSink sink;
    RegionSaving::saveCamera(old0, edit0, 1, 4, store, sink);
    EXPECT_EQ(0, store.storedCamera);
    RegionSaving::saveCamera(old1, edit1, 1, 4, store, sink);
    EXPECT_EQ(1, store.storedCamera);
    const QStringList expected = {
        QStringLiteral("1号相机左成品检测增加了矩形区域1，功能是忽略区域"),
        QStringLiteral("1号相机左模腔检测增加了矩形区域1，功能是忽略区域"),
        QStringLiteral("2号相机左成品检测增加了矩形区域1，功能是忽略区域"),
    };
    EXPECT_EQ(expected, sink.lines);
}

TEST_F(RegionSavingTest, IgnorePointsUnderDeletedRegionsClearOnlyWhenStored)
{
    constexpr int w = 64, h = 48;
    CameraViewState view;
    view.allocateBuffers(w, h, false);
    view.ignoreMask[0].assign(size_t(w) * h, 255);
    ASSERT_TRUE(QDir().mkpath(TemplateStore::folderPath(0, 0)));
    const std::vector<RegionEditor::IgnoreClear> clears = {{0, QRect(10, 5, 4, 3)}};

    DetectParam old(0), edit(0);
    addRect(old, 0, QRect(10, 5, 4, 3), 0);
    FakeStore store;
    store.accept = false;
    ListSink sink;
    RegionSaving::saveCamera(old, edit, 0, 2, store, sink, &view, clears);
    EXPECT_EQ(255, view.ignoreMask[0][5 * w + 10]);
    EXPECT_FALSE(QFile::exists(TemplateStore::ignoreMaskPath(0, 0)));

    store.accept = true;
    const auto r = RegionSaving::saveCamera(old, edit, 0, 2, store, sink, &view, clears);
    EXPECT_TRUE(r.stored);
    EXPECT_TRUE(r.ignorePointsSaved);
    int cleared = 0;
    for (uint8_t b : view.ignoreMask[0])
        cleared += b == 0;
    EXPECT_EQ(4 * 3, cleared);
    EXPECT_EQ(0, view.ignoreMask[0][7 * w + 13]);
    EXPECT_EQ(255, view.ignoreMask[0][8 * w + 13]);
    EXPECT_TRUE(QFile::exists(TemplateStore::ignoreMaskPath(0, 0)));
}

} // namespace
