#pragma once
// The editing panel of a camera view: the three parameter sliders, the
// function, parameter-page, output, object, step and next-region controls
// next to the selected region, and the five move buttons at the bottom. It
// shows a RegionPanelPlan and nothing else; the view connects the controls
// to its slots. The panel covers the view but takes only the presses that
// land on a shown child (its mask), so the picture stays editable; a child
// added later (the sliders' number keypad opens here) joins the mask when
// it shows.
#include "mainwindow/regions/regionpanelplan.h"

#include <QWidget>
#include <array>

class ColorButton;
class ComboBox;
class QLabel;
class Slider;

class RegionPanel : public QWidget
{
    Q_OBJECT
public:
    explicit RegionPanel(QWidget *view);

    // Places, fills and shows the controls of the plan. No control emits a
    // signal meanwhile: filling the panel never changes a region.
    void apply(const RegionPanelPlan &plan);
    // Only the sliders' ranges, values and captions (the parameter page changed).
    void fillSliders(const RegionPanelPlan &plan);
    // Nothing selected: every control hidden.
    void hideAll(const QString &moveModeText);

    Slider *sliderPara1 = nullptr;
    Slider *sliderPara2 = nullptr;
    Slider *sliderPara3 = nullptr;
    QLabel *labelFunction = nullptr;
    ColorButton *buttonFunction = nullptr;
    ColorButton *buttonParamPage = nullptr;
    ComboBox *comboOutput = nullptr;
    ColorButton *buttonObject = nullptr;
    std::array<ColorButton *, RegionPanelPlan::kSteps> stepButtons{};
    ColorButton *buttonNextRegion = nullptr;
    // Up, down, left, right, move mode.
    std::array<ColorButton *, RegionPanelPlan::kMoves> moveButtons{};

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setFixedTexts();
    std::array<Slider *, 3> sliders() const { return {sliderPara1, sliderPara2, sliderPara3}; }
    void updateMask();
    // Set while apply() or hideAll() changes the controls: one mask at the end.
    bool placing = false;
};
