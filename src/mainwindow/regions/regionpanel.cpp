#include "mainwindow/regions/regionpanel.h"

#include "foundation/texttable.h"
#include "widgets/slider.h"
#include "widgets/textfit.h"
#include "widgets/widgetkit.h"

#include <QChildEvent>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QRegion>
#include <QSignalBlocker>
#include <QStringList>

namespace {

constexpr int kButtonFontPixels = 18;
constexpr int kSmallestFontPixels = 12;
constexpr int kButtonTextMargin = 6;

void placeWidget(QWidget *widget, const PanelPlace &place)
{
    widget->setGeometry(place.geometry);
    widget->setVisible(place.visible);
}

// Longer translations ("param Switch") would be cut at the buttons' fixed
// widths; their font shrinks instead, down to a size still read at arm's length.
void fitButtonText(QPushButton *button)
{
    const int pixels = qMax(kSmallestFontPixels,
                            TextFit::pixelSizeToFit(button->font(), button->text(), button->width() - kButtonTextMargin,
                                                    kButtonFontPixels, kSmallestFontPixels));
    static const QRegularExpression fontSize(QStringLiteral("font-size: *\\d+px"));
    QString sheet = button->styleSheet();
    sheet.replace(fontSize, QStringLiteral("font-size: %1px").arg(pixels));
    if (sheet != button->styleSheet())
        button->setStyleSheet(sheet);
}

} // namespace

RegionPanel::RegionPanel(QWidget *view) : QWidget(view)
{
    setObjectName(QStringLiteral("RegionPanel"));
    sliderPara1 = new Slider(0, 10, 1, 0, this);
    sliderPara2 = new Slider(0, 255, 1, 0, this);
    sliderPara3 = new Slider(0, 1000, 1, 0, this);
    labelFunction = new QLabel(this);
    QFont labelFont(QStringLiteral("SimHei"));
    labelFont.setPixelSize(30);
    labelFunction->setFont(labelFont);
    labelFunction->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0);"));
    buttonFunction = new ColorButton(QString(), this);
    buttonParamPage = new ColorButton(QString(), this);
    comboOutput = new ComboBox(this);
    QFont comboFont(QStringLiteral("SimHei"));
    comboFont.setPixelSize(20);
    applyComboFont(comboOutput, comboFont);
    // The list is narrow; the drop-down arrow would hide "N10".
    comboOutput->setStyleSheet(
        QStringLiteral("QComboBox{background-color:white;border-radius:4px;border:none;padding-left:4px;}"
                       "QComboBox::drop-down{width:0px;border-style:none;}"));
    const QStringList items = RegionPanelRules::outputItems();
    for (int i = 0; i < items.size(); ++i)
        comboOutput->addItem(items[i], i);
    comboOutput->listView()->setMinimumWidth(80);
    buttonObject = new ColorButton(QString(), this);
    for (ColorButton *&step : stepButtons) {
        step = new ColorButton(QString(), this);
        setButtonAutoRepeat(step);
    }
    buttonNextRegion = new ColorButton(QString(), this);
    for (ColorButton *&move : moveButtons)
        move = new ColorButton(QString(), this);
    for (size_t k = 0; k < 4; ++k)
        setButtonAutoRepeat(moveButtons[k]);
    setFixedTexts();
    hideAll(RegionPanelRules::moveModeText(0));
}

// Read again on every fill: the language may have changed in the settings.
void RegionPanel::setFixedTexts()
{
    labelFunction->setText(uiText(2));
    buttonParamPage->setText(uiText(3));
    buttonNextRegion->setText(uiText(4));
    static constexpr int kMoveEntries[] = {5, 6, 7, 8};
    for (size_t k = 0; k < 4; ++k)
        moveButtons[k]->setText(uiText(kMoveEntries[k]));
}

void RegionPanel::fillSliders(const RegionPanelPlan &plan)
{
    const auto all = sliders();
    for (size_t s = 0; s < all.size(); ++s) {
        const RegionParamRules::SliderSetup &setup = plan.sliderSetups[s];
        if (!setup.used)
            continue;
        const QSignalBlocker block(all[s]);
        all[s]->setup(setup.minimum, setup.maximum, 1, setup.value, plan.sliderCaptions[s]);
    }
}

void RegionPanel::apply(const RegionPanelPlan &plan)
{
    placing = true;
    if (QWidget *view = parentWidget())
        setGeometry(view->rect());
    setFixedTexts();
    fillSliders(plan);
    const auto all = sliders();
    for (size_t s = 0; s < all.size(); ++s)
        placeWidget(all[s], plan.sliders[s]);
    placeWidget(labelFunction, plan.label);
    placeWidget(buttonFunction, plan.function);
    buttonFunction->setText(plan.functionText);
    placeWidget(buttonParamPage, plan.paramPage);
    {
        const QSignalBlocker block(comboOutput);
        comboOutput->setCurrentIndex(plan.outputIndex);
    }
    placeWidget(comboOutput, plan.output);
    placeWidget(buttonObject, plan.object);
    buttonObject->setText(plan.objectText);
    for (size_t k = 0; k < stepButtons.size(); ++k) {
        placeWidget(stepButtons[k], plan.steps[k]);
        stepButtons[k]->setText(plan.stepTexts[k]);
    }
    placeWidget(buttonNextRegion, plan.next);
    for (size_t k = 0; k < moveButtons.size(); ++k)
        placeWidget(moveButtons[k], plan.moves[k]);
    moveButtons[4]->setText(plan.moveModeText);
    for (QPushButton *button : findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        fitButtonText(button);
    placing = false;
    updateMask();
    show();
    raise();
}

void RegionPanel::hideAll(const QString &moveModeText)
{
    placing = true;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->hide();
    moveButtons[4]->setText(moveModeText);
    placing = false;
    updateMask();
    hide();
}

bool RegionPanel::event(QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::ChildRemoved) {
        updateMask();
    }
    return QWidget::event(event);
}

bool RegionPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            updateMask();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RegionPanel::updateMask()
{
    if (placing)
        return;
    QRegion shown;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            shown += child->geometry();
    setMask(shown.isEmpty() ? QRegion(0, 0, 1, 1) : shown);
}
