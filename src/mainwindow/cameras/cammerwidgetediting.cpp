// Region editing on the camera view: the mouse gestures fed to the region
// editor, the copy operations of saving, and the editing panel's actions.
#include "mainwindow/cameras/cammerwidget.h"

#include "detect/detectalgorithm.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/regions/regioncopies.h"
#include "mainwindow/regions/regionpanel.h"
#include "widgets/slider.h"
#include "widgets/widgetkit.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>

namespace {
constexpr int kPolygonLimitEntry = 35;
constexpr int kRegionLimitEntry = 36;
constexpr int kCopyQuestionEntry = 38;
constexpr int kDrawingHintEntry = 37;
constexpr int kLanguageJapanese = 3;
} // namespace

RegionEditor &CammerWidget::regionEditor()
{
    if (!editor)
        editor = std::make_unique<RegionEditor>(static_cast<CameraViewState &>(*this), *pEditParam);
    // The page may change the edited position at any time; a tool chosen
    // for the new position survives the change, a drawing in progress not.
    const int position = host ? host->editedPosition() : 0;
    if (position != editor->position()) {
        const int tool = editor->tool();
        editor->setPosition(position);
        editor->setTool(tool);
        selectedRegion = editor->selectedRegion();
    }
    return *editor;
}

void CammerWidget::endGestureForDialog()
{
    // The selection stays as it is: the dialog may be about it.
    if (editor)
        editor->endGesture();
}

void CammerWidget::replaceEditCopy()
{
    if (!pEditParam || !pDetectParam)
        return;
    pEditParam->assign(*pDetectParam);
    CopyMasksToEditor();
    if (editor)
        editor->editSetReplaced();
    selectedRegion = editor ? editor->selectedRegion() : -1;
}

void CammerWidget::syncEditor()
{
    RegionEditor &e = regionEditor();
    if (gSysParam)
        e.setChoice(FunctionChoice::fromSettings(*gSysParam, isThermal || isSimulated));
    selectedRegion = e.selectedRegion();
}

bool CammerWidget::allCamerasShown() const
{
    const CycleState *state = host ? host->screenCycleState() : nullptr;
    // Without the main window's state (a grid on its own) every tap outside
    // template editing picks the camera.
    if (!state)
        return gImageSource != kImageSourceTemplates;
    return state->shownCamera == gCameraCount;
}

bool CammerWidget::editingActive() const
{
    return gImageSource == kImageSourceTemplates && !allCamerasShown();
}

QPoint CammerWidget::toImage(QPoint viewPoint) const
{
    const ViewZoom zoom = host ? host->viewZoom() : ViewZoom();
    const double x = (viewPoint.x() - zoom.offsetX) / (double(scaleX) * zoom.factorX);
    const double y = (viewPoint.y() - zoom.offsetY) / (double(scaleY) * zoom.factorY);
    return QPoint(int(x), int(y));
}

void CammerWidget::applyOutcome(EditOutcome outcome, bool refreshPanel)
{
    const int before = selectedRegion;
    selectedRegion = regionEditor().selectedRegion();
    // The step buttons start at the first point of every newly chosen region.
    if (selectedRegion != before || outcome == EditOutcome::Stored)
        objectIndex = 0;
    switch (outcome) {
    case EditOutcome::Nothing:
        return;
    case EditOutcome::RegionLimit:
        DialogSeam::warn(uiText(kRegionLimitEntry), this);
        break;
    case EditOutcome::PolygonLimit:
        DialogSeam::warn(uiText(kPolygonLimitEntry), this);
        break;
    case EditOutcome::NoArea:
        DialogSeam::warn(uiText(kDrawingHintEntry), this);
        break;
    case EditOutcome::CopyRequested:
        SlotCopyArea(regionEditor().copyPoint());
        return;
    case EditOutcome::Stored:
    case EditOutcome::Repaint:
        break;
    }
    if (refreshPanel)
        RefreshEditPanel();
    repaintView();
}

void CammerWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (cameraIndex >= gCameraCount && gCameraCount > 0)
        return;
    if (event->button() == Qt::LeftButton && allCamerasShown()) {
        emit click(cameraIndex);
        return;
    }
    if (gImageSource != kImageSourceTemplates) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    syncEditor();
    RegionEditor &e = regionEditor();
    const EditOutcome outcome = e.press(toImage(event->pos()));
    if (e.tool() != kToolNone)
        setCursor(Qt::CrossCursor);
    else if (e.action() == 2)
        setCursor(Qt::SizeAllCursor);
    else if (e.selectedRegion() < 0)
        setCursor(Qt::CrossCursor);
    // The panel follows on the release, when the gesture is known.
    applyOutcome(outcome, outcome == EditOutcome::PolygonLimit);
}

void CammerWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    if (!editingActive() || (cameraIndex >= gCameraCount && gCameraCount > 0))
        return;
    RegionEditor &e = regionEditor();
    const QPoint p = toImage(event->pos());
    if (e.action() == 0) {
        setCursor(e.hoverCursor(p));
        return;
    }
    applyOutcome(e.move(p), false);
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !editingActive())
        return;
    const EditOutcome outcome = regionEditor().release();
    applyOutcome(outcome, true);
    if (outcome == EditOutcome::Nothing) {
        RefreshEditPanel();
        repaintView();
    }
}

bool CammerWidget::event(QEvent *event)
{
    // Qt hands the blocking of a window on to its child widgets; the
    // release of the gesture goes to the modal window, never to the view.
    if (event->type() == QEvent::WindowBlocked)
        endGestureForDialog();
    return QWidget::event(event);
}

void CammerWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
}

void CammerWidget::SaveNewROI()
{
    syncEditor();
    applyOutcome(regionEditor().saveNewShape(), true);
}

void CammerWidget::SavePolygon()
{
    syncEditor();
    applyOutcome(regionEditor().savePolygon(), true);
}

void CammerWidget::SlotCopyArea(QPoint p)
{
    syncEditor();
    RegionEditor &e = regionEditor();
    if (pEditParam->regionCount[e.position()] == 0)
        return;
    if (DialogSeam::ask(uiText(kCopyQuestionEntry), this) != 1)
        return;
    applyOutcome(e.copySelectedTo(p), true);
}

void CammerWidget::SlotNextROI()
{
    if (regionEditor().nextRegion()) {
        selectedRegion = regionEditor().selectedRegion();
        objectIndex = 0;
        RefreshEditPanel();
    }
}

void CammerWidget::ClearSelection()
{
    regionEditor().clearSelection();
    selectedRegion = -1;
    RefreshEditPanel();
}

bool CammerWidget::FindSelectedRegion()
{
    const bool found = regionEditor().findSelectedRegion();
    selectedRegion = regionEditor().selectedRegion();
    return found;
}

bool CammerWidget::DeleteRegion(int region)
{
    syncEditor();
    const bool deleted = regionEditor().deleteRegion(region);
    selectedRegion = regionEditor().selectedRegion();
    if (deleted) {
        RefreshEditPanel();
        repaintView();
    }
    return deleted;
}

void CammerWidget::CopyMasksToEditor()
{
    RegionCopies::masksToEditor(*this);
}

void CammerWidget::CopyMasksFromEditor()
{
    RegionCopies::masksFromEditor(*this, currentSettings());
}

void CammerWidget::CopyPara()
{
    if (pDetectParam)
        RegionCopies::copyPara(*pDetectParam, *this, currentSettings().machineMode);
}

void CammerWidget::setRecordImage(const QImage &image)
{
    recordImage = image;
    rescaleRecordImage();
    update();
}

void CammerWidget::rescaleRecordImage()
{
    scaledRecord = recordImage.isNull() || size().isEmpty()
        ? QImage()
        : recordImage.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void CammerWidget::buildEditPanel()
{
    panel = new RegionPanel(this);
    connect(panel->sliderPara1, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotMinWH);
    connect(panel->sliderPara2, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotSensitivity);
    connect(panel->sliderPara3, &QAbstractSlider::valueChanged, this, &CammerWidget::SlotArea);
    connect(panel->buttonFunction, &QPushButton::clicked, this, &CammerWidget::SlotChangeFunc);
    connect(panel->buttonParamPage, &QPushButton::clicked, this, &CammerWidget::SlotChangeParaShow);
    connect(panel->comboOutput, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CammerWidget::SlotOutN);
    connect(panel->buttonObject, &QPushButton::clicked, this, &CammerWidget::SlotChangeObject);
    connect(panel->stepButtons[0], &QPushButton::clicked, this, &CammerWidget::SlotAdd10);
    connect(panel->stepButtons[1], &QPushButton::clicked, this, &CammerWidget::SlotAdd1);
    connect(panel->stepButtons[2], &QPushButton::clicked, this, &CammerWidget::SlotSub1);
    connect(panel->stepButtons[3], &QPushButton::clicked, this, &CammerWidget::SlotSub10);
    connect(panel->buttonNextRegion, &QPushButton::clicked, this, &CammerWidget::SlotNextROI);
    connect(panel->moveButtons[0], &QPushButton::clicked, this, &CammerWidget::SlotMoveT);
    connect(panel->moveButtons[1], &QPushButton::clicked, this, &CammerWidget::SlotMoveB);
    connect(panel->moveButtons[2], &QPushButton::clicked, this, &CammerWidget::SlotMoveL);
    connect(panel->moveButtons[3], &QPushButton::clicked, this, &CammerWidget::SlotMoveR);
    connect(panel->moveButtons[4], &QPushButton::clicked, this, &CammerWidget::SlotMoveAll);
}

ROIInterface *CammerWidget::selectedShape() const
{
    return editor && pEditParam ? pEditParam->region(editor->position(), editor->selectedRegion()) : nullptr;
}

RegionParams CammerWidget::selectedParams() const
{
    const int e = editor ? editor->position() : 0;
    const int i = editor ? editor->selectedRegion() : -1;
    if (!pEditParam || i < 0 || i >= kRegionsPerPosition)
        return RegionParams();
    return {pEditParam->para1[e][i], pEditParam->para2[e][i], pEditParam->para3[e][i], pEditParam->func[e][i]};
}

RegionPanelPlan CammerWidget::currentPanelPlan() const
{
    RegionPanelInputs in;
    const ROIInterface *shape = selectedShape();
    in.hasSelection = shape != nullptr;
    in.moveMode = moveMode;
    if (shape) {
        const int e = editor->position();
        in.regionBounds = *shape;
        in.shapeType = shape->shapeType();
        in.definingPoints = shape->definingPointCount();
        in.params = selectedParams();
        in.output = pEditParam->output[editor->selectedRegion()];
        in.position = e;
    }
    in.objectIndex = objectIndex;
    in.secondPage = paramPage != 0;
    if (gSysParam) {
        in.showAllParams = gSysParam->showAllParams != 0;
        in.productNgEjectorPulse = gSysParam->productNgEjectorPulse != 0;
        in.anyFunction = FunctionChoice::fromSettings(*gSysParam, isThermal || isSimulated).anySelectable();
    }
    in.japanese = CurrentLanguage == kLanguageJapanese;
    in.scaleY = scaleY;
    in.screen = QSize(gScreenWidth, gScreenHeight);
    in.view = size();
    return RegionPanelRules::plan(in);
}

void CammerWidget::RefreshEditPanel()
{
    previewActive = false;
    previewShown = 0;
    selectedRegion = regionEditor().selectedRegion();
    if (!selectedShape()) {
        moveMode = 0;
        objectIndex = 0;
        paramPage = 0;
        if (panel)
            panel->hideAll(RegionPanelRules::moveModeText(0));
        repaintView();
        return;
    }
    paramPage = 0;
    if (panel)
        panel->apply(currentPanelPlan());
    repaintView();
}

void CammerWidget::applySlider(int slider, int value)
{
    ROIInterface *shape = selectedShape();
    if (!shape)
        return;
    const int e = editor->position();
    const int i = editor->selectedRegion();
    const RegionParams params = selectedParams();
    const auto which = RegionParamRules::Slider(slider);
    const int32_t stored = RegionParamRules::applySlider(params, which, paramPage != 0, value);
    int32_t(&column)[kDetectPositions][kRegionsPerPosition] =
        slider == 0 ? pEditParam->para1 : (slider == 1 ? pEditParam->para2 : pEditParam->para3);
    column[e][i] = stored;
    const bool packed = params.function == int(RegionFunction::Temperature)
        || (params.function == int(RegionFunction::Spot) && slider == 0);
    if (!packed && host)
        host->restartDrawHint();
    afterParameterChange();
}

void CammerWidget::afterParameterChange()
{
    if (pDetectAlgorithm && editor && editor->selectedRegion() >= 0)
        pDetectAlgorithm->previewRegion(editor->position(), editor->selectedRegion(), *pEditParam);
    previewActive = previewShown != 0;
    repaintView();
}

void CammerWidget::SlotChangeFunc()
{
    ROIInterface *shape = selectedShape();
    if (!shape || !gSysParam)
        return;
    const FunctionChoice choice = FunctionChoice::fromSettings(*gSysParam, isThermal || isSimulated);
    const RegionParams params = selectedParams();
    const int next = RegionParamRules::nextFunction(choice, params.function);
    // No selectable function: the region keeps what it has.
    if (next < 0)
        return;
    const RegionParams changed = RegionParamRules::withFunction(choice, params, next);
    const int e = editor->position();
    const int i = editor->selectedRegion();
    pEditParam->para1[e][i] = changed.para1;
    pEditParam->para2[e][i] = changed.para2;
    pEditParam->para3[e][i] = changed.para3;
    pEditParam->func[e][i] = changed.function;
    RefreshEditPanel();
}

void CammerWidget::SlotChangeParaShow()
{
    if (!selectedShape())
        return;
    paramPage = paramPage ? 0 : 1;
    const int function = selectedParams().function;
    if (panel && (function == int(RegionFunction::Spot) || function == int(RegionFunction::Temperature)))
        panel->fillSliders(currentPanelPlan());
    repaintView();
}

void CammerWidget::SlotMinWH(int value) { applySlider(0, value); }
void CammerWidget::SlotSensitivity(int value) { applySlider(1, value); }
void CammerWidget::SlotArea(int value) { applySlider(2, value); }

void CammerWidget::SlotOutN(int index)
{
    if (!selectedShape() || editor->position() != 0 || index < 0 || index >= RegionPanelRules::kOutputItems)
        return;
    pEditParam->output[editor->selectedRegion()] = index;
}

void CammerWidget::SlotChangeObject()
{
    const ROIInterface *shape = selectedShape();
    if (!shape)
        return;
    const int points = shape->definingPointCount();
    objectIndex = points > 0 ? (objectIndex + 1) % points : 0;
    RefreshEditPanel();
}

void CammerWidget::SlotAdd10() { SlotSize(0); }
void CammerWidget::SlotAdd1() { SlotSize(1); }
void CammerWidget::SlotSub1() { SlotSize(2); }
void CammerWidget::SlotSub10() { SlotSize(3); }

void CammerWidget::SlotSize(int step)
{
    if (regionEditor().nudgeSelected(objectIndex, step))
        repaintView();
}

void CammerWidget::SlotMove(int dx, int dy)
{
    if (!regionEditor().moveRegions(dx, dy, moveMode == 2))
        return;
    RefreshEditPanel();
}

void CammerWidget::SlotMoveT() { SlotMove(0, -1); }
void CammerWidget::SlotMoveB() { SlotMove(0, 1); }
void CammerWidget::SlotMoveL() { SlotMove(-1, 0); }
void CammerWidget::SlotMoveR() { SlotMove(1, 0); }

void CammerWidget::SlotMoveAll()
{
    if (!selectedShape())
        return;
    moveMode = (moveMode + 1) % 3;
    RefreshEditPanel();
}
