// The main window's region editor: the page in the side menu, the
// image-source browser, what the page reaches of the window (EditorHost),
// and entering region editing from the side menu.
#include "mainwindow/mojuwizard.h"

#include "foundation/sysparam.h"
#include "machine/controlport.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "records/operationlog.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"

#include <QDebug>
#include <QSignalBlocker>

namespace {

class WindowEditorHost : public EditorHost
{
public:
    explicit WindowEditorHost(MoJuWizard &w) : w(w) {}

    int cameraCount() const override { return gCameraCount; }
    CammerWidget *cameraView(int camera) const override
    {
        return camera >= 0 && camera < gCameraCount ? w.cameraView(camera) : nullptr;
    }
    CycleState &editorState() override { return w.cycleState; }
    int editedDetect() const override { return w.editDetect; }
    void setEditedDetect(int detect) override { w.editDetect = detect; }

    int checkOperatorLevel() override { return w.CheckOperatorLevel(); }
    bool passwordBoxAccepted() override
    {
        OperatorActions::runPasswordPrompt();
        return w.AccessLevel > 0;
    }
    bool doorOpened() const override { return gDoorOpened != 0; }

    void changeCammer() override { w.ChangeCammer(); }
    void setViewMode(int mode) override { w.SetViewMode(mode); }
    bool insertRecord(const QString &text) override
    {
        if (!w.operationLog()) {
            qWarning().noquote() << "operation log not open, line dropped:" << text;
            return false;
        }
        return w.operationLog()->InsertRecord(text, w.AccessLevel);
    }
    void repaintWindow() override { w.update(); }
    void hideCharKeyboard() override
    {
        if (gNumCharInput)
            gNumCharInput->HideUpdate();
    }

    void hideImagePicker() override
    {
        if (w.imagePicker)
            w.imagePicker->hide();
    }
    void pickerClickDetect(int detect) override
    {
        if (w.imagePicker)
            w.imagePicker->clickDetect(detect);
    }
    void pickerShowSource(int source) override
    {
        if (!w.imagePicker)
            return;
        const QSignalBlocker quiet(w.imagePicker);
        w.imagePicker->clickSource(source);
    }

    void setOutput(int output, bool level) override
    {
        if (gControlPort)
            gControlPort->setOutput(output, level);
    }
    void commitOutputs() override
    {
        if (gControlPort)
            gControlPort->commitOutputs();
    }
    void reCheck() override
    {
        if (w.cycle())
            w.cycle()->reCheck();
    }
    void resetRun() override { w.ResetRun(); }
    void checkNG(bool isClearNG) override { w.CheckNG(isClearNG); }
    void backTrain() override { w.BackTrain(); }

private:
    MoJuWizard &w;
};

} // namespace

DrawROIWidget *MoJuWizard::buildEditor()
{
    m_editorHost = std::make_unique<WindowEditorHost>(*this);
    imagePicker = new ImagePickForm(ImagePickContext::ofWindow(*m_editorHost, *this));
    imagePicker->setObjectName(QStringLiteral("pImgForm"));
    imagePicker->hide();
    roiEditor = new DrawROIWidget(*m_editorHost);
    connect(roiEditor, &DrawROIWidget::recentNgImg, this, [this](const QString &text) {
        if (!cameraBox)
            return;
        for (int c = 0; c < cameraBox->cameraCount(); ++c) {
            if (shownCamera == gCameraCount || shownCamera == c)
                cameraBox->dataWidget(c)->showRoiTitle()->setImageInfo(text);
        }
    });
    connect(imagePicker, &ImagePickForm::sourceChange, roiEditor, &DrawROIWidget::SlotChangeSource);
    connect(imagePicker, &ImagePickForm::cameraChange, roiEditor, &DrawROIWidget::SlotChangeCamera);
    connect(imagePicker, &ImagePickForm::detectChange, roiEditor, &DrawROIWidget::SlotChangeDetect);
    connect(imagePicker, &ImagePickForm::imageChange, roiEditor, &DrawROIWidget::SlotTempList);
    return roiEditor;
}

void MoJuWizard::releaseEditor()
{
    // The page reaches the window through the host: both go before the
    // views and the cycle. The browser is a window of its own.
    delete imagePicker;
    imagePicker = nullptr;
    delete sideMenu;
    sideMenu = nullptr;
    roiEditor = nullptr;
    m_editorHost.reset();
}

bool MoJuWizard::editorVisible() const
{
    // Counts as on screen when it is the side menu's page, also before the
    // window itself is shown.
    return sideMenu && roiEditor && roiEditor->isVisibleTo(const_cast<MoJuWizard *>(this));
}

void MoJuWizard::toggleImagePicker(QWidget *title)
{
    if (!imagePicker)
        return;
    if (imagePicker->isVisible()) {
        imagePicker->hide();
        return;
    }
    imagePicker->move(0, title ? title->height() : 0);
    imagePicker->setWindowModality(Qt::WindowModal);
    imagePicker->show();
}

void MoJuWizard::SlotAdjustArea()
{
    if (!OperatorActions::adjustAreaAllowed(editorVisible(), viewMode) || CheckOperatorLevel() <= 0)
        return;
    if (imagePicker) {
        imagePicker->clickSource(0);
        imagePicker->clickCamera(shownCamera);
    }
    if (roiEditor)
        roiEditor->refreshEditing();
    viewMode = ViewEditing;
    SetViewMode(ViewEditing);
}
