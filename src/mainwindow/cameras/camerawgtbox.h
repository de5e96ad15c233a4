#pragma once
// The camera grid: one panel per opened camera in rows (1 to 3 cameras in
// one row, 4 to 6 in rows of 2, 7 and 8 in rows of 3). A tap on a view shows
// that camera alone; index -1 shows all. Title bars and report tables come
// with the camera screen. GUI thread only.
#include "camera/camerainterface.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QWidget>
#include <memory>
#include <vector>

class CameraViewHost;
class CammerWidget;
class QSplitter;

// Columns per row for n cameras.
int cameraGridColumns(int cameraCount);
// Whether the report sits beside the view (1 camera, or more than 3) rather
// than below it.
bool cameraReportSideBySide(int cameraCount);

// One camera's panel: for now the view alone.
class CameraWgt_DataWidget : public QWidget
{
    Q_OBJECT
public:
    CameraWgt_DataWidget(int cameraIndex, std::unique_ptr<CameraInterface> driver, CameraViewHost *host,
                         QWidget *parent);

    CammerWidget *cameraView() const { return view; }
    int cameraIndex() const { return camera; }

signals:
    void sigChangeCameraLayout(int index);

private:
    int camera;
    CammerWidget *view;
};

class CameraWgtBox : public QMainWindow
{
    Q_OBJECT
public:
    // Takes the opened drivers in camera order (at most 8 are used).
    CameraWgtBox(std::vector<std::unique_ptr<CameraInterface>> cameras, CameraViewHost *host,
                 QWidget *parent = nullptr);

    int cameraCount() const { return panels.size(); }
    // Null outside 0 .. count - 1.
    CammerWidget *cameraWidget(int camera) const;
    CameraWgt_DataWidget *dataWidget(int camera) const;
    // -1 when all cameras are shown.
    int shownCamera() const { return shown; }
    // The views' serial texts in camera order, for saveCameraSerials.
    QList<QByteArray> serialTexts() const;

signals:
    // After every layout change: -1 all cameras, else the camera shown alone.
    void shownCameraChanged(int index);

public slots:
    void slotChangeCameraLayout(int index);

private:
    QSplitter *outer;
    int shown = -1;
    QList<CameraWgt_DataWidget *> panels;
};
