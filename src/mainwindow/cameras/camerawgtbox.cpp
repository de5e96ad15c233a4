#include "mainwindow/cameras/camerawgtbox.h"

#include "camera/camerainterface.h"
#include "mainwindow/cameras/cammerwidget.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMaxCameras = 8;
}

int cameraGridColumns(int cameraCount)
{
    if (cameraCount <= 3)
        return std::max(cameraCount, 1);
    if (cameraCount <= 6)
        return int(std::sqrt(double(cameraCount)));
    return int(std::ceil(std::sqrt(double(cameraCount))));
}

bool cameraReportSideBySide(int cameraCount)
{
    return cameraCount == 1 || cameraCount > 3;
}

CameraWgt_DataWidget::CameraWgt_DataWidget(int cameraIndex, std::unique_ptr<CameraInterface> driver,
                                           CameraViewHost *host, QWidget *parent)
    : QWidget(parent)
    , camera(cameraIndex)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    view = new CammerWidget(this, cameraIndex, std::move(driver), host);
    layout->addWidget(view);
    connect(view, &CammerWidget::click, this, &CameraWgt_DataWidget::sigChangeCameraLayout);
}

CameraWgtBox::CameraWgtBox(std::vector<std::unique_ptr<CameraInterface>> cameras, CameraViewHost *host,
                           QWidget *parent)
    : QMainWindow(parent)
{
    const int count = std::min(int(cameras.size()), kMaxCameras);
    const int columns = cameraGridColumns(count);
    outer = new QSplitter(Qt::Vertical, this);
    outer->setHandleWidth(0);
    QSplitter *row = nullptr;
    for (int i = 0; i < count; ++i) {
        if (i % columns == 0) {
            row = new QSplitter(Qt::Horizontal, outer);
            row->setHandleWidth(0);
            outer->addWidget(row);
        }
        auto *panel = new CameraWgt_DataWidget(i, std::move(cameras[size_t(i)]), host, row);
        connect(panel, &CameraWgt_DataWidget::sigChangeCameraLayout, this, &CameraWgtBox::slotChangeCameraLayout);
        row->addWidget(panel);
        panels.append(panel);
    }
    setCentralWidget(outer);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // Equal shares: every row gets the same height, every panel the width of
    // one column.
    const int rows = outer->count();
    if (rows > 0) {
        outer->setSizes(QVector<int>(rows, std::max(1, height() / rows)).toList());
        for (int r = 0; r < rows; ++r) {
            auto *rowSplitter = static_cast<QSplitter *>(outer->widget(r));
            rowSplitter->setSizes(
                QVector<int>(rowSplitter->count(), std::max(1, width() / columns)).toList());
        }
    }
}

CammerWidget *CameraWgtBox::cameraWidget(int camera) const
{
    CameraWgt_DataWidget *panel = dataWidget(camera);
    return panel ? panel->cameraView() : nullptr;
}

CameraWgt_DataWidget *CameraWgtBox::dataWidget(int camera) const
{
    return camera >= 0 && camera < panels.size() ? panels[camera] : nullptr;
}

QList<QByteArray> CameraWgtBox::serialTexts() const
{
    QList<QByteArray> serials;
    for (CameraWgt_DataWidget *panel : panels)
        serials << panel->cameraView()->serialBytes();
    return serials;
}

void CameraWgtBox::slotChangeCameraLayout(int index)
{
    if (index < -1 || index >= panels.size())
        index = -1;
    for (CameraWgt_DataWidget *panel : panels)
        panel->setVisible(index == -1 || panel->cameraIndex() == index);
    // A row whose panels are all hidden would still take its share.
    for (int r = 0; r < outer->count(); ++r) {
        auto *row = static_cast<QSplitter *>(outer->widget(r));
        bool anyShown = false;
        for (int p = 0; p < row->count(); ++p)
            anyShown = anyShown || !row->widget(p)->isHidden();
        row->setVisible(anyShown);
    }
    shown = index;
    emit shownCameraChanged(index);
}
