#include "mainwindow/regions/regionedits.h"

#include "detect/cameraview.h"
#include "foundation/texttable.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

class RegionEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        view.allocateBuffers(kWidth, kHeight, false);
        choice.spot = true;
        choice.defect = true;
        editor.setChoice(choice);
    }

    // A gesture as the view feeds it from its mouse events.
    EditOutcome gesture(const std::vector<QPoint> &points)
    {
        editor.press(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            editor.move(points[i]);
        return editor.release();
    }

    EditOutcome drawWith(int tool, QPoint from, QPoint to)
    {
        editor.setTool(tool);
        return gesture({from, (from + to) / 2, to});
    }

    int addRect(int detect, QRect r)
    {
        auto shape = createROI(kShapeRectangle);
        static_cast<QRect &>(*shape) = r;
        return set.addRegion(detect, std::move(shape));
    }

    ScopedWorkDir dir;
    CameraViewState view;
    DetectParam set;
    RegionEditor editor{view, set};
    FunctionChoice choice;
};

TEST_F(RegionEditsTest, DrawsEachKindOfShape)
{
    struct Case
    {
        const char *name;
        int tool;
        bool freehand;
        std::vector<QPoint> taps; // click polygon: one press/release per tap
        int shapeType;
    };
    const std::vector<Case> cases = {
        {"rectangle", kToolRectangle, false, {{100, 100}, {200, 150}}, kShapeRectangle},
        {"circle", kToolCircle, false, {{100, 100}, {200, 200}}, kShapeCircle},
        {"click polygon", kToolPolygon, false, {{100, 100}, {200, 100}, {150, 200}}, kShapePolygon},
        {"freehand", kToolPolygon, true,
         {{100, 100}, {120, 100}, {140, 110}, {160, 130}, {150, 160}, {120, 170}, {100, 140}}, kShapePolygon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set.clearRegionList(0);
        editor.clearSelection();
        editor.setFreehand(c.freehand);
        editor.setTool(c.tool);
        if (c.tool == kToolPolygon && !c.freehand) {
            for (QPoint p : c.taps) {
                editor.press(p);
                editor.release();
            }
            EXPECT_EQ(EditOutcome::Stored, editor.savePolygon());
        } else {
            EXPECT_EQ(EditOutcome::Stored, gesture(c.taps));
        }
        ASSERT_EQ(1, set.regionCount[0]);
        EXPECT_EQ(c.shapeType, set.shapeType[0][0]);
        EXPECT_EQ(0, editor.selectedRegion());
        EXPECT_TRUE(set.region(0, 0)->isSelected());
        EXPECT_FALSE(view.editRegionMasks[0].empty());
        EXPECT_EQ(kToolNone, editor.tool());
        if (c.tool == kToolPolygon) {
            const auto *poly = static_cast<const RePolygon *>(set.region(0, 0));
            EXPECT_EQ(c.freehand ? int(c.taps.size()) - 1 : int(c.taps.size()), poly->vertexCount());
        }
    }
}

TEST_F(RegionEditsTest, RefusesShapesThatAreTooSmall)
{
    struct Case
    {
        const char *name;
        int tool;
        QPoint to;
        int stored;
    };
    // QRect(p, q) spans q - p + 1 pixels: (110, 110) from (100, 100) is 11 wide.
    const Case cases[] = {
        {"rectangle 10 wide", kToolRectangle, {109, 200}, 0},
        {"rectangle 10 high", kToolRectangle, {200, 109}, 0},
        {"rectangle 11 x 11", kToolRectangle, {110, 110}, 1},
        {"circle 10 wide", kToolCircle, {109, 200}, 0},
        {"circle 11 x 11", kToolCircle, {110, 110}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set.clearRegionList(0);
        editor.clearSelection();
        drawWith(c.tool, {100, 100}, c.to);
        EXPECT_EQ(c.stored, set.regionCount[0]);
        EXPECT_EQ(kToolNone, editor.tool());
    }

    SCOPED_TRACE("a press without a move stores nothing");
    set.clearRegionList(0);
    editor.setTool(kToolRectangle);
    editor.press({100, 100});
    editor.release();
    EXPECT_EQ(0, set.regionCount[0]);
}

TEST_F(RegionEditsTest, RefusesPolygonsWithTooFewPoints)
{
    struct Case
    {
        const char *name;
        bool freehand;
        int points;
        int stored;
    };
    const Case cases[] = {
        {"click, 2 taps", false, 2, 0},
        {"click, 3 taps", false, 3, 1},
        {"freehand, 5 points", true, 5, 0},
        {"freehand, 6 points", true, 6, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set.clearRegionList(0);
        editor.clearSelection();
        editor.setFreehand(c.freehand);
        editor.setTool(kToolPolygon);
        if (c.freehand) {
            editor.press({100, 100});
            for (int i = 0; i < c.points; ++i)
                editor.move({100 + 20 * i, 100 + (i % 2) * 40});
            editor.release();
        } else {
            for (int i = 0; i < c.points; ++i) {
                editor.press({100 + 50 * i, 100 + (i % 2) * 60});
                editor.release();
            }
            editor.savePolygon();
        }
        EXPECT_EQ(c.stored, set.regionCount[0]);
    }
}

TEST_F(RegionEditsTest, RefusesTheFiftyFirstRegion)
{
    for (int i = 0; i < kRegionsPerPosition; ++i)
        ASSERT_EQ(i, addRect(0, QRect(10 + i, 10, 20, 20)));

    EXPECT_EQ(EditOutcome::RegionLimit, drawWith(kToolRectangle, {100, 100}, {200, 200}));
    EXPECT_NE(nullptr, editor.shapeInProgress()) << "the refused drawing stays on screen";

    editor.clearSelection();
    editor.setTool(kToolPolygon);
    for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(150, 200)}) {
        editor.press(p);
        editor.release();
    }
    EXPECT_EQ(EditOutcome::RegionLimit, editor.savePolygon());

    editor.clearSelection();
    EXPECT_EQ(EditOutcome::RegionLimit, editor.copySelectedTo({300, 300}));
    EXPECT_EQ(kRegionsPerPosition, set.regionCount[0]);
    EXPECT_EQ(kRegionsPerPosition, int(set.regions(0).size()));
}

TEST_F(RegionEditsTest, AFreehandStrokeRefusedAtTheLimitDoesNotJoinTheNext)
{
    for (int i = 0; i < kRegionsPerPosition; ++i)
        ASSERT_EQ(i, addRect(0, QRect(10 + i, 10, 20, 20)));
    editor.setFreehand(true);
    editor.setTool(kToolPolygon);
    const std::vector<QPoint> first = {{300, 300}, {340, 300}, {360, 330}, {340, 360}, {300, 360}, {280, 330},
                                       {290, 310}};
    EXPECT_EQ(EditOutcome::RegionLimit, gesture(first));

    ASSERT_TRUE(editor.deleteRegion(0));
    const std::vector<QPoint> second = {{100, 100}, {140, 100}, {160, 130}, {140, 160}, {100, 160}, {80, 130},
                                        {90, 110}};
    ASSERT_EQ(EditOutcome::Stored, gesture(second));
    const auto *poly = static_cast<const RePolygon *>(set.region(0, kRegionsPerPosition - 1));
    ASSERT_NE(nullptr, poly);
    EXPECT_EQ(std::vector<QPoint>(second.begin() + 1, second.end()), poly->vertices)
        << "only the second stroke's points";
}

TEST_F(RegionEditsTest, KeepsEveryPointThreePixelsInside)
{
    SCOPED_TRACE("a rectangle drawn past two edges");
    drawWith(kToolRectangle, {-40, -40}, {kWidth + 50, kHeight + 50});
    ASSERT_EQ(1, set.regionCount[0]);
    EXPECT_EQ(QRect(QPoint(3, 3), QPoint(kWidth - 3, kHeight - 3)), static_cast<QRect>(*set.region(0, 0)));

    SCOPED_TRACE("polygon taps outside the image");
    set.clearRegionList(0);
    editor.clearSelection();
    editor.setTool(kToolPolygon);
    for (QPoint p : {QPoint(-5, -5), QPoint(kWidth + 9, 1), QPoint(kWidth + 9, kHeight + 9)}) {
        editor.press(p);
        editor.release();
    }
    ASSERT_EQ(EditOutcome::Stored, editor.savePolygon());
    const auto *poly = static_cast<const RePolygon *>(set.region(0, 0));
    const std::vector<QPoint> expected = {{3, 3}, {kWidth - 3, 3}, {kWidth - 3, kHeight - 3}};
    EXPECT_EQ(expected, poly->vertices);
}

TEST_F(RegionEditsTest, PolygonVertexDragsAndMovesStayInside)
{
    editor.setTool(kToolPolygon);
    for (QPoint p : {QPoint(20, 20), QPoint(120, 20), QPoint(70, 120)}) {
        editor.press(p);
        editor.release();
    }
    ASSERT_EQ(EditOutcome::Stored, editor.savePolygon());
    auto *poly = static_cast<RePolygon *>(set.region(0, 0));

    SCOPED_TRACE("a vertex grabbed 15 px from the finger and dragged off the image");
    gesture({{35, 35}, {0, 0}, {-200, -200}});
    EXPECT_EQ(QPoint(3, 3), poly->vertices[0]);
    EXPECT_EQ(QPoint(120, 20), poly->vertices[1]);

    SCOPED_TRACE("a move that would cross the margin is not made");
    const std::vector<QPoint> before = poly->vertices;
    gesture({{70, 60}, {60, 60}});
    EXPECT_EQ(before, poly->vertices);
    gesture({{70, 60}, {80, 70}});
    EXPECT_EQ(before[2] + QPoint(10, 10), poly->vertices[2]);
}

// Whatever replaced the polygon under a running gesture, the polygon
// gestures touch only polygons: the rectangle now in its place stays.
TEST_F(RegionEditsTest, PolygonGesturesCheckTheShapeKind)
{
    const std::vector<QPoint> triangle = {{20, 20}, {120, 20}, {70, 120}};
    struct Case
    {
        const char *name;
        QPoint press;
        int action;
    };
    const Case cases[] = {{"vertex drag", {22, 22}, 3}, {"polygon move", {70, 50}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set.clearRegionList(0);
        editor.clearSelection();
        auto polygon = std::make_unique<RePolygon>(int(triangle.size()), triangle.data());
        polygon->normalise();
        set.addRegion(0, std::move(polygon));
        editor.press({70, 50});
        editor.release();
        ASSERT_EQ(0, editor.selectedRegion());
        editor.press(c.press);
        ASSERT_EQ(c.action, editor.action());

        DetectParam replacement;
        auto rect = createROI(kShapeRectangle);
        static_cast<QRect &>(*rect) = QRect(10, 10, 30, 30);
        replacement.addRegion(0, std::move(rect));
        set.assign(replacement);
        set.region(0, 0)->setSelected(true);
        editor.move(c.press + QPoint(40, 40));
        editor.move(c.press + QPoint(60, 50));
        editor.release();
        EXPECT_EQ(QRect(10, 10, 30, 30), static_cast<QRect>(*set.region(0, 0)));
        EXPECT_EQ(0, editor.action());
    }
}

TEST_F(RegionEditsTest, FirstTapOfANewPolygonIsAlwaysTaken)
{
    editor.setTool(kToolPolygon);
    for (QPoint p : {QPoint(50, 50), QPoint(150, 50), QPoint(100, 150)}) {
        editor.press(p);
        editor.release();
    }
    ASSERT_EQ(EditOutcome::Stored, editor.savePolygon());
    editor.clearSelection();

    // Near the previous polygon's first vertex: still the first vertex of the new one.
    editor.setTool(kToolPolygon);
    editor.press({52, 52});
    editor.release();
    ASSERT_EQ(1, editor.drawPointCount());
    // A tap within 10 pixels of the first vertex in x and y is not a new vertex.
    editor.press({58, 45});
    editor.release();
    EXPECT_EQ(1, editor.drawPointCount());
    editor.press({62, 52});
    editor.release();
    EXPECT_EQ(2, editor.drawPointCount());
    // Between taps the finger's moves change nothing, so nothing is repainted.
    EXPECT_EQ(EditOutcome::Nothing, editor.move({90, 90}));
    EXPECT_EQ(2u, editor.polygonPoints().size());
}

TEST_F(RegionEditsTest, SelectsMovesAndResizesByDrags)
{
    addRect(0, QRect(100, 100, 100, 100));
    ROIInterface *rect = set.region(0, 0);

    SCOPED_TRACE("a tap selects");
    editor.press({150, 150});
    editor.release();
    EXPECT_EQ(0, editor.selectedRegion());
    EXPECT_TRUE(rect->isSelected());

    SCOPED_TRACE("moves inside the dead zone do nothing");
    gesture({{150, 150}, {152, 152}});
    EXPECT_EQ(QRect(100, 100, 100, 100), static_cast<QRect>(*rect));

    SCOPED_TRACE("a drag moves");
    gesture({{150, 150}, {160, 155}, {170, 160}});
    EXPECT_EQ(QRect(120, 110, 100, 100), static_cast<QRect>(*rect));
    EXPECT_EQ(100, view.editRegionMasks[0].cols);

    SCOPED_TRACE("a drag of the bottom-right handle resizes");
    gesture({rect->bottomRight(), rect->bottomRight() + QPoint(30, 40)});
    EXPECT_EQ(QRect(120, 110, 130, 140), static_cast<QRect>(*rect));
    EXPECT_EQ(130, view.editRegionMasks[0].cols);
    EXPECT_EQ(140, view.editRegionMasks[0].rows);

    SCOPED_TRACE("a move against the edge stops 3 pixels inside, size kept");
    gesture({{180, 180}, {100, 100}, {-300, -300}});
    EXPECT_EQ(QRect(3, 3, 130, 140), static_cast<QRect>(*rect));

    SCOPED_TRACE("a tap elsewhere deselects");
    editor.press({600, 20});
    editor.release();
    EXPECT_EQ(-1, editor.selectedRegion());
    EXPECT_FALSE(rect->isSelected());

    SCOPED_TRACE("a handle drag past the edge is clipped");
    editor.press({60, 60});
    editor.release();
    ASSERT_EQ(0, editor.selectedRegion());
    gesture({rect->bottomRight(), {kWidth + 100, kHeight + 100}});
    EXPECT_EQ(QRect(QPoint(3, 3), QPoint(kWidth - 3, kHeight - 3)), static_cast<QRect>(*rect));
}

TEST_F(RegionEditsTest, MoveButtonsMoveTheSelectionOrEveryRegion)
{
    addRect(0, QRect(100, 100, 40, 40));
    addRect(0, QRect(kWidth - 42, 200, 40, 40)); // right edge at W - 3 already
    EXPECT_FALSE(editor.moveRegions(1, 0, false)) << "nothing selected";

    editor.press({120, 120});
    editor.release();
    ASSERT_TRUE(editor.moveRegions(1, 0, false));
    EXPECT_EQ(QRect(101, 100, 40, 40), static_cast<QRect>(*set.region(0, 0)));
    EXPECT_EQ(QRect(kWidth - 42, 200, 40, 40), static_cast<QRect>(*set.region(0, 1)));

    ASSERT_TRUE(editor.moveRegions(1, 0, true));
    EXPECT_EQ(QRect(102, 100, 40, 40), static_cast<QRect>(*set.region(0, 0)));
    EXPECT_EQ(QRect(kWidth - 42, 200, 40, 40), static_cast<QRect>(*set.region(0, 1)))
        << "each region is kept inside on its own";
}

TEST_F(RegionEditsTest, NextRegionCyclesThroughOverlappingRegions)
{
    addRect(0, QRect(100, 100, 100, 100));
    addRect(0, QRect(120, 120, 100, 100));
    editor.press({160, 160});
    editor.release();
    EXPECT_EQ(0, editor.selectedRegion());
    EXPECT_TRUE(editor.nextRegion());
    EXPECT_EQ(1, editor.selectedRegion());
    EXPECT_FALSE(set.region(0, 0)->isSelected());
    EXPECT_TRUE(editor.nextRegion());
    EXPECT_EQ(0, editor.selectedRegion());
}

TEST_F(RegionEditsTest, NewRegionsTakeFirstDefaultsThenCopyTheLastRegion)
{
    editor.setPosition(0);
    set.output[0] = 6;
    set.output[1] = 6;
    drawWith(kToolRectangle, {100, 100}, {200, 200});
    EXPECT_EQ(1, set.func[0][0]);
    EXPECT_EQ(12800, set.para1[0][0]);
    EXPECT_EQ(80, set.para2[0][0]);
    EXPECT_EQ(500, set.para3[0][0]);
    EXPECT_EQ(0, set.output[0]);

    set.para2[0][0] = 33;
    editor.clearSelection();
    drawWith(kToolCircle, {300, 300}, {360, 360});
    ASSERT_EQ(2, set.regionCount[0]);
    EXPECT_EQ(33, set.para2[0][1]);
    EXPECT_EQ(1, set.func[0][1]);
    EXPECT_EQ(0, set.output[1]);

    SCOPED_TRACE("output lines belong to position 0");
    set.output[0] = 5;
    editor.setPosition(1);
    drawWith(kToolRectangle, {100, 100}, {200, 200});
    EXPECT_EQ(1, set.regionCount[1]);
    EXPECT_EQ(5, set.output[0]);
}

TEST_F(RegionEditsTest, CopiesTheSelectedRegionWithItsParameters)
{
    struct Case
    {
        int detect;
        int expectedOutput;
    };
    for (const Case c : {Case{0, 4}, Case{1, 0}}) {
        SCOPED_TRACE(c.detect);
        editor.setPosition(c.detect);
        addRect(c.detect, QRect(100, 100, 40, 20));
        set.func[c.detect][0] = 3;
        set.para1[c.detect][0] = 7;
        set.para2[c.detect][0] = 8;
        set.para3[c.detect][0] = 9;
        set.output[0] = 4;
        set.output[1] = 0;
        editor.press({120, 110});
        editor.release();
        editor.setCopyRequest(true);
        ASSERT_EQ(EditOutcome::CopyRequested, editor.press({300, 300}));
        editor.release();
        EXPECT_FALSE(editor.copyRequested());
        ASSERT_EQ(EditOutcome::Stored, editor.copySelectedTo(editor.copyPoint()));
        ASSERT_EQ(2, set.regionCount[c.detect]);
        const ROIInterface *copy = set.region(c.detect, 1);
        EXPECT_EQ(QSize(40, 20), copy->size());
        EXPECT_EQ(QPoint(300, 300), copy->center());
        EXPECT_EQ(3, set.func[c.detect][1]);
        EXPECT_EQ(7, set.para1[c.detect][1]);
        EXPECT_EQ(9, set.para3[c.detect][1]);
        EXPECT_EQ(c.detect == 0 ? 4 : 0, set.output[1]);
        EXPECT_EQ(1, editor.selectedRegion());
        EXPECT_FALSE(set.region(c.detect, 0)->isSelected());
    }

    SCOPED_TRACE("a copy near the edge is shifted inside");
    editor.setPosition(2);
    addRect(2, QRect(100, 100, 40, 20));
    editor.clearSelection();
    ASSERT_EQ(EditOutcome::Stored, editor.copySelectedTo({0, 0}));
    EXPECT_EQ(QRect(3, 3, 40, 20), static_cast<QRect>(*set.region(2, 1)));
}

TEST_F(RegionEditsTest, DeleteShiftsLaterRegionsAndLeavesIgnorePointsAlone)
{
    view.ignoreMask[0].assign(size_t(kWidth) * kHeight, 255);
    for (int i = 0; i < 3; ++i) {
        addRect(0, QRect(50 + 100 * i, 50, 60, 60));
        set.para1[0][i] = 10 + i;
        set.func[0][i] = i;
        set.output[i] = i + 1;
    }
    editor.press({80 + 100 * 2, 80});
    editor.release();
    ASSERT_EQ(2, editor.selectedRegion());

    ASSERT_TRUE(editor.deleteRegion(1));
    EXPECT_EQ(2, set.regionCount[0]);
    EXPECT_EQ(12, set.para1[0][1]);
    EXPECT_EQ(2, set.func[0][1]);
    EXPECT_EQ(3, set.output[1]);
    EXPECT_EQ(QRect(250, 50, 60, 60), static_cast<QRect>(*set.region(0, 1)));
    EXPECT_EQ(1, editor.selectedRegion()) << "the selection follows its region";
    EXPECT_FALSE(editor.deleteRegion(5));

    ASSERT_EQ(1u, editor.pendingIgnoreClears().size());
    EXPECT_EQ(QRect(150, 50, 60, 60), editor.pendingIgnoreClears()[0].rect);
    EXPECT_EQ(255, view.ignoreMask[0][size_t(60) * kWidth + 160]) << "ignore points wait for the save";

    editor.deleteAll();
    EXPECT_EQ(0, set.regionCount[0]);
    EXPECT_EQ(-1, editor.selectedRegion());
    EXPECT_EQ(2u, editor.pendingIgnoreClears().size());
    EXPECT_EQ(255, view.ignoreMask[0][0]);
    editor.discardPendingIgnoreClears();
    EXPECT_TRUE(editor.pendingIgnoreClears().empty());
}

} // namespace
