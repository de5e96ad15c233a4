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

class CameraReportForm;
class CameraWgt_DataWidget_Title;
class CameraWgt_DataWidget_Title_SetROI;
class QBoxLayout;
class QPushButton;
class QSpacerItem;
class QStackedWidget;
class QVBoxLayout;

// One camera's panel: the 60-pixel title stack over the view, with the
// report table beside (1) or below (0) it and the button that hides it.
class CameraWgt_DataWidget : public QWidget
{
    Q_OBJECT
public:
    CameraWgt_DataWidget(int cameraIndex, std::unique_ptr<CameraInterface> driver, CameraViewHost *host,
                         QWidget *parent, int cameraCount = 1);

    CammerWidget *cameraView() const { return view; }
    int cameraIndex() const { return camera; }
    CameraReportForm *reportForm() const { return report; }
    QStackedWidget *titleStack() const { return titles; }
    QPushButton *hideButton() const { return hideBtn; }
    int reportLayout() const { return layoutFlag; }

    // 1: report beside the view; 0: below it.
    void setReportLayout(int flag);
    // Modes 0 and 1: normal title, report shown; 2 and 3: editing title,
    // report hidden (3 also writes the template information).
    void applyViewMode(int mode);
    // Visible when shown is -1 or this camera; the title shows the camera
    // buttons when one camera is shown alone.
    void applyLayout(int shown);
    CameraWgt_DataWidget_Title_SetROI *showRoiTitle();
    CameraWgt_DataWidget_Title *currentTitle() const;

signals:
    void sigChangeCameraLayout(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Follows the report's showing and hiding (hide button, view modes).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The report keeps 40 pixels at its right clear for the hide button,
    // beside or below the view; while it is hidden nothing is kept.
    void keepRoomForHideButton();

    int camera;
    int layoutFlag = 1;
    QStackedWidget *titles;
    CammerWidget *view;
    CameraReportForm *report;
    int reportHeight = 0;
    QVBoxLayout *mainLayout;
    QBoxLayout *contentLayout = nullptr;
    QSpacerItem *buttonRoom = nullptr;
    QPushButton *hideBtn;
    int viewModeShown = 0;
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
