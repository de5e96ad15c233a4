#pragma once
// The per-camera view: a widget over the camera's whole state (CameraSlot).
// It pulls frames when the cycle asks, counts them once a second and shows
// the picture with its overlays, regions and labels scaled into itself, and
// composes the annotated OK/NG picture for the image archive. A new frame's
// picture is made at the view's size off the GUI thread (ViewPictureScaler);
// any other change of what the picture shows is made at the next paint.
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewpainter.h"
#include "mainwindow/cameras/viewpicturescaler.h"
#include "mainwindow/regions/regionedits.h"
#include "mainwindow/regions/regionpanelplan.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class QTimer;
class RegionPanel;

class CammerWidget : public QWidget, public CameraSlot
{
    Q_OBJECT
public:
    // parent: the camera panel. The driver is opened already; the view owns
    // it from now on. host may be null.
    CammerWidget(QWidget *parent, int cameraIndex, std::unique_ptr<CameraInterface> driver,
                 CameraViewHost *host);
    ~CammerWidget() override;

    // Marks the shown picture changed and schedules a repaint.
    void repaintView() override;
    // A new frame in displayFrame: its picture is made off the GUI thread
    // and painted when it is ready.
    void frameShown() override;

    // View width / image width and height (1.0 until the first resize).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // View width / screen width and height.
    float screenScaleX = 1.0f;
    float screenScaleY = 1.0f;

    // The shown picture with its overlays, at the view's size (32-bit).
    QImage displayImage;

    // Editing state read by painting. selectedRegion mirrors the region
    // editor's selection after every editing call.
    int selectedRegion = -1;
    // The move buttons' mode: 0 with the panel, 1 panel hidden, 2 panel
    // hidden and every region of the position moved and drawn.
    int moveMode = 0;
    bool previewActive = false;
    // The panel's parameter page (1: the second Spot / Temperature page).
    int paramPage = 0;
    // The defining point the step buttons change (corner, radius, centre, vertex).
    int objectIndex = 0;

    // The template slot the editor shows (the view state's shownTemplate).
    int32_t &editorTemplateIndex = shownTemplate;

    // The gestures over pEditParam; the editor page sets the tool, the
    // freehand flag and the copy request here.
    RegionEditor &regionEditor();
    // Ends any drawing and deselects.
    void ClearSelection();
    // Lays out, fills or hides the editing panel for the current selection.
    void RefreshEditPanel();
    bool FindSelectedRegion();
    // Through the region editor: later regions move down; the ignore points
    // under the region are cleared only when the edit is saved.
    bool DeleteRegion(int region);
    // The editor copy := the detection set with its masks; a gesture in
    // progress ends, since it was made on shapes that are gone.
    void replaceEditCopy();
    // Region masks between the detection and the editor copy.
    void CopyMasksToEditor();
    void CopyMasksFromEditor();
    // Cavity positions follow product positions in pDetectParam.
    void CopyPara();
    // The editor page's record picture, painted scaled in sources 3 and 4.
    void setRecordImage(const QImage &image);
    // The editing panel, built hidden with the view.
    RegionPanel *editPanel() const { return panel; }

    QTimer *alarmBlinkTimer = nullptr;
    QTimer *fpsTimer = nullptr;
    int blinkPhase = 0;

signals:
    void click(int camera);

public slots:
    void TimerFPS();
    void TimerShowAlarm();
    void SaveReTrainImage(int detect);
    // Composes the annotated picture of position detect into the OK (ok 1)
    // or NG slot of the image hand-over.
    void SaveFailImage(int detect, int ok);
    // Adds the re-check caption of the image-save state to the held picture
    // in slot and advances the state.
    void UpdateFailImage(int detect, int slot);
    // The regions of position detect with limits, values and results into
    // the panel's report table (the child named "CameraReportForm").
    void showReport(int detect);

    void SaveNewROI();
    void SavePolygon();
    void SlotCopyArea(QPoint p);
    void SlotNextROI();

    // The editing panel's actions.
    void SlotChangeFunc();
    void SlotChangeParaShow();
    void SlotMinWH(int value);
    void SlotSensitivity(int value);
    void SlotArea(int value);
    void SlotOutN(int index);
    void SlotChangeObject();
    void SlotAdd10();
    void SlotAdd1();
    void SlotSub1();
    void SlotSub10();
    void SlotSize(int step);
    void SlotMove(int dx, int dy);
    void SlotMoveT();
    void SlotMoveB();
    void SlotMoveL();
    void SlotMoveR();
    void SlotMoveAll();

public:
    // What painting reads now: the host's view mode, the picture source,
    // the region set and position, the settings.
    ViewPaintContext paintContext() const;
    // The picture the next paint draws: a picture still in the making is
    // waited for, then it is rebuilt when anything it shows changed since.
    // For tests and screenshots; painting never waits.
    const QImage &scaledPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Passes straight to QWidget: a double tap is two taps to the editor.
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // A modal window of any kind blocks this one: the gesture under way ends.
    bool event(QEvent *event) override;

private:
    // Editing is on: one camera shown, the templates as picture source.
    bool editingActive() const;
    bool allCamerasShown() const;
    QPoint toImage(QPoint viewPoint) const;
    // The settings' function choice into the editor (the edited position
    // follows the page in regionEditor()).
    void syncEditor();
    // After an editing call: mirror the selection, show what the outcome
    // asks, lay out the panel again when refreshPanel.
    void applyOutcome(EditOutcome outcome, bool refreshPanel);
    void buildEditPanel();
    ROIInterface *selectedShape() const;
    RegionParams selectedParams() const;
    RegionPanelPlan currentPanelPlan() const;
    void applySlider(int slider, int value);
    void afterParameterChange();

    void rescaleRecordImage();

    // A modal dialog takes the pointer: the gesture under way ends (the
    // messages of DialogSeam::addModalListener, any other modal window
    // through QEvent::WindowBlocked).
    void endGestureForDialog();

    std::unique_ptr<RegionEditor> editor;
    int modalListener = 0;
    RegionPanel *panel = nullptr;
    QImage recordImage;
    QImage scaledRecord;

    // displayFrame with its overlays at the view's size into displayImage,
    // here and now, when anything it shows changed since it was made.
    void refreshPicture();
    PictureStamp stampFor(const ViewPaintContext &context) const;
    PictureSource pictureSource(const ViewPaintContext &context) const;
    // A picture the scaler finished, unless a newer one is shown already.
    bool takeFinishedPicture();
    // The picture at (0, 0), or stretched over the view until one of the
    // view's new size is made.
    void drawPicture(QPainter &painter, const QImage &picture) const;

    std::unique_ptr<ViewPictureScaler> pictureScaler;
    bool displayChanged = true;
    // What displayImage was made for.
    PictureStamp shownStamp;
    quint64 nextGeneration = 1;
};
