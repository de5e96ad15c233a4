// Templates, the release of cameras for the current mould and the re-check.
#include "mainwindow/editor/drawroiwidget.h"

#include "detect/detectalgorithm.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/drawroishared.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/imagesourcelisting.h"
#include "mainwindow/editor/templateslots.h"
#include "widgets/widgetkit.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace DrawRoi;

void DrawROIWidget::GetTempTIme(int c, int d, int n)
{
    const QFileInfo file(TemplateStore::templatePath(c, d, n));
    gTemplateTime = file.exists() ? file.lastModified().toString(QString::fromLatin1(ImageSourceListing::kTimeFormat))
                                  : QString();
}

// ---- browsing

namespace {
enum class Step { Back, On };
}

static int ringStep(int value, int captured, Step step)
{
    const int m = qMin(captured, kRawRingSlots);
    if (m <= 0)
        return 0;
    if (step == Step::Back)
        return value - 1 < 0 ? m - 1 : value - 1;
    return value + 1 >= m ? 0 : value + 1;
}

// Back or on through the pictures of the current source, wrapping.
void DrawROIWidget::stepPicture(CammerWidget &view, int d, bool back)
{
    switch (gImageSource) {
    case kImageSourceTemplates: {
        const int slot = back ? TemplateSlots::previousPresent(view, d, view.shownTemplate)
                              : TemplateSlots::nextPresent(view, d, view.shownTemplate);
        if (slot >= 0)
            showTemplate(view, slot);
        break;
    }
    case kImageSourceRecentNg:
        view.editorValue = ringStep(view.editorValue, view.rawRingIndex[size_t(d)], back ? Step::Back : Step::On);
        showRingSlot(view);
        break;
    case kImageSourceOkRecords:
    case kImageSourceNgRecords:
        stepRecord(back ? -1 : 1);
        break;
    default:
        break;
    }
}

void DrawROIWidget::SlotTempLast()
{
    CammerWidget *view = shownView();
    const int d = m_host.editedDetect();
    if (view && view->shownTemplate >= 0 && view->shownTemplate < gMaxTemplates && detectInRange(d))
        stepPicture(*view, d, true);
}

void DrawROIWidget::SlotTempNext()
{
    CammerWidget *view = shownView();
    const int d = m_host.editedDetect();
    if (view && view->shownTemplate >= 0 && view->shownTemplate < gMaxTemplates && detectInRange(d))
        stepPicture(*view, d, false);
}

void DrawROIWidget::stepRecord(int by)
{
    CammerWidget *view = shownView();
    if (!view || recordCount <= 0)
        return;
    recordIndex = (recordIndex + by + recordCount) % recordCount;
    LoadPic();
    emit recentNgImg(recordStatus(gImageSource));
    view->repaintView();
}

void DrawROIWidget::SlotTempList(int row)
{
    CammerWidget *view = shownView();
    const int d = m_host.editedDetect();
    if (!view || view->shownTemplate < 0 || view->shownTemplate >= gMaxTemplates || !detectInRange(d))
        return;
    if (gImageSource == kImageSourceTemplates) {
        // The browser passes the slot named in the pressed file's name (its
        // rows are in name order, with gaps); a slot beyond the store, from
        // a file left by a larger setting, has nothing to show.
        const int slot = row;
        if (slot < 0 || slot >= TemplateSlots::slotCount(*view, d)) {
            qInfo() << "region editor: template slot" << slot << "is not in the store";
            return;
        }
        showTemplate(*view, slot);
    } else if ((gImageSource == kImageSourceOkRecords || gImageSource == kImageSourceNgRecords) && recordCount > 0) {
        if (row < 0 || row >= recordCount)
            return;
        recordIndex = row;
        LoadPic();
        emit recentNgImg(recordStatus(gImageSource));
        view->repaintView();
    }
}

// ---- deleting

void DrawROIWidget::SlotTempDeleteCur()
{
    CammerWidget *view = shownView();
    const int d = m_host.editedDetect();
    if (!view || !detectInRange(d))
        return;
    if (view->shownTemplate == 0) {
        DialogSeam::warn(uiText(68), this);
        return;
    }
    if (DialogSeam::ask(uiText(69), nullptr) != 1)
        return;
    const int slot = view->shownTemplate;
    const TemplateSlots::DeleteResult result = TemplateSlots::deleteSlot(*view, d, slot);
    if (result == TemplateSlots::DeleteResult::Absent || result == TemplateSlots::DeleteResult::FirstTemplate)
        return;
    retrainPending[size_t(view->cameraIndex)] = true;
    if (result == TemplateSlots::DeleteResult::FileKept)
        reportFailure(QStringLiteral("模板文件 %1 删除失败！").arg(TemplateStore::templatePath(view->cameraIndex, d, slot)));
    SlotTempNext();
    recordLine(uiText(70).arg(view->cameraIndex + 1).arg(slot + 1));
}

void DrawROIWidget::SlotTempDeleteAll()
{
    QStringList kept;
    for (int c = 0; c < cameraCount(); ++c) {
        CammerWidget *view = m_host.cameraView(c);
        if (!view)
            continue;
        view->shownTemplate = 0;
        for (int d = 0; d < gDetectCount && d < kDetectPositions; ++d) {
            if (size_t(d) < view->templatePresent.size()) {
                std::vector<int32_t> &present = view->templatePresent[size_t(d)];
                for (size_t slot = 1; slot < present.size(); ++slot) {
                    present[slot] = 0;
                    view->templates[size_t(d)][slot].clear();
                }
                view->templateCount[size_t(d)] = 1;
            }
            QDir folder(TemplateStore::folderPath(c, d));
            for (const QString &name : folder.entryList({QStringLiteral("template*")}, QDir::Files)) {
                if (!folder.remove(name))
                    kept << folder.filePath(name);
            }
        }
        retrainPending[size_t(c)] = true;
    }
    if (!kept.isEmpty())
        reportFailure(QStringLiteral("以下模板文件删除失败：\n%1").arg(kept.join(QLatin1Char('\n'))));
    recordLine(uiText(71));
}

void DrawROIWidget::recordLine(const QString &text)
{
    if (!m_host.insertRecord(text))
        reportFailure(QStringLiteral("操作记录写入失败：%1").arg(text));
}

// ---- the operator's checks of the alarm actions

bool DrawROIWidget::passwordCheck(bool ownPasswordSwitch)
{
    if (ownPasswordSwitch && currentSettings().passwordEnabled == 0)
        return m_host.passwordBoxAccepted();
    return m_host.checkOperatorLevel() > 0;
}

// ---- adding

void DrawROIWidget::SlotAddTemp()
{
    m_host.hideImagePicker();
    const SysParam &p = currentSettings();
    CycleState &s = m_host.editorState();
    const bool alarmLive = s.viewMode == ViewNgAlarm && gImageSource == kImageSourceLive;
    if (alarmLive) {
        CammerWidget *view = shownView();
        if (!view || view->cameraOk) {
            DialogSeam::warn(uiText(107), this);
            return;
        }
        if (!m_host.doorOpened() && p.doorClearsAlarm != 0) {
            DialogSeam::warn(uiText(195), this);
            return;
        }
    }
    if (gMaxTemplates <= 1) {
        DialogSeam::warn(uiText(258), this);
        return;
    }
    if (!passwordCheck(p.addTemplatePassword != 0))
        return;
    const int position = alarmLive ? s.curDetect : m_host.editedDetect();
    if (DialogSeam::ask(uiText(108), nullptr) != 1)
        return;
    CammerWidget *view = shownView();
    const bool sourceFits = (s.viewMode == ViewNgAlarm && (gImageSource == kImageSourceLive || gImageSource == kImageSourceRecentNg))
        || (s.viewMode == ViewEditing && gImageSource == kImageSourceRecentNg);
    if (!view || !sourceFits || !detectInRange(position))
        return;

    const int c = view->cameraIndex;
    const std::vector<uint8_t> *picture = &view->correctedFrame;
    if (gImageSource != kImageSourceLive)
        picture = ringSlotCaptured(*view, m_host.editedDetect()) ? ringFrame(*view, m_host.editedDetect()) : nullptr;
    if (!picture || picture->size() != size_t(view->frameLength())) {
        reportFailure(QStringLiteral("%1号相机没有可添加为模板的图片！").arg(c + 1));
        return;
    }
    const TemplateSlots::AddResult added = TemplateSlots::addTemplate(*view, position, picture->data());
    if (added.slot < 0) {
        reportFailure(QStringLiteral("%1号相机的模板添加失败！").arg(c + 1));
        return;
    }
    recordLine(uiText(109).arg(c + 1));
    if (!added.saved)
        reportFailure(QStringLiteral("模板文件 %1 写入失败，重启后该模板将丢失！")
                          .arg(TemplateStore::templatePath(c, position, added.slot)));

    if (gImageSource == kImageSourceLive) {
        if (view->pDetectAlgorithm)
            view->pDetectAlgorithm->trainPosition(s.curDetect);
        view->detectDone[size_t(position)] = true;
        if (c < kCycleCameras && s.curDetect >= 0 && s.curDetect < kCyclePositions
            && s.imageState[c][s.curDetect] == ImageNgHeld)
            s.imageState[c][s.curDetect] = ImageNgTemplate;
        SlotReCheck();
    } else {
        retrainPending[size_t(c)] = true;
    }
}

// ---- releasing cameras for this mould

void DrawROIWidget::SlotNoCheckCur()
{
    m_host.hideImagePicker();
    const SysParam &p = currentSettings();
    if (!passwordCheck(p.noDetectPassword != 0))
        return;
    if (!m_host.doorOpened() && p.doorClearsAlarm != 0) {
        DialogSeam::warn(uiText(195), this);
        return;
    }
    CycleState &s = m_host.editorState();
    const int n = cameraCount();
    const int d = s.curDetect;
    const bool positionValid = d >= 0 && d < kCyclePositions;
    if (s.shownCamera == n) {
        if (DialogSeam::ask(uiText(102), nullptr) != 1)
            return;
        SlotSaveData();
        gImageSource = kImageSourceNormal;
        m_host.resetRun();
        for (int c = 0; c < n && c < kCycleCameras && positionValid; ++c) {
            if (s.imageState[c][d] == ImageNgHeld)
                s.imageState[c][d] = ImageNgSkipped;
        }
        m_host.checkNG(true);
        recordLine(uiText(103));
        return;
    }
    CammerWidget *view = shownView();
    if (!view)
        return;
    if (view->cameraOk && s.anyCameraNg) {
        DialogSeam::warn(uiText(107), this);
        return;
    }
    const int c = view->cameraIndex;
    if (DialogSeam::ask(uiText(105).arg(c + 1), nullptr) != 1)
        return;
    if (positionValid) {
        view->detectDone[size_t(d)] = true;
        if (c < kCycleCameras && s.imageState[c][d] == ImageNgHeld)
            s.imageState[c][d] = ImageNgSkipped;
    }
    recordLine(uiText(106).arg(c + 1));
    SlotReCheck();
}

// ---- re-check

void DrawROIWidget::SlotReCheck()
{
    m_reCheckPrepared = false;
    m_host.reCheck();
}

void DrawROIWidget::prepareReCheck()
{
    m_reCheckCamera = shownCamera();
    m_reCheckPrepared = true;
    SlotSaveData();
}

void DrawROIWidget::finishReCheck()
{
    CycleState &s = m_host.editorState();
    const int n = cameraCount();
    const int b = m_reCheckPrepared ? m_reCheckCamera : s.shownCamera;
    m_reCheckPrepared = false;
    if (b >= 0 && b < n && s.viewMode == ViewNgAlarm && gImageSource == kImageSourceLive) {
        int chosen = b;
        for (int k = 0; k < n; ++k) {
            const int c = (b + k) % n;
            CammerWidget *view = m_host.cameraView(c);
            if (view && !view->cameraOk) {
                chosen = c;
                break;
            }
        }
        s.shownCamera = chosen;
        m_host.changeCammer();
        setComboQuietly(cameraCombo(), cameraCombo()->findData(chosen));
    }
    if (s.viewMode != ViewNgAlarm)
        gImageSource = kImageSourceNormal;
}
