#include "mainwindow/cameras/camerawgtbox.h"

#include "camera/camerainterface.h"
#include "foundation/globals.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/camerareportform.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/resources/screenresources.h"
#include "widgets/framestyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QSpacerItem>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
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
                                           CameraViewHost *host, QWidget *parent, int cameraCount)
    : QWidget(parent)
    , camera(cameraIndex)
{
    initScreenResources();
    mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(1, 1, 1, 1);
    mainLayout->setSpacing(1);
    titles = new QStackedWidget(this);
    titles->setFixedHeight(60);
    mainLayout->addWidget(titles);
    view = new CammerWidget(this, cameraIndex, std::move(driver), host);
    view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(view, &CammerWidget::click, this, &CameraWgt_DataWidget::sigChangeCameraLayout);
    titles->addWidget(new CameraWgt_DataWidget_Title_Normal(this, cameraCount, titles));
    titles->addWidget(new CameraWgt_DataWidget_Title_SetROI(this, cameraCount, titles));
    report = new CameraReportForm(this);
    hideBtn = new QPushButton(this);
    hideBtn->setObjectName(QStringLiteral("btn_hide"));
    hideBtn->setFixedSize(40, 80);
    connect(hideBtn, &QPushButton::clicked, this, [this] { report->setVisible(report->isHidden()); });
    hideBtn->setStyleSheet(QStringLiteral(
        "QPushButton#btn_hide{background-color: rgba(112,112,112,1);background-image: url(:/Arrow2LeftBold.png);"
        "background-repeat: no-repeat;background-position: center;border: 1px solid #262E34;"
        "border-radius: 4px 4px ;}QPushButton#btn_hide:hover{background-color: rgba(38,135,242,1);}"));
    report->installEventFilter(this);
    setReportLayout(1);
    applyDialogStyle(this, QStringLiteral("CameraWgt_DataWidget{background-color:#262E34;}"));
    setAttribute(Qt::WA_StyledBackground, true);
}

void CameraWgt_DataWidget::setReportLayout(int flag)
{
    layoutFlag = flag ? 1 : 0;
    if (contentLayout) {
        contentLayout->removeWidget(view);
        contentLayout->removeWidget(report);
        mainLayout->removeItem(contentLayout);
        delete contentLayout; // with the spacer and the stacked layout's report row
        buttonRoom = nullptr;
    }
    if (layoutFlag == 1) {
        contentLayout = new QHBoxLayout();
        report->setMinimumWidth(0);
        contentLayout->addWidget(view, 2);
        contentLayout->addWidget(report, 1, Qt::AlignTop);
        // The hide button stands at the panel's right edge; the table's
        // result column must not lie under it. Without the table the view
        // reaches the edge.
        buttonRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        contentLayout->addItem(buttonRoom);
        keepRoomForHideButton();
    } else {
        contentLayout = new QVBoxLayout();
        contentLayout->addWidget(view);
        // The hide button stands half over the table's top rows here.
        auto *reportRow = new QHBoxLayout();
        reportRow->addWidget(report);
        buttonRoom = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        reportRow->addItem(buttonRoom);
        contentLayout->addLayout(reportRow);
        keepRoomForHideButton();
    }
    mainLayout->addLayout(contentLayout);
    hideBtn->raise();
}

void CameraWgt_DataWidget::keepRoomForHideButton()
{
    if (!buttonRoom)
        return;
    const int room = report->isHidden() ? 0 : 40;
    if (buttonRoom->sizeHint().width() == room)
        return;
    buttonRoom->changeSize(room, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    mainLayout->invalidate();
}

bool CameraWgt_DataWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == report && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        keepRoomForHideButton();
    return QWidget::eventFilter(watched, event);
}

void CameraWgt_DataWidget::applyViewMode(int mode)
{
    viewModeShown = mode;
    if (mode == ViewNormal || mode == ViewResult) {
        titles->setCurrentIndex(0);
        report->show();
    } else {
        titles->setCurrentIndex(1);
        report->hide();
        if (mode == ViewEditing) {
            const int d = view->host ? view->host->editedPosition() : 0;
            const int count = d >= 0 && d < kDetectPositions ? view->templateCount[size_t(d)] : 0;
            showRoiTitle()->setImageInfo(
                QStringLiteral("模板数 %1 / %2   %3").arg(view->shownTemplate + 1).arg(count).arg(gTemplateTime));
        }
    }
    update();
}

namespace {
// A row whose panels are all hidden would still take its share of the
// height; a row with a panel to show must be shown again.
void followPanels(QWidget *row)
{
    auto *splitter = qobject_cast<QSplitter *>(row);
    if (!splitter)
        return;
    bool anyShown = false;
    for (int p = 0; p < splitter->count(); ++p)
        anyShown = anyShown || !splitter->widget(p)->isHidden();
    splitter->setVisible(anyShown);
}
} // namespace

void CameraWgt_DataWidget::applyLayout(int shown)
{
    setVisible(shown == -1 || shown == camera);
    followPanels(parentWidget());
    if (CameraWgt_DataWidget_Title *title = currentTitle())
        title->SetShown(shown != -1);
}

CameraWgt_DataWidget_Title_SetROI *CameraWgt_DataWidget::showRoiTitle()
{
    titles->setCurrentIndex(1);
    return static_cast<CameraWgt_DataWidget_Title_SetROI *>(titles->widget(1));
}

CameraWgt_DataWidget_Title *CameraWgt_DataWidget::currentTitle() const
{
    return static_cast<CameraWgt_DataWidget_Title *>(titles->currentWidget());
}

void CameraWgt_DataWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    hideBtn->move(width() - 40, (height() - 80) / 2);
    hideBtn->setVisible(viewModeShown == ViewNormal || viewModeShown == ViewResult);
}

void CameraWgt_DataWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    hideBtn->move(width() - 40, (height() - 80) / 2);
    hideBtn->raise();
    if (layoutFlag == 1) {
        // Beside the view the table takes the view's height, lower as well
        // as higher: a height kept from one camera shown alone would run
        // past the panel's bottom in the grid, where neither the last rows
        // nor the scroll bar's end can be reached.
        reportHeight = view->height();
    } else if (view->height() == report->height()) {
        reportHeight = view->height();
    }
    if (reportHeight > 0)
        report->setFixedHeight(reportHeight);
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
        auto *panel = new CameraWgt_DataWidget(i, std::move(cameras[size_t(i)]), host, row, count);
        panel->setReportLayout(cameraReportSideBySide(count) ? 1 : 0);
        connect(panel, &CameraWgt_DataWidget::sigChangeCameraLayout, this, &CameraWgtBox::slotChangeCameraLayout);
        row->addWidget(panel);
        panels.append(panel);
    }
    setCentralWidget(outer);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(3);
    applyDialogStyle(this);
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
        panel->applyLayout(index);
    shown = index;
    emit shownCameraChanged(index);
}
