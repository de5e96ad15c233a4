// Making the edits effective (SlotSaveData) and leaving the page (SlotReturn).
#include "mainwindow/editor/drawroiwidget.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/drawroishared.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/regionsaving.h"
#include "mainwindow/regions/regioncopies.h"
#include "widgets/widgetkit.h"

#include <QDebug>

using namespace DrawRoi;

namespace {

// The operation log as RegionSaving writes it.
class HostRecordSink : public RecordSink
{
public:
    explicit HostRecordSink(EditorHost &host) : host(host) {}
    bool insertRecord(const QString &line) override { return host.insertRecord(line); }

private:
    EditorHost &host;
};

} // namespace

void DrawROIWidget::SlotSaveData()
{
    std::vector<int> changed;
    for (int c = 0; c < cameraCount(); ++c) {
        CammerWidget *view = m_host.cameraView(c);
        if (view && view->pDetectParam && view->pEditParam && !view->pDetectParam->equals(*view->pEditParam))
            changed.push_back(c);
    }
    // One question for every camera; a declined save keeps the edits in the
    // editor copies until editing is entered again.
    if (!changed.empty() && DialogSeam::ask(QStringLiteral("是否保存参数的修改？"), nullptr) == 1) {
        for (int c : changed)
            saveCameraEdits(c);
    }
    retrainFlaggedCameras();
}

bool DrawROIWidget::saveCameraEdits(int c)
{
    CammerWidget &view = *m_host.cameraView(c);
    const SysParam &p = settings();
    HostRecordSink sink(m_host);
    RegionEditor &editor = view.regionEditor();
    const RegionSaving::CameraSaveResult result =
        RegionSaving::saveCamera(*view.pDetectParam, *view.pEditParam, p.machineMode, gDetectCount,
                                 m_host.regionStore(), sink, &view, editor.pendingIgnoreClears());
    if (!result.stored) {
        reportFailure(QStringLiteral("%1号相机的区域参数保存失败，修改未生效！").arg(c + 1));
        return false;
    }
    editor.discardPendingIgnoreClears();
    if (!result.ignorePointsSaved)
        reportFailure(QStringLiteral("%1号相机的忽略点图片保存失败！").arg(c + 1));
    if (result.linesFailed > 0)
        reportFailure(QStringLiteral("%1号相机的%2条操作记录写入失败！").arg(c + 1).arg(result.linesFailed));

    view.CopyMasksFromEditor();
    if (RegionCopies::cavityFollowsProduct(p)) {
        view.CopyPara();
        view.replaceEditCopy();
        // The stored set must be the one the following positions now share.
        if (!m_host.regionStore().store(*view.pDetectParam))
            reportFailure(QStringLiteral("%1号相机的同步区域参数保存失败！").arg(c + 1));
    }
    retrainPending[size_t(c)] = true;
    if (result.positionSetup && view.pDetectAlgorithm) {
        for (int j = 0; j < gDetectCount && j < kDetectPositions; ++j) {
            if (p.detectEnable[j] == 0)
                continue;
            view.pDetectAlgorithm->setupAligner(j);
            view.pDetectAlgorithm->setupLocator(j);
        }
    }
    return true;
}

void DrawROIWidget::retrainFlaggedCameras()
{
    const SysParam &p = settings();
    for (int c = 0; c < cameraCount() && c < int(retrainPending.size()); ++c) {
        if (!retrainPending[size_t(c)])
            continue;
        retrainPending[size_t(c)] = false;
        CammerWidget *view = m_host.cameraView(c);
        if (!view || !view->pDetectAlgorithm)
            continue;
        for (int j = 0; j < gDetectCount && j < kDetectPositions; ++j) {
            if (p.detectEnable[j] != 0)
                view->pDetectAlgorithm->trainPosition(j);
        }
    }
}

void DrawROIWidget::SlotReturn()
{
    m_host.hideCharKeyboard();
    m_host.hideImagePicker();
    for (int c = 0; c < cameraCount(); ++c) {
        if (CammerWidget *view = m_host.cameraView(c)) {
            view->shownTemplate = 0;
            view->ClearSelection();
            view->RefreshEditPanel();
        }
    }
    SlotSaveData();

    CycleState &s = m_host.editorState();
    if (s.viewMode == ViewNgAlarm) {
        sourceCombo()->setCurrentIndex(kImageSourceLive);
    } else {
        setCopyFlag(false);
        gImageSource = kImageSourceNormal;
        leaveEditing();
        if (s.regionEditing) {
            s.regionEditing = false;
            m_host.backTrain();
        }
    }
    for (int c = 0; c < cameraCount(); ++c)
        if (CammerWidget *view = m_host.cameraView(c))
            view->PassRegionsToCamera();
    m_host.setViewMode(s.viewMode);
}
