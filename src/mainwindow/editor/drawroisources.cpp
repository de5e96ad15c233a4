// The picture sources of the editor page (templates, live picture, recent
// NG, the OK and NG records), the camera and position choices that change
// what they show, and the controls each source offers; apart from the
// page's construction and its state through the host.
#include "mainwindow/editor/drawroiwidget.h"

#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/boardoutputs.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/drawroishared.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/imagesourcelisting.h"
#include "mainwindow/editor/regionsaving.h"
#include "records/imagearchive.h"
#include "widgets/widgetkit.h"

#include <QDebug>
#include <QDir>
#include <QToolButton>

using namespace DrawRoi;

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
            m_host.setOutput(ioout::Alarm, false);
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
