// The editing panel of a camera view: filled on selection without touching
// the region, sliders packing into para1..para3, the function button, the
// output combo, steps, moves and the move modes, and where the panel sits.
#include "editorviewfixture.h"

#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/regions/regionpanel.h"
#include "mainwindow/regions/regionparams.h"
#include "widgets/edit.h"
#include "widgets/keyboards.h"
#include "widgets/slider.h"
#include "widgets/widgetkit.h"

#include <QDir>
#include <QFocusEvent>
#include <QLabel>

namespace {

using RegionParamRules::withHighHalf;
using RegionParamRules::withLowHalf;

constexpr int kDefect = int(RegionFunction::Defect);
constexpr int kSpot = int(RegionFunction::Spot);
constexpr int kWhiteCount = int(RegionFunction::WhiteCount);
constexpr int kTemperature = int(RegionFunction::Temperature);
constexpr int kSimilarity = int(RegionFunction::Similarity);

class EditorPanelTest : public EditorViewTest
{
protected:
    RegionPanel &panel() { return *view->editPanel(); }
    Slider *slider(int index)
    {
        return index == 0 ? panel().sliderPara1 : (index == 1 ? panel().sliderPara2 : panel().sliderPara3);
    }
    RegionParams params(int index = 0, int position = 0)
    {
        return {edits().para1[position][index], edits().para2[position][index], edits().para3[position][index],
                edits().func[position][index]};
    }
    // One region at (100, 100) 120 x 80 with these parameters, selected by a tap.
    void selectRegion(int function, int p1, int p2, int p3)
    {
        addRect(QRect(100, 100, 120, 80), host.position);
        setParams(regionCount(host.position) - 1, function, p1, p2, p3, host.position);
        tap({160, 140});
        ASSERT_EQ(view->selectedRegion, regionCount(host.position) - 1);
    }
};

} // namespace

TEST_F(EditorPanelTest, SelectingARegionFillsThePanelAndChangesNoParameter)
{
    settings.showAllParams = 1;
    struct Case
    {
        const char *name;
        RegionParams stored;
        std::array<int, 3> shown;
        std::array<int, 3> maximum;
        std::array<int, 3> captions;
    };
    const int32_t temperatureLow = withHighHalf(withLowHalf(0, -20), 2);
    const Case cases[] = {
        {"Defect beyond every range", {50, 300, 5000, kDefect}, {10, 255, 1000}, {10, 255, 1000}, {22, 23, 24}},
        {"Defect inside", {3, 25, 40, kDefect}, {3, 25, 40}, {10, 255, 1000}, {22, 23, 24}},
        {"Spot", {0x3214, 80, 500, kSpot}, {0x14, 80, 500}, {255, 99999, 99999}, {10, 13, 14}},
        {"Temperature low alarm -20", {90, temperatureLow, 1310840, kTemperature}, {90, -20, 120}, {100, 600, 600},
         {571, 569, 568}},
        {"WhiteCount", {500, 128, 1, kWhiteCount}, {100, 128, 1}, {100, 255, 100}, {22, 10, 522}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        selectRegion(c.stored.function, c.stored.para1, c.stored.para2, c.stored.para3);
        EXPECT_EQ(params(), c.stored) << "selecting never writes the clamped slider values back";
        EXPECT_EQ(host.drawHints, 0);
        ASSERT_TRUE(panel().isVisible());
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(slider(s)->value(), c.shown[size_t(s)]);
            EXPECT_EQ(slider(s)->maximum(), c.maximum[size_t(s)]);
            EXPECT_EQ(slider(s)->objectName(), uiText(c.captions[size_t(s)]));
        }
        EXPECT_EQ(panel().buttonFunction->text(), RegionParamRules::functionButtonText(c.stored.function));
    }
}

TEST_F(EditorPanelTest, SliderMovesPackIntoTheParameters)
{
    settings.showAllParams = 1;
    struct Case
    {
        const char *name;
        RegionParams start;
        bool secondPage;
        int slider;
        int value;
        RegionParams expected;
        int drawHints;
    };
    const int32_t temperature2 = 65616; // low alarm 80, type 1
    const Case cases[] = {
        {"Spot minimum grey", {0x3200, 80, 500, kSpot}, false, 0, 30, {0x321E, 80, 500, kSpot}, 0},
        {"Spot maximum grey", {0x3200, 80, 500, kSpot}, true, 0, 200, {0xC800, 80, 500, kSpot}, 0},
        {"Spot minimum area", {0x3200, 80, 500, kSpot}, false, 1, 90, {0x3200, 90, 500, kSpot}, 1},
        {"Temperature low alarm -20 keeps the type",
         {90, temperature2, 1310840, kTemperature},
         false,
         1,
         -20,
         {90, withLowHalf(temperature2, -20), 1310840, kTemperature},
         0},
        {"Temperature type 3 keeps the low alarm",
         {90, temperature2, 1310840, kTemperature},
         true,
         1,
         3,
         {90, withHighHalf(temperature2, 3), 1310840, kTemperature},
         0},
        {"Temperature compensation -50 keeps the emissivity",
         {90, temperature2, 1310840, kTemperature},
         true,
         0,
         -50,
         {withHighHalf(90, -50), temperature2, 1310840, kTemperature},
         0},
        {"Defect alarm area", {3, 25, 40, kDefect}, false, 2, 700, {3, 25, 700, kDefect}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        host.drawHints = 0;
        selectRegion(c.start.function, c.start.para1, c.start.para2, c.start.para3);
        if (c.secondPage) {
            panel().buttonParamPage->click();
            EXPECT_EQ(params(), c.start) << "turning the page writes nothing";
        }
        slider(c.slider)->setValue(c.value);
        EXPECT_EQ(params(), c.expected);
        EXPECT_EQ(host.drawHints, c.drawHints);
    }
}

TEST_F(EditorPanelTest, TheFunctionButtonCyclesToTheNextSelectableFunction)
{
    struct Case
    {
        const char *name;
        std::vector<int32_t SysParam::*> enabled;
        RegionParams start;
        RegionParams expected;
    };
    const Case cases[] = {
        {"Defect to Spot", {&SysParam::enableDefect, &SysParam::enableSpot}, {3, 25, 40, kDefect},
         {12800, 80, 500, kSpot}},
        {"Spot back to Defect", {&SysParam::enableDefect, &SysParam::enableSpot}, {12800, 80, 500, kSpot},
         {3, 25, 40, kDefect}},
        {"Defect to WhiteCount", {&SysParam::enableDefect, &SysParam::enableWhiteCount}, {3, 25, 40, kDefect},
         {1, 128, 100, kWhiteCount}},
        {"Similarity keeps para1 and para3", {&SysParam::enableSimilarity, &SysParam::enableWhiteCount},
         {7, 25, 40, kWhiteCount}, {7, 80, 40, kSimilarity}},
        {"only a temperature alarm on a visible camera: nothing to choose", {&SysParam::temperatureAlarm},
         {3, 25, 40, kDefect}, {3, 25, 40, kDefect}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t SysParam::*flag : {&SysParam::enableDefect, &SysParam::enableSpot, &SysParam::enableWhiteCount,
                                        &SysParam::enableSimilarity, &SysParam::temperatureAlarm})
            settings.*flag = 0;
        for (int32_t SysParam::*flag : c.enabled)
            settings.*flag = 1;
        view->ClearSelection();
        edits().clearRegionList(0);
        selectRegion(c.start.function, c.start.para1, c.start.para2, c.start.para3);
        const bool choosable = c.expected.function != c.start.function;
        EXPECT_EQ(panel().buttonFunction->isVisible(), choosable);
        view->SlotChangeFunc();
        EXPECT_EQ(params(), c.expected);
        EXPECT_EQ(view->paramPage, 0);
        EXPECT_EQ(panel().buttonFunction->text(), RegionParamRules::functionButtonText(c.expected.function));
    }
}

TEST_F(EditorPanelTest, TheOutputComboShowsOnPositionZeroOnlyAndStoresTheSlot)
{
    ASSERT_EQ(panel().comboOutput->count(), 9);
    EXPECT_EQ(panel().comboOutput->itemText(3), "N5");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(panel().comboOutput->itemData(i).toInt(), i);
    struct Case
    {
        const char *name;
        int position;
        int ejectorPulse;
        bool shown;
        int stored;
    };
    const Case cases[] = {
        {"position 0 with the product NG pulse", 0, 1, true, 3},
        {"position 0 without it", 0, 0, false, 3},
        {"position 1", 1, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        settings.productNgEjectorPulse = c.ejectorPulse;
        host.position = c.position;
        view->ClearSelection();
        edits().clearRegionList(c.position);
        std::fill(std::begin(edits().output), std::end(edits().output), 0);
        selectRegion(kDefect, 3, 25, 40);
        EXPECT_EQ(panel().comboOutput->isVisible(), c.shown);
        EXPECT_EQ(panel().comboOutput->currentIndex(), 0);
        panel().comboOutput->setCurrentIndex(3);
        EXPECT_EQ(edits().output[0], c.stored);
    }
}

TEST_F(EditorPanelTest, MoveModesMoveTheSelectionOrEveryRegionEachKeptInside)
{
    addRect(QRect(400, 200, 60, 40));
    addRect(QRect(578, 300, 60, 40)); // right edge at 637, 3 px inside
    selectRegion(kDefect, 3, 25, 40); // region 2 at (100, 100)
    ColorButton *modeButton = panel().moveButtons[4];
    ColorButton *right = panel().moveButtons[3];
    EXPECT_EQ(modeButton->text(), uiText(12));
    struct Step
    {
        const char *name;
        int clicksOnMode;
        int mode;
        int modeText;
        bool slidersShown;
        std::array<int, 3> leftAfterMoveRight;
    };
    const Step steps[] = {
        {"mode 0: the selection", 0, 0, 12, true, {400, 578, 101}},
        {"mode 1: panel hidden, the selection", 1, 1, 32, false, {400, 578, 102}},
        {"mode 2: every region", 1, 2, 34, false, {401, 578, 103}},
        {"back to 0", 1, 0, 12, true, {401, 578, 104}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        for (int i = 0; i < s.clicksOnMode; ++i)
            modeButton->click();
        EXPECT_EQ(view->moveMode, s.mode);
        EXPECT_EQ(modeButton->text(), uiText(s.modeText));
        EXPECT_EQ(panel().sliderPara2->isVisible(), s.slidersShown);
        EXPECT_EQ(panel().buttonObject->isVisible(), s.slidersShown);
        EXPECT_TRUE(right->isVisible());
        right->click();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bounds(i).left(), s.leftAfterMoveRight[size_t(i)]) << i;
        EXPECT_EQ(view->editRegionMasks[2].cols, 120);
    }
    panel().moveButtons[4]->click();
    ASSERT_EQ(view->moveMode, 1);
    tap({300, 420}); // nothing there: deselects
    EXPECT_EQ(view->moveMode, 0);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(EditorPanelTest, StepsChangeTheChosenPointOfEachShape)
{
    struct Case
    {
        const char *name;
        int shapeType;
        int objectClicks;
        int objectEntry;
        QString objectText; // when objectEntry is 0
        QString stepText;   // of the first step button
        int step;           // 0..3
        QRect before;
        QRect after;
    };
    const Case cases[] = {
        {"rectangle top-left, Y -1", kShapeRectangle, 0, 30, {}, "Y -1", 0, QRect(100, 100, 120, 80),
         QRect(QPoint(100, 99), QPoint(219, 179))},
        {"rectangle bottom-right, X +1", kShapeRectangle, 1, 29, {}, "Y -1", 3, QRect(100, 100, 120, 80),
         QRect(QPoint(100, 100), QPoint(220, 179))},
        {"back to top-left after two", kShapeRectangle, 2, 30, {}, "Y -1", 1, QRect(100, 100, 120, 80),
         QRect(QPoint(99, 100), QPoint(219, 179))},
        {"polygon first vertex", kShapePolygon, 0, 0, uiText(31).arg(1), "Y -1", 2, QRect(), QRect()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->ClearSelection();
        edits().clearRegionList(0);
        if (c.shapeType == kShapePolygon) {
            const QPoint points[] = {{100, 100}, {220, 100}, {160, 180}};
            auto polygon = std::make_unique<RePolygon>(3, points);
            polygon->normalise();
            edits().addRegion(0, std::move(polygon));
            tap({160, 120});
        } else {
            addRect(c.before);
            tap({c.before.left(), c.before.center().y()});
        }
        ASSERT_EQ(view->selectedRegion, 0);
        for (int i = 0; i < c.objectClicks; ++i)
            panel().buttonObject->click();
        EXPECT_EQ(panel().buttonObject->text(), c.objectEntry ? uiText(c.objectEntry) : c.objectText);
        EXPECT_EQ(panel().stepButtons[0]->text(), c.stepText);
        panel().stepButtons[size_t(c.step)]->click();
        if (c.shapeType == kShapePolygon) {
            EXPECT_EQ(static_cast<RePolygon *>(region(0))->vertices[0], QPoint(100, 101));
        } else {
            EXPECT_EQ(bounds(0), c.after);
        }
    }
}

TEST_F(EditorPanelTest, CircleStepsNameRadiiAndCentre)
{
    view->regionEditor().setTool(kToolCircle);
    drag({{200, 150}, {300, 250}});
    ASSERT_EQ(view->selectedRegion, 0);
    auto *circle = static_cast<Circle *>(region(0));
    const int radius = circle->radius;
    struct Case
    {
        int objectEntry;
        QString firstStep;
    };
    const Case cases[] = {{28, "+10"}, {26, "+10"}, {27, "Y -1"}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(panel().buttonObject->text(), uiText(cases[k].objectEntry));
        EXPECT_EQ(panel().stepButtons[0]->text(), cases[k].firstStep);
        if (k == 1) {
            panel().stepButtons[2]->click(); // outer radius -1
            EXPECT_EQ(circle->radius, radius - 1);
        }
        panel().buttonObject->click();
    }
}

TEST(RegionPanelPlacement, RowsGoBelowTheRegionOrAboveWhenTheyDoNotFit)
{
    struct Case
    {
        const char *name;
        QRect region; // image pixels, scale 1
        bool showAll;
        int y0;
    };
    // View 1920 x 1080: yMax = 910; rows 102 or 204.
    const Case cases[] = {
        {"below", QRect(100, 100, 200, 100), false, 205},
        {"below with all sliders", QRect(100, 100, 200, 100), true, 205},
        {"above: does not fit below", QRect(100, 700, 200, 150), false, 598},
        {"above with all sliders", QRect(100, 700, 200, 150), true, 496},
        {"tall region: at the bottom reserve", QRect(100, 50, 200, 900), false, 808},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionPanelInputs in;
        in.hasSelection = true;
        in.regionBounds = c.region;
        in.shapeType = kShapeRectangle;
        in.params = {3, 25, 40, kDefect};
        in.showAllParams = c.showAll;
        in.anyFunction = true;
        in.screen = QSize(1920, 1080);
        in.view = QSize(1920, 1080);
        const RegionPanelPlan plan = RegionPanelRules::plan(in);
        EXPECT_EQ(plan.sliders[1].geometry, QRect(400, c.y0, 985, 45));
        EXPECT_EQ(plan.label.geometry.top(), c.y0 + (c.showAll ? 150 : 50));
        EXPECT_EQ(plan.sliders[0].visible, c.showAll);
        EXPECT_EQ(plan.moves[4].geometry, QRect(1140, 935, 220, 75));
    }
}

TEST(RegionPanelPlacement, JapaneseWidensTwoButtonsAndANarrowerViewScalesAcross)
{
    struct Case
    {
        const char *name;
        bool japanese;
        QSize view;
        QRect page;
        QRect next;
        QRect lastStep;
        QRect moveMode;
    };
    const Case cases[] = {
        {"full screen", false, {1920, 1080}, {606, 648, 120, 45}, {787, 648, 120, 45}, {1294, 648, 93, 45},
         {1140, 935, 220, 75}},
        {"Japanese", true, {1920, 1080}, {606, 648, 180, 45}, {847, 648, 180, 45}, {1414, 648, 93, 45},
         {1140, 935, 220, 75}},
        {"view of half the screen's width", false, {960, 900}, {303, 648, 60, 45}, {394, 648, 60, 45},
         {647, 648, 47, 45}, {570, 755, 110, 75}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RegionPanelInputs in;
        in.hasSelection = true;
        in.regionBounds = QRect(100, 700, 200, 150);
        in.params = {3, 25, 40, kSpot};
        in.japanese = c.japanese;
        in.anyFunction = true;
        in.screen = QSize(1920, 1080);
        in.view = c.view;
        in.scaleY = 1.0f;
        const RegionPanelPlan plan = RegionPanelRules::plan(in);
        EXPECT_EQ(plan.paramPage.geometry, c.page);
        EXPECT_TRUE(plan.paramPage.visible);
        EXPECT_EQ(plan.next.geometry, c.next);
        EXPECT_EQ(plan.steps[3].geometry, c.lastStep);
        EXPECT_EQ(plan.moves[4].geometry, c.moveMode);
    }
}

TEST_F(EditorPanelTest, AtFullScreenNoControlOverlapsAnotherOrLeavesTheView)
{
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    view->resize(1920, 1080);
    QApplication::processEvents();
    settings.showAllParams = 1;
    settings.productNgEjectorPulse = 1;
    settings.enableSpot = 1;
    const QByteArray grabDir = qgetenv("MM_PANEL_GRAB_DIR");
    for (int language : {0, 1, 2, 3}) {
        SCOPED_TRACE(language);
        CurrentLanguage = language;
        view.reset();
        view = std::make_unique<CammerWidget>(nullptr, 0, std::make_unique<RecordingCamera>(640, 480, false), &host);
        view->resize(1920, 1080);
        QApplication::processEvents();
        edits().clearRegionList(0);
        addRect(QRect(100, 100, 120, 80));
        setParams(0, kSpot, 12800, 80, 500);
        QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(480, 315));
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(480, 315));
        ASSERT_EQ(view->selectedRegion, 0);
        QList<QWidget *> shown;
        for (QWidget *w : panel().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                shown << w;
        EXPECT_EQ(shown.size(), 3 + 1 + 1 + 1 + 1 + 1 + 4 + 1 + 5);
        for (int i = 0; i < shown.size(); ++i) {
            EXPECT_TRUE(view->rect().contains(shown[i]->geometry())) << shown[i]->metaObject()->className();
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                    << shown[i]->metaObject()->className() << " / " << shown[j]->metaObject()->className();
        }
        for (QWidget *w : shown) {
            auto *button = qobject_cast<QPushButton *>(w);
            if (button) {
                EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width())
                    << button->text().toStdString();
            }
        }
        if (!grabDir.isEmpty())
            view->QWidget::grab().save(QString::fromUtf8(grabDir) + QString("/panel-%1.png").arg(language));
    }
}

TEST_F(EditorPanelTest, ChoosingAnotherRegionStartsTheStepsAtItsFirstPoint)
{
    addRect(QRect(400, 300, 100, 80));
    selectRegion(kDefect, 3, 25, 40); // region 1 at (100, 100)
    panel().buttonObject->click();
    ASSERT_EQ(view->objectIndex, 1);
    tap({160, 140}); // the same region again: the choice stays
    EXPECT_EQ(view->objectIndex, 1);
    tap({300, 250}); // nothing: deselects
    tap({450, 340});
    ASSERT_EQ(view->selectedRegion, 0);
    EXPECT_EQ(view->objectIndex, 0);
    EXPECT_EQ(panel().buttonObject->text(), uiText(30));
}

TEST_F(EditorPanelTest, TextsFollowALanguageChangedAfterTheViewWasBuilt)
{
    CurrentLanguage = 1;
    selectRegion(kSpot, 12800, 80, 500);
    EXPECT_EQ(panel().labelFunction->text(), uiText(2, 1));
    EXPECT_EQ(panel().buttonParamPage->text(), uiText(3, 1));
    EXPECT_EQ(panel().buttonNextRegion->text(), uiText(4, 1));
    EXPECT_EQ(panel().moveButtons[0]->text(), uiText(5, 1));
    EXPECT_EQ(panel().moveButtons[4]->text(), uiText(12, 1));
    EXPECT_EQ(panel().buttonFunction->text(), uiText(15, 1));
}

TEST_F(EditorPanelTest, TheNumberKeypadOfASliderOpensOnThePanelAndTakesPresses)
{
    selectRegion(kDefect, 3, 25, 40);
    Edit *value = panel().sliderPara2->valueEdit();
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(value, &focus);
    QTest::mouseRelease(value, Qt::LeftButton);
    ASSERT_NE(gpNumKeyPad, nullptr);
    QWidget *keypad = gpNumKeyPad;
    EXPECT_EQ(keypad->parentWidget(), &panel());
    ASSERT_TRUE(keypad->isVisible());
    QWidget *hit = view->childAt(keypad->geometry().center());
    EXPECT_TRUE(hit == keypad || keypad->isAncestorOf(hit));
    QFocusEvent blur(QEvent::FocusOut);
    QApplication::sendEvent(value, &blur);
}

TEST_F(EditorPanelTest, ASliderChangePreviewsTheRegionOnTheTemplateInCyan)
{
    // Template 0 of position 0: light, with a dark 20 x 20 spot at (150, 150).
    std::vector<uint8_t> picture(size_t(kImageWidth) * kImageHeight, 200);
    for (int y = 150; y < 170; ++y)
        for (int x = 150; x < 170; ++x)
            picture[size_t(y) * kImageWidth + size_t(x)] = 10;
    QDir().mkpath(TemplateStore::folderPath(0, 0));
    ASSERT_TRUE(TemplateStore::writeTemplateFile(TemplateStore::templatePath(0, 0, 0), picture.data(), kImageWidth,
                                                 kImageHeight, false));
    view = std::make_unique<CammerWidget>(nullptr, 0, std::make_unique<RecordingCamera>(kImageWidth, kImageHeight,
                                                                                       false), &host);
    view->resize(kImageWidth * kViewScale, kImageHeight * kViewScale);
    QApplication::processEvents();

    selectRegion(kSpot, 50 << 8, 80, 5000); // grey window 0..50
    EXPECT_FALSE(view->previewActive);
    const QPoint spot = onView({160, 160});
    EXPECT_NE(view->QWidget::grab().toImage().pixelColor(spot), QColor(Qt::cyan));

    panel().sliderPara2->setValue(10);
    EXPECT_TRUE(view->previewActive);
    EXPECT_GT(view->regionValue[0], 300) << "the area of the 20 x 20 spot";
    EXPECT_EQ(view->QWidget::grab().toImage().pixelColor(spot), QColor(Qt::cyan));

    view->ClearSelection();
    EXPECT_FALSE(view->previewActive);
    EXPECT_NE(view->QWidget::grab().toImage().pixelColor(spot), QColor(Qt::cyan));
}
