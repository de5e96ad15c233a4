#include "mainwindow/regions/regionpanelplan.h"

#include "detect/roi.h"
#include "foundation/texttable.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kRowX = 400;
constexpr int kSliderHeight = 45;
constexpr int kRowStep = 50;
constexpr int kRowsCompact = 102;
constexpr int kRowsAll = 204;
constexpr int kBottomReserve = 170;
constexpr int kMoveRowFromBottom = 145;
constexpr int kMoveHeight = 75;
constexpr int kJapaneseExtra = 60;
constexpr int kBlackArea = 4;
constexpr int kWhiteArea = 5;
constexpr int kSimilarity = 6;
constexpr int kSpot = 1;
constexpr int kTemperature = 9;

} // namespace

namespace RegionPanelRules {

QString moveModeText(int moveMode)
{
    switch (moveMode) {
    case 1: return uiText(32);
    case 2: return uiText(34);
    default: return uiText(12);
    }
}

std::array<QString, 4> stepTexts(int shapeType, int objectIndex)
{
    if (shapeType == kShapeCircle && (objectIndex == 0 || objectIndex == 1))
        return {QStringLiteral("+10"), QStringLiteral("+1"), QStringLiteral("-1"), QStringLiteral("-10")};
    return {QStringLiteral("Y -1"), QStringLiteral("X -1"), QStringLiteral("Y +1"), QStringLiteral("X +1")};
}

QString objectText(int shapeType, int objectIndex)
{
    if (shapeType == kShapePolygon)
        return uiText(31).arg(objectIndex + 1);
    if (shapeType == kShapeCircle) {
        static constexpr int kEntries[] = {28, 26, 27};
        return uiText(kEntries[std::clamp(objectIndex, 0, 2)]);
    }
    return uiText(objectIndex == 1 ? 29 : 30);
}

QStringList outputItems()
{
    // Item k is output slot k; the cycle drives line gRoiOutputMap[k], named from 1.
    return {QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N4"),
            QStringLiteral("N5"), QStringLiteral("N6"), QStringLiteral("N7"),
            QStringLiteral("N8"), QStringLiteral("N9"), QStringLiteral("N10")};
}

RegionPanelPlan plan(const RegionPanelInputs &in)
{
    RegionPanelPlan p;
    p.moveModeText = moveModeText(in.moveMode);
    if (!in.hasSelection)
        return p;

    const int screenWidth = in.screen.width() > 0 ? in.screen.width() : in.view.width();
    const float sx = screenWidth > 0 ? float(in.view.width()) / float(screenWidth) : 1.0f;
    auto hx = [sx](int x) { return int(std::lround(float(x) * sx)); };
    auto place = [&](int x, int y, int w, int h) {
        PanelPlace pl;
        pl.geometry = QRect(hx(x), y, std::max(hx(x + w) - hx(x), 1), h);
        return pl;
    };

    // Rows below the region when they fit above the reserve at the bottom,
    // else above it.
    const int rows = in.showAllParams ? kRowsAll : kRowsCompact;
    const int yMax = in.view.height() - kBottomReserve;
    const int regionTop = int(float(in.regionBounds.top()) * in.scaleY);
    const int yLow = int(float(in.regionBounds.top() + in.regionBounds.height()) * in.scaleY);
    int y0;
    if (yLow + rows < yMax)
        y0 = yLow + 5;
    else if (regionTop > rows)
        y0 = regionTop - rows;
    else
        y0 = yMax - rows;

    const int rowWidth = screenWidth / 2 + 25;
    p.sliders[1] = place(kRowX, y0, rowWidth, kSliderHeight);
    int buttonY = y0 + kRowStep;
    if (in.showAllParams) {
        p.sliders[2] = place(kRowX, y0 + kRowStep, rowWidth, kSliderHeight);
        p.sliders[0] = place(kRowX, y0 + 2 * kRowStep, rowWidth, kSliderHeight);
        buttonY += 2 * kRowStep;
    } else {
        p.sliders[2] = place(kRowX, y0, rowWidth, kSliderHeight);
        p.sliders[0] = place(kRowX, y0, rowWidth, kSliderHeight);
    }

    const int wide = in.japanese ? 180 : 120;
    const int afterPage = in.japanese ? kJapaneseExtra : 0;
    const int afterNext = in.japanese ? 2 * kJapaneseExtra : 0;
    p.label = place(400, buttonY, 80, kSliderHeight);
    p.function = place(483, buttonY, 120, kSliderHeight);
    p.paramPage = place(606, buttonY, wide, kSliderHeight);
    p.output = place(729 + afterPage, buttonY, 55, kSliderHeight);
    p.next = place(787 + afterPage, buttonY, wide, kSliderHeight);
    p.object = place(910 + afterNext, buttonY, 93, kSliderHeight);
    for (int k = 0; k < RegionPanelPlan::kSteps; ++k)
        p.steps[size_t(k)] = place(910 + afterNext + 96 * (k + 1), buttonY, 93, kSliderHeight);

    const int moveY = in.view.height() - kMoveRowFromBottom;
    static constexpr int kMoveX[] = {300, 510, 720, 930, 1140};
    for (int k = 0; k < RegionPanelPlan::kMoves; ++k) {
        p.moves[size_t(k)] = place(kMoveX[k], moveY, k == 4 ? 220 : 200, kMoveHeight);
        p.moves[size_t(k)].visible = true;
    }

    const int f = in.params.function;
    for (int s = 0; s < 3; ++s) {
        p.sliderSetups[size_t(s)] =
            RegionParamRules::sliderSetup(in.params, RegionParamRules::Slider(s), in.secondPage);
        if (p.sliderSetups[size_t(s)].textEntry >= 0)
            p.sliderCaptions[size_t(s)] = uiText(p.sliderSetups[size_t(s)].textEntry);
    }
    p.functionText = RegionParamRules::functionButtonText(f);
    p.objectText = objectText(in.shapeType, in.objectIndex);
    p.stepTexts = stepTexts(in.shapeType, in.objectIndex);
    p.outputIndex = std::clamp(in.output, 0, kOutputItems - 1);

    if (in.moveMode != 0)
        return p;
    p.sliders[1].visible = true;
    if (in.showAllParams) {
        p.sliders[0].visible = f != kBlackArea && f != kWhiteArea && f != kSimilarity;
        p.sliders[2].visible = f != kSimilarity;
    }
    p.label.visible = in.anyFunction;
    p.function.visible = in.anyFunction;
    p.paramPage.visible = f == kSpot || f == kTemperature;
    p.output.visible = in.position == 0 && in.productNgEjectorPulse;
    p.object.visible = true;
    for (PanelPlace &step : p.steps)
        step.visible = true;
    p.next.visible = true;
    return p;
}

} // namespace RegionPanelRules
