#pragma once
// What the region editing panel shows for the selected region, without a
// widget: where each control sits in the view, which are visible, the
// sliders' ranges and captions, and the button texts. The panel widget only
// applies a plan.
//
// The measures are those of a full-screen view. A view narrower than the
// screen gets every x position and width scaled by view width / screen
// width; heights keep their pixels and the rows near the bottom are measured
// from the view's bottom edge, so nothing falls outside a shorter view.
#include "mainwindow/regions/regionparams.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <array>

struct RegionPanelInputs
{
    bool hasSelection = false;
    // The selected region in image pixels, its shape type and defining points.
    QRect regionBounds;
    int shapeType = 0;
    int definingPoints = 0;
    RegionParams params;
    int output = 0;
    int position = 0;
    int objectIndex = 0;
    int moveMode = 0;
    bool secondPage = false;
    bool showAllParams = false;
    bool productNgEjectorPulse = false;
    bool anyFunction = false;
    bool japanese = false;
    // View height / image height.
    float scaleY = 1.0f;
    QSize screen;
    QSize view;
};

struct PanelPlace
{
    bool visible = false;
    QRect geometry;
};

struct RegionPanelPlan
{
    static constexpr int kSteps = 4;
    static constexpr int kMoves = 5;

    std::array<PanelPlace, 3> sliders;
    std::array<RegionParamRules::SliderSetup, 3> sliderSetups;
    std::array<QString, 3> sliderCaptions;
    PanelPlace label;
    PanelPlace function;
    PanelPlace paramPage;
    PanelPlace output;
    PanelPlace object;
    std::array<PanelPlace, kSteps> steps;
    PanelPlace next;
    std::array<PanelPlace, kMoves> moves;

    QString functionText;
    QString objectText;
    std::array<QString, kSteps> stepTexts;
    QString moveModeText;
    int outputIndex = 0;
};

namespace RegionPanelRules {

constexpr int kOutputItems = 9;

RegionPanelPlan plan(const RegionPanelInputs &in);
// The text of the move-mode button in a mode: what the next press does.
QString moveModeText(int moveMode);
// The four step buttons of the object being changed.
std::array<QString, 4> stepTexts(int shapeType, int objectIndex);
QString objectText(int shapeType, int objectIndex);
// The output combo's item texts: the output lines counted from 1, alarm line 3 left out.
QStringList outputItems();

} // namespace RegionPanelRules
