#pragma once
// The per-camera view: a widget over the camera's whole state (CameraSlot).
// It pulls frames when the cycle asks, counts them once a second and shows
// the picture with its overlays, regions and labels scaled into itself, and
// composes the annotated OK/NG picture for the image archive.
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewpainter.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <vector>

class QTimer;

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

    // View width / image width and height (1.0 until the first resize).
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // View width / screen width and height.
    float screenScaleX = 1.0f;
    float screenScaleY = 1.0f;

    // 32-bit copy of the shown picture, and the image over it.
    std::vector<uint8_t> displayBuffer;
    QImage displayImage;

    // Editing state read by painting (the region editor sets it).
    int selectedRegion = -1;
    int moveMode = 0;
    bool previewActive = false;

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

public:
    // What painting reads now: the host's view mode, the picture source,
    // the region set and position, the settings.
    ViewPaintContext paintContext() const;
    // The scaled picture the next paint draws (rebuilt when the frame, the
    // blink phase, the mode or the size changed).
    const QImage &scaledPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // displayFrame with its overlays into displayBuffer, scaled once to the
    // view, when anything it depends on changed since the last paint.
    void refreshDisplayBuffer();
    bool displayChanged = true;
    QImage scaled;
    // What the scaled picture was built from.
    int builtBlink = -1;
    int builtMode = -1;
    int builtSource = -2;
};
