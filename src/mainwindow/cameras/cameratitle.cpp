#include "mainwindow/cameras/cameratitle.h"

#include "foundation/sysparam.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/screentexts.h"
#include "mainwindow/cycle/cyclenotices.h"
#include "mainwindow/cycle/cyclestate.h"
#include "records/counters.h"
#include "widgets/framestyle.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVariant>

namespace {

const char *const kTitleStyle = "QWidget{background-color:#353D45;outline:0px;border:none;}";

QString resultStyle(bool ok)
{
    return QStringLiteral("QLabel#_lab_result{color:white;background-color:%1;font-size:45px;text-align:center;}")
        .arg(ok ? QStringLiteral("#4CAF50") : QStringLiteral("#F44336"));
}

// The result mark: NG, OK, or neither while the outputs are held for a
// fault (a good picture then releases nothing, so it must not look green).
enum ResultMark { MarkNg = 0, MarkOk = 1, MarkHeld = 2 };

QString markStyle(int mark)
{
    if (mark != MarkHeld)
        return resultStyle(mark == MarkOk);
    return QStringLiteral("QLabel#_lab_result{color:white;background-color:#FF9800;font-size:45px;text-align:center;}");
}

} // namespace

CameraWgt_DataWidget_Title::CameraWgt_DataWidget_Title(CameraWgt_DataWidget *panel, int cameraCount,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_camera(panel ? panel->cameraIndex() : 0)
{
    setFixedHeight(60);
    m_cameraLabel = new QLabel(QStringLiteral("相机%1").arg(m_camera + 1), this);
    m_cameraLabel->setObjectName(QStringLiteral("cameraLabel"));
    m_selector = new MultipleBtnGroup(cameraCount, this);
    m_selector->setObjectName(QStringLiteral("_pBtnGroup"));
    disableGroupButton(m_selector, m_camera);
    m_runStatus = new QLabel(this);
    m_runStatus->setObjectName(QStringLiteral("_lab_runstatus"));
    if (auto *group = m_selector->findChild<QButtonGroup *>(QStringLiteral("btnGroup"))) {
        connect(group, &QButtonGroup::idClicked, this, [this](int id) {
            // The all-cameras button carries the group's own id, never a camera.
            const int index = id == MultipleBtnGroup::kAllCamerasId ? -1 : id;
            if (m_panel)
                emit m_panel->sigChangeCameraLayout(index);
            update();
        });
    }
    m_selector->hide();
}

void CameraWgt_DataWidget_Title::Refresh()
{
    updateStatusPieces();
    fitLine();
}

void CameraWgt_DataWidget_Title::updateStatusPieces()
{
    if (!m_panel || !m_panel->cameraView())
        return;
    CammerWidget *view = m_panel->cameraView();
    CycleState *state = view->host ? view->host->screenCycleState() : nullptr;
    if (!state)
        return;
    const RunStatus status = runStatusOf(state->runState, state->detectPhase);
    const float remaining = view->host->runningCountdown();
    const int machineMode = currentSettings().machineMode;
    m_statusPieces = {{status.colour, runStatusLine(m_camera, *state, machineMode, remaining)}};
}

void CameraWgt_DataWidget_Title::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLine();
}

void CameraWgt_DataWidget_Title::fitLine()
{
    auto *box = qobject_cast<QBoxLayout *>(layout());
    if (!box || !m_lineLabel)
        return;
    // What the other widgets of the line take: their wishes and the spacing.
    int others = 0;
    int shown = 0;
    for (int i = 0; i < box->count(); ++i) {
        QWidget *widget = box->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        ++shown;
        if (widget != m_lineLabel && widget != m_runStatus)
            others += std::max(widget->sizeHint().width(), widget->minimumWidth());
    }
    const int spacing = std::max(0, box->spacing());
    const QMargins margins = box->contentsMargins();
    const int available =
        width() - margins.left() - margins.right() - others - spacing * std::max(0, shown - 2);
    const QString fittedFor = QString::number(available) + QLatin1Char('|') + richText(m_linePieces)
                              + QLatin1Char('|') + richText(m_statusPieces);
    if (fittedFor == m_fittedFor)
        return;
    m_fittedFor = fittedFor;
    const QFont base = m_runStatus->font();
    const TextMeasure measure = [&base](const QString &text, int pixelSize) {
        QFont font = base;
        font.setPixelSize(pixelSize);
        // A little slack: the labels lay rich text out a pixel or two wider.
        return QFontMetrics(font).horizontalAdvance(text) + 4;
    };
    const TitleLineFit fit = fitTitleLine(m_linePieces, m_statusPieces, available, spacing, titleFontSteps(), measure);
    if (fit.pixelSize != m_linePixelSize) {
        m_linePixelSize = fit.pixelSize;
        const QString size = QStringLiteral("QLabel{font-size:%1px;}").arg(fit.pixelSize);
        m_lineLabel->setStyleSheet(size);
        m_runStatus->setStyleSheet(size);
    }
    m_runStatus->setFixedWidth(std::max(0, fit.statusWidth));
    m_lineLabel->setText(richText(fit.report));
    m_runStatus->setText(richText(fit.status));
    const QString whole = fit.cut ? plainText(m_linePieces) + QLatin1Char(' ') + plainText(m_statusPieces) : QString();
    m_lineLabel->setToolTip(whole);
    m_runStatus->setToolTip(whole);
}

void CameraWgt_DataWidget_Title::SetShown(bool single)
{
    m_cameraLabel->setVisible(!single);
    m_selector->setVisible(single);
}

QString CameraWgt_DataWidget_Title::ApplyStyle()
{
    return QString::fromUtf8(kTitleStyle);
}

CameraWgt_DataWidget_Title_Normal::CameraWgt_DataWidget_Title_Normal(CameraWgt_DataWidget *panel, int cameraCount,
                                                                     QWidget *parent)
    : CameraWgt_DataWidget_Title(panel, cameraCount, parent)
{
    m_detectReport = new QLabel(this);
    m_detectReport->setObjectName(QStringLiteral("_lab_detectreport"));
    // The line's texts never widen the panel past its grid cell: fitLine
    // picks their font size and width.
    m_detectReport->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_runStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_runStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lineLabel = m_detectReport;
    // Text and colour agree with "isok" false from the start, so the first
    // refresh of a camera that is already NG still shows it.
    m_result = new QLabel(QStringLiteral("NG"), this);
    m_result->setObjectName(QStringLiteral("_lab_result"));
    m_result->setProperty("isok", false);
    m_result->setProperty("mark", int(MarkNg));
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setMinimumSize(100, 50);
    m_result->setStyleSheet(resultStyle(false));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_cameraLabel);
    layout->addWidget(m_selector, 0, Qt::AlignTop);
    // The spare width goes to the report, so the status and the mark keep
    // their places at the right.
    layout->addWidget(m_detectReport, 1);
    layout->addWidget(m_runStatus);
    layout->addWidget(m_result);
    applyDialogStyle(this, ApplyStyle());
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

QString CameraWgt_DataWidget_Title_Normal::ApplyStyle()
{
    return CameraWgt_DataWidget_Title::ApplyStyle()
        + QStringLiteral("QLabel#%1{color:white;background-color:#4CAF50;font-size:45px;text-align:center;}"
                         "QLabel#%1[isok = false]{color:white;background-color:#F44336;font-size:45px;"
                         "text-align:center;}")
              .arg(QStringLiteral("_lab_result"));
}

void CameraWgt_DataWidget_Title_Normal::Refresh()
{
    if (!m_panel || !m_panel->cameraView())
        return;
    updateStatusPieces();
    CammerWidget *view = m_panel->cameraView();
    const int c = m_camera;
    const bool counted = c >= 0 && c < kCounterCameras;
    const QString white = QStringLiteral("white");
    const QString cyan = QStringLiteral("cyan");
    const QString blank = QStringLiteral(" ");
    m_linePieces = {{white, QStringLiteral("帧率 ")}, {cyan, QString::number(view->frameRate)}, {QString(), blank},
                    {white, QStringLiteral("NG数 ")}, {cyan, QString::number(counted ? gNgCount[c] : 0)},
                    {QString(), blank}, {white, QStringLiteral("总数 ")},
                    {cyan, QString::number(counted ? gTotalCount[c] : 0)}, {QString(), blank}};
    fitLine();
    const CycleState *state = view->host ? view->host->screenCycleState() : nullptr;
    const bool ok = view->cameraOk != 0;
    const int mark = !ok ? MarkNg : (state && state->outputsHeld) ? MarkHeld : MarkOk;
    const QVariant shown = m_result->property("mark");
    if (!shown.isValid() || shown.toInt() != mark) {
        m_result->setStyleSheet(markStyle(mark));
        m_result->setText(mark == MarkOk ? QStringLiteral("OK") : mark == MarkNg ? QStringLiteral("NG") : heldMarkText());
        m_result->setProperty("isok", mark == MarkOk);
        m_result->setProperty("mark", mark);
        m_result->update();
    }
}

CameraWgt_DataWidget_Title_SetROI::CameraWgt_DataWidget_Title_SetROI(CameraWgt_DataWidget *panel, int cameraCount,
                                                                     QWidget *parent)
    : CameraWgt_DataWidget_Title(panel, cameraCount, parent)
{
    m_imageInfo = new QLabel(QStringLiteral("图片信息"), this);
    m_imageInfo->setAlignment(Qt::AlignCenter);
    m_imageInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_runStatus->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_lineLabel = m_imageInfo;
    m_linePieces = {{QString(), m_imageInfo->text()}};
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_cameraLabel);
    layout->addWidget(m_imageInfo, 1);
    layout->addWidget(m_runStatus);
    setStyleSheet(ApplyStyle());
    setAttribute(Qt::WA_StyledBackground, true);
    m_cameraLabel->installEventFilter(this);
}

void CameraWgt_DataWidget_Title_SetROI::SetShown(bool)
{
    m_cameraLabel->setVisible(true);
    m_selector->setVisible(false);
}

void CameraWgt_DataWidget_Title_SetROI::setImageInfo(const QString &text)
{
    m_linePieces = {{QString(), text}};
    fitLine();
}

bool CameraWgt_DataWidget_Title_SetROI::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cameraLabel && event->type() == QEvent::MouseButtonPress && m_panel
        && m_panel->cameraView() && m_panel->cameraView()->host)
        m_panel->cameraView()->host->toggleImagePicker(this);
    return QWidget::eventFilter(watched, event);
}
