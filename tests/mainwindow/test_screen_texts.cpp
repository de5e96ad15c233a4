// The camera screen's texts and shapes without a widget: grid rows, region
// labels on the view and the NG picture, report rows, title status lines.
#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/screentexts.h"
#include "mainwindow/cycle/cyclestate.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<ROIInterface> rect(int x, int y, int w, int h)
{
    auto shape = std::make_unique<ClustomRect>();
    shape->setRect(x, y, w, h);
    return shape;
}

int addRegion(DetectParam &param, int d, RegionFunction function, int p1, int p2, int p3, int left = 10)
{
    const int i = param.addRegion(d, rect(left, 40, 20, 20));
    param.func[d][i] = int(function);
    param.para1[d][i] = p1;
    param.para2[d][i] = p2;
    param.para3[d][i] = p3;
    return i;
}

int packedTemperature(int value) { return int(0x7FFF0000u | (uint32_t(value) & 0xFFFFu)); }

} // namespace

TEST(ScreenGridShape, RowsAndReportSideForEveryCount)
{
    const struct { int cameras; QList<int> rows; bool side; } cases[] = {
        {1, {1}, true},     {2, {2}, false},    {3, {3}, false},       {4, {2, 2}, true},
        {5, {2, 2, 1}, true}, {6, {2, 2, 2}, true}, {7, {3, 3, 1}, true}, {8, {3, 3, 2}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        EXPECT_EQ(cameraGridRows(c.cameras), c.rows);
        EXPECT_EQ(cameraReportSideBySide(c.cameras), c.side);
    }
}

TEST(ScreenLabels, LimitTextsByFunctionAndSettings)
{
    ScopedWorkDir dir;
    DetectParam param(0);
    const int similarity = addRegion(param, 0, RegionFunction::Similarity, 0, 80, 0);
    const int spot = addRegion(param, 0, RegionFunction::Spot, 0, 3, 9);
    const int temperature = addRegion(param, 0, RegionFunction::Temperature, 0, packedTemperature(-20),
                                      packedTemperature(120));
    const int defect = addRegion(param, 0, RegionFunction::Defect, 5, 0, 33);
    const int white = addRegion(param, 0, RegionFunction::WhiteArea, 0, 0, 44);
    const LabelSettings all{true, 500};
    const LabelSettings common{false, 500};
    EXPECT_EQ(regionLimitText(param, 0, similarity, all), "80");
    EXPECT_EQ(regionLimitText(param, 0, spot, all), "3--9");
    EXPECT_EQ(regionLimitText(param, 0, temperature, all), "-20--120");
    EXPECT_EQ(regionLimitText(param, 0, defect, all), "33");
    EXPECT_EQ(regionLimitText(param, 0, defect, common), "500");
    EXPECT_EQ(regionLimitText(param, 0, white, common), "44");
    EXPECT_EQ(viewLabelText(param, 0, temperature, 25, all), "3: -20--120 / 25 ");
    EXPECT_EQ(ngLabelText(param, 0, temperature, 25, 640, all), "3:-20--120/25");
    // Out of range: nothing, never a read past the set.
    EXPECT_TRUE(regionLimitText(param, 0, 50, all).isEmpty());
    EXPECT_TRUE(viewLabelText(param, 9, 0, 1, all).isEmpty());
    EXPECT_TRUE(ngLabelText(param, -1, 0, 1, 640, all).isEmpty());
}

TEST(ScreenLabels, ShortFormsForManyRegionsAndTheRightEdge)
{
    ScopedWorkDir dir;
    DetectParam param(0);
    for (int i = 0; i < 10; ++i)
        addRegion(param, 1, RegionFunction::Defect, 0, 0, 7);
    EXPECT_EQ(viewLabelText(param, 1, 0, 4, {}), "1: 7 / 4 ");
    EXPECT_EQ(ngLabelText(param, 1, 0, 4, 175, {}), "1:7/4");  // left 10: 165 from the edge
    EXPECT_EQ(ngLabelText(param, 1, 0, 4, 174, {}), "1:4");
    addRegion(param, 1, RegionFunction::Defect, 0, 0, 7);
    EXPECT_EQ(viewLabelText(param, 1, 10, 4, {}), "11: 4");
    EXPECT_EQ(ngLabelText(param, 1, 0, 4, 1000, {}), "1:4");
}

TEST(ScreenReport, RowsCarryOwnLimitsPerFunction)
{
    ScopedWorkDir dir;
    DetectParam param(0);
    CameraViewState view;
    addRegion(param, 2, RegionFunction::Similarity, 0, 80, 5);
    addRegion(param, 2, RegionFunction::Temperature, 0, packedTemperature(-20), packedTemperature(120));
    addRegion(param, 2, RegionFunction::Defect, 0, 0, 33);
    view.regionValue[size_t(regionSlot(2, 1))] = 130;
    view.regionOk[size_t(regionSlot(2, 0))] = 1;
    const QList<CameraReportRow> rows = cameraReportRows(param, view, 2);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].tool, QString("相似度"));
    EXPECT_EQ(rows[0].lower, 80);
    EXPECT_EQ(rows[0].upper, 0);
    EXPECT_TRUE(rows[0].ok);
    EXPECT_EQ(rows[1].number, 2);
    EXPECT_EQ(rows[1].lower, -20);
    EXPECT_EQ(rows[1].upper, 120);
    EXPECT_EQ(rows[1].value, 130);
    EXPECT_FALSE(rows[1].ok);
    EXPECT_EQ(rows[2].tool, QString("缺陷检测"));
    EXPECT_EQ(rows[2].upper, 33);
    EXPECT_TRUE(cameraReportRows(param, view, 3).isEmpty());
    EXPECT_TRUE(cameraReportRows(param, view, 8).isEmpty());
}

TEST(ScreenTitle, StatusLinesByStateModeAndCountdown)
{
    const struct { int runState, phase, mode, position; float remaining; QString line, colour; } cases[] = {
        {RunSampling, PhaseWaiting, 0, 0, 0.0f, "1号相机 成品 取样中", "cyan"},
        {RunStopped, PhaseWaiting, 0, 1, 0.0f, "1号相机 模腔 停止中", "#FF0000"},
        {RunDetecting, PhaseCounting, 0, 0, 1.5f, "1号相机 成品 检测中 1.5", "#00FF00"},
        {RunDetecting, PhaseCounting, 0, 0, 0.02f, "1号相机 成品 检测中", "#00FF00"},
        {RunDetecting, PhaseDone, 0, 2, 0.0f, "1号相机  检测完", "#00FF00"},
        {RunDetecting, PhaseWaiting, 1, 2, 0.0f, "1号相机 右成品 等待中", "#00FF00"},
        {RunDetecting, 0, 2, 3, 0.0f, "1号相机 右模腔 ", "#00FF00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        CycleState state;
        state.runState = c.runState;
        state.detectPhase = c.phase;
        state.curDetect = c.position;
        EXPECT_EQ(runStatusLine(0, state, c.mode, c.remaining), c.line);
        EXPECT_EQ(runStatusOf(c.runState, c.phase).colour, c.colour);
    }
    EXPECT_EQ(countdownText(12.345f), " 12.3");
}
