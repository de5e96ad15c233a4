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
#include "mainwindow/editor/regionsaving.h"
#include "records/imagearchive.h"
#include "widgets/framestyle.h"
#include "widgets/textfit.h"
#include "widgets/widgetkit.h"

#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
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

// ---- picture source

void DrawROIWidget::SlotChangeSource(int source)
{
    const int previous = gImageSource;
    gImageSource = source;
    setCopyFlag(false);
    if (viewMode() == ViewNgAlarm) {
        // Templates during an alarm are regions that can be edited: without
        // a login the picture stays what it was.
        if (source == kImageSourceTemplates && m_host.checkOperatorLevel() <= 0) {
            gImageSource = previous;
            if (previous >= 0) {
                setComboQuietly(m_sourceCombo, m_sourceCombo->findData(previous));
                m_host.pickerShowSource(previous);
            }
            qInfo() << "region editor: templates refused without a login; source stays" << previous;
            return;
        }
        if (source != kImageSourceLive) {
            m_host.setOutput(2, false);
            m_host.commitOutputs();
        }
    }

    for (int c = 0; c < cameraCount(); ++c) {
        if (CammerWidget *view = m_host.cameraView(c)) {
            view->shownTemplate = 0;
            cancelEditing(view);
        }
    }

    const int n = cameraCount();
    CycleState &s = m_host.editorState();
    const int upper = source == kImageSourceLive ? n : n - 1;
    if (s.shownCamera < 0 || s.shownCamera > upper) {
        s.shownCamera = 0;
        m_host.changeCammer();
    }
    setComboQuietly(m_cameraCombo, m_cameraCombo->findData(s.shownCamera));
    // A source chosen in the image-source browser shows on the combo too.
    setComboQuietly(m_sourceCombo, m_sourceCombo->findData(source));

    if (QToolButton *b = button(QStringLiteral("pCButtonTempLast")))
        b->setText(uiText(59));
    if (QToolButton *b = button(QStringLiteral("pCButtonTempNext")))
        b->setText(uiText(62));

    switch (source) {
    case kImageSourceTemplates:
        showTemplateSource();
        break;
    case kImageSourceLive:
        if (s.viewMode == ViewNgAlarm) {
            for (int c = 0; c < n; ++c)
                if (CammerWidget *view = m_host.cameraView(c))
                    view->blinkPhase = 0;
        }
        emit recentNgImg(QStringLiteral("实时画面"));
        break;
    case kImageSourceRecentNg:
        showRecentNgSource();
        break;
    case kImageSourceOkRecords:
    case kImageSourceNgRecords:
        showRecordSource(source);
        break;
    default:
        break;
    }
    SlotChangePage();
}

void DrawROIWidget::showTemplateSource()
{
    setPolygonText(53);
    if (QToolButton *b = button(QStringLiteral("pCButtonTempLast")))
        b->setText(uiText(559));
    if (QToolButton *b = button(QStringLiteral("pCButtonTempNext")))
        b->setText(uiText(560));
    setDrawTool(kToolNone);
    if (reloadEditCopies) {
        reloadEditCopies = false;
        reloadEditorCopies();
    }
    if (CammerWidget *view = shownView())
        showTemplate(*view, view->shownTemplate);
}

void DrawROIWidget::showTemplate(CammerWidget &view, int slot)
{
    const int d = m_host.editedDetect();
    if (!detectInRange(d))
        return;
    view.shownTemplate = slot;
    copyTemplateToDisplay(view, d, slot);
    GetTempTIme(view.cameraIndex, d, slot);
    emit recentNgImg(QStringLiteral("模板数 %1 / %2   %3")
                         .arg(slot + 1)
                         .arg(view.templateCount[size_t(d)])
                         .arg(gTemplateTime));
    view.repaintView();
}

void DrawROIWidget::showRecentNgSource()
{
    CammerWidget *view = shownView();
    const int d = m_host.editedDetect();
    if (!view || !detectInRange(d))
        return;
    view->editorValue = 0;
    showRingSlot(*view);
    const int captured = qMin(view->rawRingIndex[size_t(d)], kRawRingSlots);
    emit recentNgImg(uiText(314).arg(RegionSaving::positionName(currentSettings().machineMode, d)).arg(1).arg(captured));
}

void DrawROIWidget::showRingSlot(CammerWidget &view)
{
    const std::vector<uint8_t> *frame = ringFrame(view, m_host.editedDetect());
    if (frame && frame->size() == view.displayFrame.size())
        view.displayFrame = *frame;
    view.repaintView();
}

void DrawROIWidget::showRecordSource(int source)
{
    recordKind = source == kImageSourceOkRecords ? 1 : 0;
    recordIndex = 0;
    LoadPic();
    emit recentNgImg(recordStatus(source));
    if (CammerWidget *view = shownView())
        view->repaintView();
}

QString DrawROIWidget::recordStatus(int source) const
{
    const QString kind = source == kImageSourceOkRecords ? QStringLiteral("OK") : QStringLiteral("NG");
    if (recordCount == 0)
        return QStringLiteral("%1记录共0张图片").arg(kind);
    return QStringLiteral("%1记录共%2张图片 当前为第%3张 %4").arg(kind).arg(recordCount).arg(recordIndex + 1).arg(recordName);
}

void DrawROIWidget::LoadPic()
{
    const int n = cameraCount();
    recordCamera = shownCamera() >= 0 && shownCamera() < n ? shownCamera() : 0;
    const int d = m_host.editedDetect();
    recordDetect = detectInRange(d) ? d : 0;
    const bool ng = recordKind == 0;
    const QVector<ImageSourceListing::Entry> files = ImageSourceListing::archiveFiles(recordCamera, recordDetect, ng);
    recordCount = files.size();
    if (recordCount == 0) {
        recordIndex = 0;
        recordName.clear();
        recordImage = QImage();
    } else {
        recordIndex = qBound(0, recordIndex, recordCount - 1);
        const QString fileName = files[recordIndex].fileName;
        recordName = fileName.endsWith(QStringLiteral(".jpg")) ? fileName.chopped(4) : fileName;
        const QString path = QDir(ImageArchive::folderPath(recordCamera, recordDetect, ng)).filePath(fileName);
        recordImage = QImage(path);
        if (recordImage.isNull())
            qWarning().noquote() << "region editor: record picture" << path << "cannot be read";
    }
    if (CammerWidget *view = m_host.cameraView(recordCamera))
        view->setRecordImage(recordImage);
}

// ---- page layout

void DrawROIWidget::SlotChangePage()
{
    for (QWidget *control : m_controls)
        control->hide();
    const bool severalCameras = cameraCount() > 1;
    QList<QWidget *> shown;
    auto add = [&](const char *name) {
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            shown << w;
    };
    auto cameraChoice = [&] {
        if (severalCameras)
            shown << m_cameraCombo;
    };
    const bool alarm = viewMode() == ViewNgAlarm;
    switch (gImageSource) {
    case kImageSourceTemplates:
        cameraChoice();
        shown << m_detectCombo;
        add("pCButtonReturn");
        shown << m_sourceCombo;
        if (editPage == 0) {
            for (const char *name : {"pCButtonEditArea", "pCButtonTempLast", "pCButtonTempNext", "pCButtonTempDeleteCur"})
                add(name);
            if (alarm)
                add("pCButtonAutoChange");
        } else {
            for (const char *name : {"pCButtonChangeOp", "pCButtonDrawRect", "pCButtonDrawCircle", "pCButtonDrawPloygn",
                                     "pCButtonDrawHand", "pCButtonCopyArea", "pCButtonDeleteROI", "pCButtonDeleteAllROI"})
                add(name);
        }
        break;
    case kImageSourceLive:
        shown << m_sourceCombo;
        cameraChoice();
        if (alarm) {
            for (const char *name : {"pCButtonAddTemp", "pCButtonNoCheckCur", "pCButtonAutoChange", "pCButtonReCheck"})
                add(name);
        } else {
            add("pCButtonReturn");
        }
        break;
    case kImageSourceRecentNg:
        shown << m_sourceCombo;
        cameraChoice();
        shown << m_detectCombo;
        for (const char *name : {"pCButtonReturn", "pCButtonTempLast", "pCButtonTempNext", "pCButtonAddTemp"})
            add(name);
        break;
    case kImageSourceOkRecords:
    case kImageSourceNgRecords:
        shown << m_sourceCombo;
        cameraChoice();
        shown << m_detectCombo;
        for (const char *name : {"pCButtonReturn", "pCButtonTempLast", "pCButtonTempNext"})
            add(name);
        break;
    default:
        break;
    }
    for (QWidget *w : shown)
        w->show();
    // The choices on the combos may have changed quietly.
    fitTexts();
}

void DrawROIWidget::SlotChangeOp()
{
    editPage = 1 - editPage;
    SlotChangePage();
}

// ---- camera and position

void DrawROIWidget::SlotChangeCamera(int camera)
{
    const int n = cameraCount();
    if (camera < 0)
        camera = 0;
    if (camera >= n)
        camera = n <= 1 ? 0 : (gImageSource == kImageSourceLive ? n : n - 1);
    m_host.editorState().shownCamera = camera;
    m_host.changeCammer();
    SlotChangeSource(gImageSource);
}

void DrawROIWidget::SlotChangeDetect(int detect)
{
    const bool sourceTakesPosition = gImageSource == kImageSourceTemplates || gImageSource == kImageSourceRecentNg
        || gImageSource == kImageSourceOkRecords || gImageSource == kImageSourceNgRecords;
    CammerWidget *view = shownView();
    if (!view || !sourceTakesPosition || !detectInRange(detect))
        return;
    setCopyFlag(false);
    const SysParam &p = currentSettings();
    const bool twoSides = isTwoSided(p.machineMode);
    const int half = twoSides ? (detect & 1) : detect;
    if (half == 0 && p.productCheck == 0) {
        DialogSeam::warn(uiText(118), this);
        m_detectCombo->setCurrentIndex(1);
        return;
    }
    if (p.syncCavityToProduct != 0 && gImageSource == kImageSourceTemplates && !m_syncNoteShown) {
        if (half > 0 && p.detectEnable[0] != 0 && p.machineMode == MachineMode::Standard) {
            m_syncNoteShown = true;
            DialogSeam::warn(uiText(119), this);
        } else if (twoSides && detect > 1) {
            m_syncNoteShown = true;
            DialogSeam::warn(uiText(371), this);
        }
    }
    view->ClearSelection();
    m_host.setEditedDetect(detect);
    SlotChangeSource(gImageSource);
}
