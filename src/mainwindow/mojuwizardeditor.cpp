// The main window's region editor: the page in the side menu, the
// image-source browser and entering region editing from the side menu.
#include "mainwindow/mojuwizard.h"

#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/hosts/windoweditorhost.h"
#include "mainwindow/sidemenu/menubtnwidget.h"

DrawROIWidget *MoJuWizard::buildEditor()
{
    m_editorHost = std::make_unique<WindowEditorHost>(*this);
    m_imagePicker = new ImagePickForm(ImagePickContext::ofWindow(*m_editorHost, *this));
    m_imagePicker->setObjectName(QStringLiteral("pImgForm"));
    m_imagePicker->hide();
    m_roiEditor = new DrawROIWidget(*m_editorHost);
    connect(m_roiEditor, &DrawROIWidget::recentNgImg, this, [this](const QString &text) {
        if (!m_cameraBox)
            return;
        for (int c = 0; c < m_cameraBox->cameraCount(); ++c) {
            if (m_cycleState.shownCamera == gCameraCount || m_cycleState.shownCamera == c)
                m_cameraBox->dataWidget(c)->showRoiTitle()->setImageInfo(text);
        }
    });
    connect(m_imagePicker, &ImagePickForm::sourceChange, m_roiEditor, &DrawROIWidget::SlotChangeSource);
    connect(m_imagePicker, &ImagePickForm::cameraChange, m_roiEditor, &DrawROIWidget::SlotChangeCamera);
    connect(m_imagePicker, &ImagePickForm::detectChange, m_roiEditor, &DrawROIWidget::SlotChangeDetect);
    connect(m_imagePicker, &ImagePickForm::imageChange, m_roiEditor, &DrawROIWidget::SlotTempList);
    return m_roiEditor;
}

void MoJuWizard::releaseEditor()
{
    // The page reaches the window through the host: both go before the
    // views and the cycle. The browser is a window of its own.
    delete m_imagePicker;
    m_imagePicker = nullptr;
    delete m_sideMenu;
    m_sideMenu = nullptr;
    m_roiEditor = nullptr;
    m_editorHost.reset();
}

bool MoJuWizard::editorVisible() const
{
    // Counts as on screen when it is the side menu's page, also before the
    // window itself is shown.
    return m_sideMenu && m_roiEditor && m_roiEditor->isVisibleTo(const_cast<MoJuWizard *>(this));
}

void MoJuWizard::toggleImagePicker(QWidget *title)
{
    if (!m_imagePicker)
        return;
    if (m_imagePicker->isVisible()) {
        m_imagePicker->hide();
        return;
    }
    m_imagePicker->move(0, title ? title->height() : 0);
    m_imagePicker->setWindowModality(Qt::WindowModal);
    m_imagePicker->show();
}

void MoJuWizard::SlotAdjustArea()
{
    if (!OperatorActions::adjustAreaAllowed(editorVisible(), m_cycleState.viewMode) || CheckOperatorLevel() <= 0)
        return;
    if (m_imagePicker) {
        m_imagePicker->clickSource(kImageSourceTemplates);
        m_imagePicker->clickCamera(m_cycleState.shownCamera);
    }
    if (m_roiEditor)
        m_roiEditor->refreshEditing();
    m_cycleState.viewMode = ViewEditing;
    SetViewMode(ViewEditing);
}
