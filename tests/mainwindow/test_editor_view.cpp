// Region editing on a real camera view driven by mouse events: drawing each
// shape, the refusals, the 3-pixel margin, handle drags and moves, copies,
// deletes, the next region under one tap, the pointer feedback and what is
// painted while editing.
#include "editorviewfixture.h"

#include "mainwindow/cameras/imagesource.h"
#include "widgets/slider.h"

#include <QSignalSpy>
#include <functional>

namespace {

using Points = std::vector<QPoint>;

} // namespace

TEST_F(EditorViewTest, GesturesDrawStoreOrDropRegions)
{
    struct Case
    {
        const char *name;
        int tool;
        bool freehand;
        // Rectangle, circle and freehand: one drag; click polygon: one tap per point.
        Points points;
        int stored;
        int shapeType;
        QRect bounds; // checked when valid
    };
    const Points freehandRing = {{100, 100}, {140, 90}, {180, 110}, {190, 150}, {160, 190}, {120, 180}, {100, 140}};
    const Case cases[] = {
        {"rectangle", kToolRectangle, false, {{50, 50}, {100, 80}, {150, 100}}, 1, kShapeRectangle,
         QRect(QPoint(50, 50), QPoint(150, 100))},
        {"circle", kToolCircle, false, {{200, 200}, {250, 250}, {300, 300}}, 1, kShapeCircle, QRect()},
        {"click polygon", kToolPolygon, false, {{100, 100}, {200, 100}, {150, 200}}, 1, kShapePolygon,
         QRect(100, 100, 100, 100)},
        {"freehand polygon", kToolPolygon, true, freehandRing, 1, kShapePolygon, QRect()},
        {"rectangle 10 px wide", kToolRectangle, false, {{50, 50}, {59, 100}}, 0, 0, QRect()},
        {"rectangle 11 px wide", kToolRectangle, false, {{50, 50}, {60, 100}}, 1, kShapeRectangle,
         QRect(50, 50, 11, 51)},
        {"circle 10 px high", kToolCircle, false, {{50, 50}, {120, 59}}, 0, 0, QRect()},
        {"tap without a move", kToolRectangle, false, {{50, 50}}, 0, 0, QRect()},
        {"click polygon of 2 points", kToolPolygon, false, {{100, 100}, {200, 100}}, 0, 0, QRect()},
        {"freehand of 5 points", kToolPolygon, true, {{100, 100}, {120, 100}, {140, 110}, {150, 130}}, 0, 0, QRect()},
        {"rectangle past the corner", kToolRectangle, false, {{600, 400}, {650, 450}, {700, 520}}, 1,
         kShapeRectangle, QRect(QPoint(600, 400), QPoint(637, 477))},
        {"rectangle from beyond the corner", kToolRectangle, false, {{-20, -20}, {40, 40}}, 1, kShapeRectangle,
         QRect(QPoint(3, 3), QPoint(40, 40))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        view->regionEditor().setFreehand(c.freehand);
        view->regionEditor().setTool(c.tool);
        if (c.tool == kToolPolygon && !c.freehand) {
            for (const QPoint &p : c.points)
                tap(p);
            view->SavePolygon();
        } else {
            drag(c.points);
        }
        ASSERT_EQ(regionCount(), c.stored);
        EXPECT_TRUE(warnings.isEmpty());
        // A click polygon too short to store stays open for more points.
        const bool open = c.tool == kToolPolygon && !c.freehand && c.stored == 0;
        EXPECT_EQ(view->regionEditor().tool(), open ? kToolPolygon : kToolNone);
        if (c.stored == 0)
            continue;
        EXPECT_EQ(region(0)->shapeType(), c.shapeType);
        EXPECT_EQ(edits().shapeType[0][0], c.shapeType);
        EXPECT_EQ(view->selectedRegion, 0);
        EXPECT_TRUE(region(0)->isSelected());
        EXPECT_FALSE(view->editRegionMasks[0].empty()) << "the new region's mask is stored";
        if (c.bounds.isValid()) {
            EXPECT_EQ(bounds(0), c.bounds);
        }
        const QRect inside(3, 3, kImageWidth - 5, kImageHeight - 5);
        EXPECT_TRUE(inside.contains(bounds(0))) << "every point 3 px inside";
    }
}

// A polygon without area would make the camera NG at every detection: it is
// refused with the drawing hint. A freehand stroke is dropped; a click polygon
// stays open for a tap off the line.
TEST_F(EditorViewTest, PolygonsWithoutAreaAreRefusedWithTheDrawingHint)
{
    struct Case
    {
        const char *name;
        bool freehand;
        Points points;
    };
    const Case cases[] = {
        {"a still freehand stroke", true, Points(8, QPoint(200, 200))},
        {"a freehand stroke along a line", true, {{100, 100}, {110, 110}, {120, 120}, {130, 130}, {140, 140},
                                                  {150, 150}, {160, 160}}},
        {"three taps in a row", false, {{100, 100}, {150, 100}, {200, 100}}},
        {"three taps on a diagonal", false, {{100, 100}, {150, 150}, {200, 200}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        warnings.clear();
        view->regionEditor().setFreehand(c.freehand);
        view->regionEditor().setTool(kToolPolygon);
        if (c.freehand) {
            drag(c.points);
        } else {
            for (const QPoint &p : c.points)
                tap(p);
            view->SavePolygon();
        }
        EXPECT_EQ(regionCount(), 0);
        EXPECT_EQ(warnings, QStringList{uiText(37)});
        EXPECT_EQ(view->regionEditor().tool(), c.freehand ? kToolNone : kToolPolygon);
        if (!c.freehand) {
            tap({150, 220});
            view->SavePolygon();
            EXPECT_EQ(regionCount(), 1) << "a tap off the line gives the polygon its area";
        }
    }
}

TEST_F(EditorViewTest, NewRegionsTakeTheFirstFunctionOrThePreviousRegionsParameters)
{
    settings.enableSpot = 1;
    view->regionEditor().setTool(kToolRectangle);
    drag({{50, 50}, {150, 150}});
    ASSERT_EQ(regionCount(), 1);
    EXPECT_EQ(edits().func[0][0], int(RegionFunction::Spot));
    EXPECT_EQ(edits().para1[0][0], 12800);
    EXPECT_EQ(edits().para2[0][0], 80);
    EXPECT_EQ(edits().para3[0][0], 500);

    setParams(0, int(RegionFunction::BlackArea), 7, 60, 900);
    edits().output[0] = 4;
    view->regionEditor().setTool(kToolCircle);
    drag({{300, 300}, {380, 380}});
    ASSERT_EQ(regionCount(), 2);
    EXPECT_EQ(edits().func[0][1], int(RegionFunction::BlackArea));
    EXPECT_EQ(edits().para3[0][1], 900);
    EXPECT_EQ(edits().output[1], 0) << "a new region on position 0 starts on output slot 0";
}

TEST_F(EditorViewTest, TheFiftyFirstRegionIsRefusedWithTheLimitMessage)
{
    for (int i = 0; i < kRegionsPerPosition; ++i)
        addRect(QRect(10 + (i % 10) * 60, 10 + (i / 10) * 60, 20, 20));
    struct Case
    {
        const char *name;
        int tool;
        bool freehand;
    };
    for (const Case &c : {Case{"rectangle", kToolRectangle, false}, Case{"circle", kToolCircle, false},
                          Case{"click polygon", kToolPolygon, false}, Case{"freehand", kToolPolygon, true}}) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        view->ClearSelection();
        view->regionEditor().setFreehand(c.freehand);
        view->regionEditor().setTool(c.tool);
        const Points ring = {{300, 320}, {340, 320}, {380, 340}, {380, 380}, {340, 400}, {300, 380}, {290, 350}};
        if (c.tool == kToolPolygon && !c.freehand) {
            for (const QPoint &p : ring)
                tap(p);
            view->SavePolygon();
        } else {
            drag(ring);
        }
        EXPECT_EQ(regionCount(), kRegionsPerPosition);
        EXPECT_EQ(warnings, QStringList{uiText(36)});
    }

    // A copy asks first and is refused the same way.
    warnings.clear();
    view->ClearSelection();
    tap({20, 20});
    ASSERT_EQ(view->selectedRegion, 0);
    view->regionEditor().setCopyRequest(true);
    tap({400, 400});
    EXPECT_EQ(questions, QStringList{uiText(38)});
    EXPECT_EQ(warnings, QStringList{uiText(36)});
    EXPECT_EQ(regionCount(), kRegionsPerPosition);
}

TEST_F(EditorViewTest, DragsOfTheSelectedRegionMoveAndResizeItInsideTheImage)
{
    struct Case
    {
        const char *name;
        Points drag; // after the region was selected by a tap at (150, 130)
        QRect expected;
    };
    const QRect start(100, 100, 100, 60); // x 100..199, y 100..159
    const Case cases[] = {
        {"move by 10, 10", {{150, 130}, {160, 140}}, start.translated(10, 10)},
        {"a move under 3 px does nothing", {{150, 130}, {152, 131}}, start},
        {"a move against the right edge stops 3 px inside", {{150, 130}, {400, 130}, {700, 130}},
         QRect(QPoint(637 - 99, 100), QPoint(637, 159))},
        {"a move against the top stops 3 px inside", {{150, 130}, {150, -200}}, QRect(QPoint(100, 3), QPoint(199, 62))},
        {"bottom-right handle", {{199, 159}, {250, 200}}, QRect(QPoint(100, 100), QPoint(250, 200))},
        {"top-left handle", {{100, 100}, {60, 70}}, QRect(QPoint(60, 70), QPoint(199, 159))},
        {"bottom-right handle past the corner", {{199, 159}, {900, 900}}, QRect(QPoint(100, 100), QPoint(637, 477))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        addRect(start);
        tap({150, 130});
        ASSERT_EQ(view->selectedRegion, 0);
        drag(c.drag);
        EXPECT_EQ(bounds(0), c.expected);
        EXPECT_EQ(view->selectedRegion, 0);
        EXPECT_EQ(view->editRegionMasks[0].cols, bounds(0).width()) << "the mask follows the new geometry";
    }
}

TEST_F(EditorViewTest, ATapOutsideDeselectsAndTheNextTapSelectsTheRegionUnderIt)
{
    addRect(QRect(100, 100, 100, 100));
    addRect(QRect(400, 300, 100, 100));
    tap({150, 150});
    EXPECT_EQ(view->selectedRegion, 0);
    EXPECT_TRUE(view->editPanel()->isVisible());
    tap({300, 250});
    EXPECT_EQ(view->selectedRegion, -1);
    EXPECT_FALSE(region(0)->isSelected());
    EXPECT_FALSE(view->editPanel()->isVisible());
    tap({450, 350});
    EXPECT_EQ(view->selectedRegion, 1);
    EXPECT_TRUE(region(1)->isSelected());
}

TEST_F(EditorViewTest, NextRegionCyclesThroughRegionsUnderOneTap)
{
    addRect(QRect(100, 100, 100, 100));
    addRect(QRect(500, 400, 60, 60)); // not under the tap
    addRect(QRect(150, 150, 100, 100));
    tap({170, 170});
    EXPECT_EQ(view->selectedRegion, 0);
    const std::vector<int> expected = {2, 0, 2};
    for (int want : expected) {
        view->SlotNextROI();
        EXPECT_EQ(view->selectedRegion, want);
        EXPECT_TRUE(region(want)->isSelected());
        EXPECT_EQ(int(region(0)->isSelected()) + int(region(1)->isSelected()) + int(region(2)->isSelected()), 1);
    }
}

TEST_F(EditorViewTest, ACopyIsPlacedAfterTheQuestionWithTheSourcesParameters)
{
    struct Case
    {
        const char *name;
        int position;
        int answer;
        int stored;
        int copiedOutput;
    };
    const Case cases[] = {
        {"agreed on position 0", 0, 1, 2, 5},
        {"agreed on position 1: no output line", 1, 1, 2, 0},
        {"declined", 0, 0, 1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.position = c.position;
        view->ClearSelection();
        edits().clearRegionList(c.position);
        std::fill(std::begin(edits().output), std::end(edits().output), 0);
        questions.clear();
        answer = c.answer;
        addRect(QRect(100, 100, 80, 60), c.position);
        setParams(0, int(RegionFunction::WhiteArea), 2, 210, 333, c.position);
        if (c.position == 0)
            edits().output[0] = 5;
        tap({140, 130});
        view->regionEditor().setCopyRequest(true);
        tap({400, 300});
        EXPECT_EQ(questions, QStringList{uiText(38)});
        EXPECT_FALSE(view->regionEditor().copyRequested()) << "the request is served once";
        ASSERT_EQ(regionCount(c.position), c.stored);
        if (c.stored < 2)
            continue;
        EXPECT_EQ(bounds(1, c.position).center(), QPoint(400, 300));
        EXPECT_EQ(bounds(1, c.position).size(), bounds(0, c.position).size());
        EXPECT_EQ(edits().func[c.position][1], int(RegionFunction::WhiteArea));
        EXPECT_EQ(edits().para2[c.position][1], 210);
        EXPECT_EQ(edits().para3[c.position][1], 333);
        EXPECT_EQ(edits().output[1], c.copiedOutput);
        EXPECT_EQ(view->selectedRegion, 1);
        EXPECT_FALSE(region(0, c.position)->isSelected());
    }
}

TEST_F(EditorViewTest, DeletingShiftsLaterRegionsAndLeavesIgnorePointsUntilSaved)
{
    struct Case
    {
        const char *name;
        int position;
        std::vector<int> outputsAfter;
    };
    for (const Case &c : {Case{"position 0 moves output lines", 0, {1, 3}},
                          Case{"position 1 leaves output lines", 1, {1, 2}}}) {
        SCOPED_TRACE(c.name);
        host.position = c.position;
        view->ClearSelection();
        edits().clearRegionList(c.position);
        view->regionEditor().discardPendingIgnoreClears();
        for (int i = 0; i < 3; ++i) {
            addRect(QRect(50 + 150 * i, 100, 100, 100), c.position);
            setParams(i, int(RegionFunction::Defect), i + 1, 10 * (i + 1), 100 * (i + 1), c.position);
            edits().output[i] = i + 1;
        }
        auto &ignore = view->ignoreMask[size_t(c.position)];
        ASSERT_EQ(ignore.size(), size_t(kImageWidth) * kImageHeight);
        ignore[size_t(150) * kImageWidth + 250] = 255; // under region 1

        EXPECT_FALSE(view->DeleteRegion(3));
        ASSERT_TRUE(view->DeleteRegion(1));
        ASSERT_EQ(regionCount(c.position), 2);
        EXPECT_EQ(bounds(1, c.position), QRect(350, 100, 100, 100));
        EXPECT_EQ(edits().para1[c.position][1], 3);
        EXPECT_EQ(edits().para3[c.position][1], 300);
        EXPECT_EQ(std::vector<int>(edits().output, edits().output + 2), c.outputsAfter);
        EXPECT_EQ(view->editRegionMasks[size_t(regionSlot(c.position, 1))].cols, 100);
        EXPECT_EQ(ignore[size_t(150) * kImageWidth + 250], 255) << "ignore points wait for the save";
        ASSERT_EQ(view->regionEditor().pendingIgnoreClears().size(), 1u);
        EXPECT_EQ(view->regionEditor().pendingIgnoreClears()[0].rect, QRect(200, 100, 100, 100));
    }
}

TEST_F(EditorViewTest, PointerShowsWhatAPressWouldGrab)
{
    addRect(QRect(100, 100, 100, 60)); // x 100..199, y 100..159
    addRect(QRect(400, 300, 50, 50));
    tap({150, 130});
    ASSERT_EQ(view->selectedRegion, 0);
    struct Case
    {
        QPoint at;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {{100, 100}, Qt::SizeFDiagCursor}, {{199, 159}, Qt::SizeFDiagCursor}, {{199, 100}, Qt::SizeBDiagCursor},
        {{100, 159}, Qt::SizeBDiagCursor}, {{100, 130}, Qt::SizeHorCursor},   {{199, 130}, Qt::SizeHorCursor},
        {{150, 100}, Qt::SizeVerCursor},   {{150, 159}, Qt::SizeVerCursor},   {{150, 130}, Qt::SizeAllCursor},
        {{420, 320}, Qt::SizeAllCursor},   {{300, 400}, Qt::ArrowCursor},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.at.x()).arg(c.at.y()).toStdString());
        moveTo(c.at);
        EXPECT_EQ(view->cursor().shape(), c.cursor);
    }
    EXPECT_EQ(bounds(0), QRect(100, 100, 100, 60)) << "hovering changes nothing";
}

TEST_F(EditorViewTest, ZoomedViewsMapTapsThroughOffsetAndZoom)
{
    host.zoom.offsetX = 100;
    host.zoom.offsetY = 40;
    host.zoom.factorX = 2.0;
    host.zoom.factorY = 2.0;
    view->regionEditor().setTool(kToolRectangle);
    // Image (x, y) sits at view (x * 2 * 2 + 100, y * 2 * 2 + 40).
    auto at = [](int x, int y) { return QPoint(x * 4 + 100 + 1, y * 4 + 40 + 1); };
    QTest::mousePress(view.get(), Qt::LeftButton, {}, at(50, 60));
    QMouseEvent move(QEvent::MouseMove, at(120, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &move);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, at(120, 100));
    ASSERT_EQ(regionCount(), 1);
    EXPECT_EQ(bounds(0), QRect(QPoint(50, 60), QPoint(120, 100)));
}

TEST_F(EditorViewTest, OnlyTheSingleViewOfTemplatesEdits)
{
    struct Case
    {
        const char *name;
        int cameras;
        int shown;
        int source;
        int clicks;
    };
    const Case cases[] = {
        {"all cameras shown: a tap picks the camera", 2, 2, kImageSourceTemplates, 1},
        {"live picture: nothing", 1, 0, kImageSourceLive, 0},
        {"stored NG frames: nothing", 1, 0, kImageSourceRecentNg, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gCameraCount = c.cameras;
        host.state.shownCamera = c.shown;
        gImageSource = c.source;
        QSignalSpy clicks(view.get(), &CammerWidget::click);
        view->regionEditor().setTool(kToolRectangle);
        drag({{50, 50}, {150, 150}});
        EXPECT_EQ(clicks.size(), c.clicks);
        if (c.clicks) {
            EXPECT_EQ(clicks.first().at(0).toInt(), 0);
        }
        EXPECT_EQ(regionCount(), 0);
        view->ClearSelection();
    }
}

TEST_F(EditorViewTest, APolygonReachingTheVertexLimitIsCutWithTheMessage)
{
    view->regionEditor().setTool(kToolPolygon);
    // Taps row by row until the limit speaks; the picture holds far more.
    for (int y = 40; y < 460 && warnings.isEmpty(); y += 2)
        for (int x = 40; x < 620 && warnings.isEmpty(); x += 2)
            tap({x, y});
    EXPECT_EQ(warnings.value(0), uiText(35));
    EXPECT_EQ(int(view->regionEditor().polygonPoints().size()), RegionEditor::kMaxPolygonPoints);
    view->SavePolygon();
    ASSERT_EQ(regionCount(), 1);
    EXPECT_EQ(static_cast<RePolygon *>(region(0))->vertexCount(), RegionEditor::kMaxPolygonPoints);
}

TEST_F(EditorViewTest, WhatIsBeingDrawnAndTheSelectionsHandlesArePainted)
{
    const QColor magenta(Qt::magenta);
    auto nearColour = [](const QImage &image, QPoint at, const QColor &colour) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.pixelColor(at + QPoint(dx, dy)) == colour)
                    return true;
        return false;
    };
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QPoint viewPoint;
        QColor colour;
    };
    const Case cases[] = {
        {"rectangle under the finger",
         [this] {
             view->regionEditor().setTool(kToolRectangle);
             press({100, 100});
             moveTo({200, 150});
         },
         QPoint(300, 200), magenta},
        {"polygon so far: its segment",
         [this] {
             view->regionEditor().setTool(kToolPolygon);
             tap({100, 100});
             tap({200, 100});
         },
         QPoint(300, 200), magenta},
        {"polygon so far: its first point ringed",
         [this] {
             view->regionEditor().setTool(kToolPolygon);
             tap({100, 100});
             tap({200, 100});
         },
         QPoint(200, 195), QColor(Qt::cyan)},
        {"selected rectangle: a handle at its top-right corner",
         [this] {
             addRect(QRect(100, 100, 100, 60));
             tap({150, 130});
         },
         QPoint(398 + 2, 200 + 2), QColor(Qt::white)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        const QImage image = view->QWidget::grab().toImage();
        EXPECT_TRUE(nearColour(image, c.viewPoint, c.colour));
        if (held != Qt::NoButton)
            release({200, 150});
        view->ClearSelection();
        edits().clearRegionList(0);
        const QImage cleared = view->QWidget::grab().toImage();
        EXPECT_FALSE(nearColour(cleared, c.viewPoint, c.colour)) << "nothing left after the selection is cleared";
    }
}

TEST_F(EditorViewTest, RecordSourcesPaintThePagesRecordPictureScaledToTheView)
{
    QImage record(64, 48, QImage::Format_RGB32);
    record.fill(Qt::red);
    record.setPixelColor(63, 47, Qt::green);
    struct Case
    {
        int source;
        bool withRecord;
        QColor middle;
        QColor lowerRight;
    };
    const Case cases[] = {
        {kImageSourceOkRecords, true, Qt::red, Qt::green},
        {kImageSourceNgRecords, true, Qt::red, Qt::green},
        {kImageSourceOkRecords, false, Qt::black, Qt::black},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source * 10 + int(c.withRecord));
        gImageSource = c.source;
        view->setRecordImage(c.withRecord ? record : QImage());
        const QImage image = view->QWidget::grab().toImage();
        EXPECT_EQ(image.pixelColor(640, 480), c.middle);
        EXPECT_EQ(image.pixelColor(1275, 955), c.lowerRight) << "the picture fills the view";
    }
}

TEST_F(EditorViewTest, TheEditedPositionFollowsThePageAndAChosenToolSurvivesTheChange)
{
    addRect(QRect(100, 100, 100, 100), 0);
    tap({150, 150});
    ASSERT_EQ(view->selectedRegion, 0);
    view->regionEditor().setTool(kToolRectangle);
    host.position = 1;
    drag({{300, 300}, {400, 380}});
    EXPECT_EQ(regionCount(0), 1);
    ASSERT_EQ(regionCount(1), 1);
    EXPECT_EQ(bounds(0, 1), QRect(QPoint(300, 300), QPoint(400, 380)));
    EXPECT_FALSE(region(0, 0)->isSelected()) << "the other position's selection ends";
    EXPECT_EQ(view->selectedRegion, 0);
    EXPECT_TRUE(region(0, 1)->isSelected());
}

TEST_F(EditorViewTest, ThePanelTakesPressesOnItsControlsOnlyAndLeavesThePictureEditable)
{
    addRect(QRect(100, 100, 100, 100));
    tap({150, 150});
    RegionPanel *panel = view->editPanel();
    ASSERT_TRUE(panel->isVisible());
    const QPoint onSlider = panel->sliderPara2->geometry().center();
    EXPECT_NE(view->childAt(onSlider), nullptr);
    for (QPoint picture : {onView({150, 150}), onView({600, 30}), QPoint(onSlider.x(), onSlider.y() - 40)}) {
        SCOPED_TRACE(QString("%1,%2").arg(picture.x()).arg(picture.y()).toStdString());
        EXPECT_EQ(view->childAt(picture), nullptr);
    }
}

TEST_F(EditorViewTest, AWidgetOpenedOnThePanelLaterTakesItsPressesToo)
{
    addRect(QRect(100, 100, 100, 100));
    tap({150, 150});
    RegionPanel *panel = view->editPanel();
    ASSERT_TRUE(panel->isVisible());
    // As the sliders' number keypad does when its value is tapped.
    auto *keypad = new QWidget(panel);
    keypad->setGeometry(1000, 40, 120, 90);
    EXPECT_EQ(view->childAt(1050, 80), nullptr) << "not shown yet";
    keypad->show();
    EXPECT_EQ(view->childAt(1050, 80), keypad);
    keypad->move(900, 40);
    EXPECT_EQ(view->childAt(950, 80), keypad);
    EXPECT_EQ(view->childAt(1110, 80), nullptr);
    delete keypad;
    EXPECT_EQ(view->childAt(950, 80), nullptr);
}

TEST_F(EditorViewTest, ADrawingRefusedAtTheLimitCanBeStoredOnceARegionIsDeleted)
{
    for (int i = 0; i < kRegionsPerPosition; ++i)
        addRect(QRect(10 + (i % 10) * 60, 10 + (i / 10) * 60, 20, 20));
    view->regionEditor().setTool(kToolRectangle);
    drag({{300, 330}, {400, 400}});
    ASSERT_EQ(warnings, QStringList{uiText(36)});
    ASSERT_NE(view->regionEditor().shapeInProgress(), nullptr) << "the drawing stays on screen";
    ASSERT_TRUE(view->DeleteRegion(0));
    view->SaveNewROI();
    ASSERT_EQ(regionCount(), kRegionsPerPosition);
    EXPECT_EQ(bounds(kRegionsPerPosition - 1), QRect(QPoint(300, 330), QPoint(400, 400)));
    EXPECT_EQ(view->selectedRegion, kRegionsPerPosition - 1);
    EXPECT_EQ(view->regionEditor().shapeInProgress(), nullptr);
    view->SaveNewROI();
    EXPECT_EQ(regionCount(), kRegionsPerPosition) << "nothing more to store";
}
