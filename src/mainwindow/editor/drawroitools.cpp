// The drawing tools of the shown camera view, region deletion and the
// switch between live picture and templates during an alarm.
#include "mainwindow/editor/drawroiwidget.h"

#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/editorhost.h"
#include "widgets/widgetkit.h"

#include <QTimer>

namespace {
constexpr int kAlarmBlinkMs = 1000;
} // namespace

void DrawROIWidget::SlotDrawRect()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    setCopyFlag(false);
    cancelEditing(view);
    setDrawTool(kToolRectangle);
    setPolygonText(53);
}

void DrawROIWidget::SlotDrawCircle()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    setCopyFlag(false);
    cancelEditing(view);
    setDrawTool(kToolCircle);
    setPolygonText(53);
}

void DrawROIWidget::SlotDrawHand()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    view->regionEditor().setFreehand(true);
    setCopyFlag(false);
    cancelEditing(view);
    setDrawTool(kToolPolygon);
    setPolygonText(53);
}

void DrawROIWidget::SlotDrawPloygn()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    RegionEditor &editor = view->regionEditor();
    editor.setFreehand(false);
    setCopyFlag(false);
    if (editor.tool() == kToolPolygon) {
        view->SavePolygon();
        if (editor.tool() == kToolNone)
            setPolygonText(53);
        view->repaintView();
        return;
    }
    cancelEditing(view);
    setDrawTool(kToolPolygon);
    setPolygonText(33);
}

void DrawROIWidget::SlotCopyArea()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    setCopyFlag(true);
    setDrawTool(kToolNone);
    setPolygonText(53);
}

void DrawROIWidget::SlotDeleteROI()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    setCopyFlag(false);
    if (view->selectedRegion < 0) {
        DialogSeam::warn(uiText(65), this);
    } else if (DialogSeam::ask(uiText(66), nullptr) == 1) {
        view->DeleteRegion(view->selectedRegion);
        view->selectedRegion = -1;
        view->RefreshEditPanel();
    }
    m_host.repaintWindow();
}

void DrawROIWidget::SlotDeleteAllROI()
{
    CammerWidget *view = shownView();
    if (!view || gImageSource != kImageSourceTemplates)
        return;
    setCopyFlag(false);
    if (DialogSeam::ask(uiText(67), nullptr) == 1) {
        RegionEditor &editor = view->regionEditor();
        if (editor.position() != m_host.editedDetect())
            editor.setPosition(m_host.editedDetect());
        // The position's ignore points are cleared with the saved edit,
        // like those under a single deleted region.
        editor.deleteAll();
        view->selectedRegion = -1;
        view->RefreshEditPanel();
        view->repaintView();
    }
    m_host.repaintWindow();
}

void DrawROIWidget::SlotAutoChange()
{
    if (viewMode() != ViewNgAlarm || !shownView())
        return;
    if (gImageSource == kImageSourceLive) {
        m_sourceCombo->setCurrentIndex(kImageSourceTemplates);
    } else if (gImageSource == kImageSourceTemplates) {
        m_sourceCombo->setCurrentIndex(kImageSourceLive);
        for (int c = 0; c < cameraCount(); ++c) {
            CammerWidget *view = m_host.cameraView(c);
            if (view && !view->cameraOk) {
                view->blinkPhase = 0;
                view->alarmBlinkTimer->start(kAlarmBlinkMs);
            }
        }
    }
}
