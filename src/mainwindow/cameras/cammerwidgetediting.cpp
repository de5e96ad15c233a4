// Region editing on the camera view: the mouse gestures fed to the region
// editor, the copy operations of saving, and the editing panel's actions.
#include "mainwindow/cameras/cammerwidget.h"

#include "foundation/dialogseam.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/regioncopies.h"
#include "mainwindow/mainglobals.h"

#include <QMouseEvent>

namespace {
constexpr int kPolygonLimitEntry = 35;
constexpr int kRegionLimitEntry = 36;
constexpr int kCopyQuestionEntry = 38;
} // namespace

RegionEditor &CammerWidget::regionEditor()
{
    if (!editor)
        editor = std::make_unique<RegionEditor>(static_cast<CameraViewState &>(*this), *pEditParam);
    return *editor;
}

void CammerWidget::syncEditor()
{
    RegionEditor &e = regionEditor();
    const int position = host ? host->editedPosition() : 0;
    if (position != e.position())
        e.setPosition(position);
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

void CammerWidget::applyOutcome(EditOutcome outcome)
{
    selectedRegion = regionEditor().selectedRegion();
    switch (outcome) {
    case EditOutcome::Nothing:
        return;
    case EditOutcome::RegionLimit:
        DialogSeam::warn(uiText(kRegionLimitEntry), this);
        break;
    case EditOutcome::PolygonLimit:
        DialogSeam::warn(uiText(kPolygonLimitEntry), this);
        break;
    case EditOutcome::CopyRequested:
        SlotCopyArea(regionEditor().copyPoint());
        return;
    case EditOutcome::Stored:
    case EditOutcome::Repaint:
        break;
    }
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
    syncEditor();
    RegionEditor &e = regionEditor();
    const EditOutcome outcome = e.press(toImage(event->pos()));
    if (outcome == EditOutcome::CopyRequested) {
        applyOutcome(outcome);
        return;
    }
    if (e.tool() != kToolNone)
        setCursor(Qt::CrossCursor);
    else if (e.action() == 2)
        setCursor(Qt::SizeAllCursor);
    else if (e.selectedRegion() < 0)
        setCursor(Qt::CrossCursor);
    applyOutcome(outcome);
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
    applyOutcome(e.move(p));
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !editingActive())
        return;
    RegionEditor &e = regionEditor();
    const EditOutcome outcome = e.release();
    selectedRegion = e.selectedRegion();
    if (outcome == EditOutcome::RegionLimit)
        DialogSeam::warn(uiText(kRegionLimitEntry), this);
    RefreshEditPanel();
    repaintView();
}

void CammerWidget::SaveNewROI()
{
    // A rectangle or circle is stored by the release that ends its drawing.
    repaintView();
}

void CammerWidget::SavePolygon()
{
    syncEditor();
    applyOutcome(regionEditor().savePolygon());
}

void CammerWidget::SlotCopyArea(QPoint p)
{
    syncEditor();
    RegionEditor &e = regionEditor();
    if (pEditParam->regionCount[e.position()] == 0)
        return;
    if (DialogSeam::ask(uiText(kCopyQuestionEntry), this) != 1)
        return;
    applyOutcome(e.copySelectedTo(p));
}

void CammerWidget::SlotNextROI()
{
    if (regionEditor().nextRegion()) {
        selectedRegion = regionEditor().selectedRegion();
        objectIndex = 0;
        RefreshEditPanel();
        repaintView();
    }
}

void CammerWidget::ClearSelection()
{
    regionEditor().clearSelection();
    selectedRegion = -1;
    RefreshEditPanel();
    repaintView();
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
    if (gSysParam)
        RegionCopies::masksFromEditor(*this, *gSysParam);
}

void CammerWidget::CopyPara()
{
    if (gSysParam && pDetectParam)
        RegionCopies::copyPara(*pDetectParam, *this, gSysParam->machineMode);
}

void CammerWidget::setRecordImage(const QImage &image)
{
    recordImage = image;
    repaintView();
}

void CammerWidget::RefreshEditPanel() {}

void CammerWidget::applySlider(int, int) {}
void CammerWidget::afterParameterChange() {}
void CammerWidget::SlotChangeFunc() {}
void CammerWidget::SlotChangeParaShow() {}
void CammerWidget::SlotMinWH(int value) { applySlider(0, value); }
void CammerWidget::SlotSensitivity(int value) { applySlider(1, value); }
void CammerWidget::SlotArea(int value) { applySlider(2, value); }
void CammerWidget::SlotOutN(int) {}
void CammerWidget::SlotChangeObject() {}
void CammerWidget::SlotAdd10() { SlotSize(10); }
void CammerWidget::SlotAdd1() { SlotSize(1); }
void CammerWidget::SlotSub1() { SlotSize(-1); }
void CammerWidget::SlotSub10() { SlotSize(-10); }
void CammerWidget::SlotSize(int) {}
void CammerWidget::SlotMove(int dx, int dy)
{
    if (regionEditor().moveRegions(dx, dy, moveMode == 2))
        repaintView();
}
void CammerWidget::SlotMoveT() { SlotMove(0, -1); }
void CammerWidget::SlotMoveB() { SlotMove(0, 1); }
void CammerWidget::SlotMoveL() { SlotMove(-1, 0); }
void CammerWidget::SlotMoveR() { SlotMove(1, 0); }
void CammerWidget::SlotMoveAll() { moveMode = (moveMode + 1) % 3; }
