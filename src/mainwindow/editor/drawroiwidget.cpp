#include "mainwindow/editor/drawroiwidget.h"

#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/drawroishared.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/imagesourcelisting.h"
#include "widgets/framestyle.h"
#include "widgets/textfit.h"
#include "widgets/widgetkit.h"

#include <QDebug>
#include <QEvent>
#include <QIcon>
#include <QListView>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DrawRoi;

namespace {

constexpr int kControlHeight = 100;
constexpr int kComboItemHeight = 81;
constexpr int kCaptionPixels = 16;
constexpr int kComboPixels = 21; // SimHei 16 pt
constexpr int kSmallestPixels = 11;
constexpr int kCaptionMargin = 6;
// The narrow drop-down area and padding of the page's combos.
constexpr int kComboArrowWidth = 16;
constexpr int kComboMargin = 8;

QString pageStyle()
{
    return QStringLiteral(
        "DrawROIWidget{background-color:#353D45;}"
        "QToolButton{font-size:16px;color:white;background-color:#4F5963;border:none;padding:0px;}"
        "QToolButton:pressed{background-color:#2687F2;}");
}

} // namespace

DrawROIWidget::DrawROIWidget(EditorHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("_DrawROI_MenuBtn"));
    buildControls();
    // Nothing is chosen before editing starts: no controls until then.
    for (QWidget *control : qAsConst(m_controls))
        control->hide();
    applyDialogStyle(this, pageStyle());
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

bool DrawROIWidget::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        fitTexts();
    return handled;
}

void DrawROIWidget::fitTexts()
{
    for (QWidget *control : qAsConst(m_controls)) {
        if (auto *b = qobject_cast<QToolButton *>(control)) {
            const int pixels = qMax(kSmallestPixels, TextFit::pixelSizeToFit(b->font(), b->text(), b->width() - kCaptionMargin,
                                                                              kCaptionPixels, kSmallestPixels));
            const QString sheet = pixels == kCaptionPixels ? QString() : QStringLiteral("QToolButton{font-size:%1px;}").arg(pixels);
            if (b->styleSheet() != sheet)
                b->setStyleSheet(sheet);
        } else if (auto *combo = qobject_cast<ComboBox *>(control)) {
            // The closed combo fits the choice it shows; its list keeps the
            // full size and is as wide as its widest item needs.
            QFont font = combo->font();
            const int pixels = qMax(kSmallestPixels, TextFit::pixelSizeToFit(font, combo->currentText(),
                                                                             combo->width() - kComboArrowWidth - kComboMargin,
                                                                             kComboPixels, kSmallestPixels));
            if (font.pixelSize() != pixels) {
                font.setPixelSize(pixels);
                combo->setFont(font);
            }
            QFont listFont = combo->listView()->font();
            if (listFont.pixelSize() != kComboPixels) {
                listFont.setPixelSize(kComboPixels);
                combo->listView()->setFont(listFont);
            }
            const QFontMetrics list(listFont);
            int widest = 0;
            for (int i = 0; i < combo->count(); ++i)
                widest = qMax(widest, list.horizontalAdvance(combo->itemText(i)));
            if (combo->listView()->minimumWidth() != widest + 2 * kComboMargin)
                combo->listView()->setMinimumWidth(widest + 2 * kComboMargin);
        }
    }
}

QToolButton *DrawROIWidget::makeButton(const char *objectName, const QString &text, const char *icon)
{
    // Icon above, text below: a tool button lays them out that way. The
    // icons come from the resource names; a build without them shows text.
    auto *button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    button->setMinimumHeight(kControlHeight);
    button->setIcon(QIcon(QString::fromLatin1(icon)));
    button->setIconSize(QSize(50, 50));
    button->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(button);
    m_controls << button;
    return button;
}

ComboBox *DrawROIWidget::makeCombo(const char *objectName)
{
    auto *combo = new ComboBox(this);
    combo->setObjectName(QString::fromLatin1(objectName));
    combo->setMinimumHeight(kControlHeight);
    applyComboStyle(combo, kComboItemHeight);
    applyComboFont(combo, QFont(QStringLiteral("SimHei"), 16));
    // The column is 100 pixels wide: a narrow arrow leaves room for "1 号相机".
    combo->setStyleSheet(combo->styleSheet()
                         + QStringLiteral("QComboBox{padding-left:3px;}QComboBox::drop-down{width:%1px;}")
                               .arg(kComboArrowWidth));
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DrawROIWidget::fitTexts);
    layout()->addWidget(combo);
    m_controls << combo;
    return combo;
}

void DrawROIWidget::buildControls()
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(1);
    const int n = cameraCount();

    connect(makeButton("pCButtonReturn", QStringLiteral("完成设定"), ":/SetSystem.png"), &QToolButton::clicked, this,
            &DrawROIWidget::SlotReturn);

    m_sourceCombo = makeCombo("pComboChangeSource");
    const char *sources[] = {"模板", "实时画面", "最近NG图", "OK图片记录", "NG图片记录"};
    for (int s = kImageSourceTemplates; s <= kImageSourceNgRecords; ++s)
        m_sourceCombo->addItem(QString::fromUtf8(sources[s]), s);
    connect(m_sourceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { SlotChangeSource(m_sourceCombo->itemData(index).toInt()); });

    m_cameraCombo = makeCombo("pComboChangeCamera");
    for (int c = 0; c < n; ++c)
        m_cameraCombo->addItem(QStringLiteral("%1 号相机").arg(c + 1), c);
    if (n > 1)
        m_cameraCombo->addItem(QStringLiteral("全部相机"), n);
    connect(m_cameraCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { SlotChangeCamera(m_cameraCombo->itemData(index).toInt()); });

    m_detectCombo = makeCombo("pComboChangeDetect");
    fillDetectCombo();
    connect(m_detectCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { SlotChangeDetect(m_detectCombo->itemData(index).toInt()); });

    struct Entry
    {
        const char *name;
        const char *text;
        const char *icon;
        void (DrawROIWidget::*slot)();
    };
    const Entry entries[] = {
        {"pCButtonChangeOp", "查看模板", ":/ViewTemp.png", &DrawROIWidget::SlotChangeOp},
        {"pCButtonEditArea", "增减区域", ":/EditArea.png", &DrawROIWidget::SlotChangeOp},
        {"pCButtonNoCheckCur", "不检测此模", ":/DoNotDetectTemp.png", &DrawROIWidget::SlotNoCheckCur},
        {"pCButtonDrawRect", "画矩形", ":/Rectangle.png", &DrawROIWidget::SlotDrawRect},
        {"pCButtonTempLast", "上一张图片", ":/LastPage.png", &DrawROIWidget::SlotTempLast},
        {"pCButtonAddTemp", "添加为模板", ":/AddTemplate.png", &DrawROIWidget::SlotAddTemp},
        {"pCButtonDrawCircle", "画圆形", ":/Circle.png", &DrawROIWidget::SlotDrawCircle},
        {"pCButtonTempNext", "下一张图片", ":/NextPage.png", &DrawROIWidget::SlotTempNext},
        {"pCButtonDrawPloygn", "画多边形", ":/Polygon.png", &DrawROIWidget::SlotDrawPloygn},
        {"pCButtonTempDeleteCur", "删除当前模板", ":/DeleteTemp.png", &DrawROIWidget::SlotTempDeleteCur},
        {"pCButtonDrawHand", "画手势区域", ":/DrawGestureArea.png", &DrawROIWidget::SlotDrawHand},
        {"pCButtonCopyArea", "复制当前区域", ":/CopyArea.png", &DrawROIWidget::SlotCopyArea},
        {"pCButtonDeleteROI", "删除选中区域", ":/DeleteSelect.png", &DrawROIWidget::SlotDeleteROI},
        {"pCButtonReCheck", "重新检测", ":/Retest.png", &DrawROIWidget::SlotReCheck},
        {"pCButtonDeleteAllROI", "删除全部区域", ":/DeleteAll.png", &DrawROIWidget::SlotDeleteAllROI},
        {"pCButtonAutoChange", "实时↔模板", ":/RealTime2Temp.png", &DrawROIWidget::SlotAutoChange},
    };
    for (const Entry &entry : entries) {
        QToolButton *b = makeButton(entry.name, QString::fromUtf8(entry.text), entry.icon);
        connect(b, &QToolButton::clicked, this, entry.slot);
    }
    column->addStretch();
}

void DrawROIWidget::fillDetectCombo()
{
    const QStringList names = ImageSourceListing::detectNames(currentSettings().machineMode);
    for (int d = 0; d < names.size(); ++d)
        m_detectCombo->addItem(names[d], d);
}

QToolButton *DrawROIWidget::button(const QString &objectName) const
{
    return findChild<QToolButton *>(objectName);
}

// ---- state through the host

int DrawROIWidget::cameraCount() const
{
    return m_host.cameraCount();
}

int DrawROIWidget::shownCamera() const
{
    return m_host.editorState().shownCamera;
}

int DrawROIWidget::viewMode() const
{
    return m_host.editorState().viewMode;
}

CammerWidget *DrawROIWidget::shownView() const
{
    const int c = shownCamera();
    return c >= 0 && c < cameraCount() ? m_host.cameraView(c) : nullptr;
}

bool DrawROIWidget::detectInRange(int detect) const
{
    return detect >= 0 && detect < gDetectCount && detect < kDetectPositions;
}

void DrawROIWidget::reloadEditorCopies()
{
    for (int c = 0; c < cameraCount(); ++c) {
        CammerWidget *view = m_host.cameraView(c);
        if (!view || !view->pEditParam || !view->pDetectParam)
            continue;
        view->replaceEditCopy();
        // The dropped edits take their deferred ignore-point clears with them.
        view->regionEditor().discardPendingIgnoreClears();
    }
}

void DrawROIWidget::setCopyFlag(bool on)
{
    for (int c = 0; c < cameraCount(); ++c)
        if (CammerWidget *view = m_host.cameraView(c))
            view->regionEditor().setCopyRequest(on);
}

void DrawROIWidget::setDrawTool(int tool)
{
    for (int c = 0; c < cameraCount(); ++c)
        if (CammerWidget *view = m_host.cameraView(c))
            view->regionEditor().setTool(tool);
}

void DrawROIWidget::cancelEditing(CammerWidget *view)
{
    view->ClearSelection();
    view->RefreshEditPanel();
}

void DrawROIWidget::setPolygonText(int entry)
{
    if (QToolButton *b = button(QStringLiteral("pCButtonDrawPloygn")))
        b->setText(uiText(entry));
}

void DrawROIWidget::setComboQuietly(ComboBox *combo, int index)
{
    if (index < 0)
        return;
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

void DrawROIWidget::reportFailure(const QString &message)
{
    qCritical().noquote() << "region editor:" << message;
    DialogSeam::warn(message, this);
}

// ---- entering and leaving

void DrawROIWidget::refreshEditing()
{
    reloadEditCopies = true;
    editPage = 0;
    reloadEditorCopies();

    const SysParam &p = currentSettings();
    CycleState &s = m_host.editorState();
    int d = s.curDetect;
    if (s.viewMode != ViewNgAlarm)
        d = editedPositionOnEntry(d, p, gDetectCount);
    m_host.setEditedDetect(d);

    // Both run the detection slot when they change its choice.
    m_detectCombo->setCurrentIndex(m_host.editedDetect());
    m_host.pickerClickDetect(m_host.editedDetect());

    const int wanted = s.viewMode == ViewNgAlarm ? kImageSourceLive : kImageSourceTemplates;
    if (m_sourceCombo->currentIndex() == wanted)
        SlotChangeSource(wanted);
    else
        m_sourceCombo->setCurrentIndex(wanted);
}

void DrawROIWidget::leaveEditing()
{
    m_host.editorState().viewMode = ViewNormal;
    for (int c = 0; c < cameraCount(); ++c)
        if (CammerWidget *view = m_host.cameraView(c))
            view->ClearSelection();
    hide();
    for (int c = 0; c < cameraCount(); ++c) {
        if (CammerWidget *view = m_host.cameraView(c)) {
            view->RefreshEditPanel();
            view->repaintView();
        }
    }
}
