#pragma once
// The per-camera view: a widget over the camera's whole state (CameraSlot).
// It pulls frames when the cycle asks, counts them once a second and shows
// the live picture scaled into itself. Region editing, overlays and the NG
// picture come with the camera screen.
#include "mainwindow/cameras/cameraslot.h"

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

    QTimer *alarmBlinkTimer = nullptr;
    QTimer *fpsTimer = nullptr;
    int blinkPhase = 0;

signals:
    void click(int camera);

public slots:
    void TimerFPS();
    void TimerShowAlarm();
    void SaveReTrainImage(int detect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // displayFrame into displayBuffer, when it changed since the last paint.
    void refreshDisplayBuffer();
    bool displayChanged = true;
};
