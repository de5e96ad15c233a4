#include "settings/systemparamdialog.h"

#include "foundation/texttable.h"
#include "settings/tabs/advancedtab.h"
#include "settings/tabs/cameratab.h"
#include "settings/tabs/iotab.h"
#include "settings/tabs/recordtab.h"
#include "settings/tabs/systemtab.h"
#include "widgets/framestyle.h"
#include "widgets/keyboards.h"
#include "widgets/periodpicker.h"
#include "widgets/timefields.h"
#include "widgets/edit.h"
#include "widgets/widgethost.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace {
constexpr int kDialogWidth = 1800;
constexpr int kDialogHeight = 950;
const char *const kVersion = "17.4.0.19";
} // namespace

SystemParamDialog::SystemParamDialog(SettingsHost &host, QWidget *parent)
    : SystemParamDialog(*gSysParam, *gSysParamEdit, host, parent)
{
}

SystemParamDialog::SystemParamDialog(SysParam &current, SysParam &working, SettingsHost &host, QWidget *parent)
    : CComp_DialogFrame(QString::fromUtf8("参数设置"), parent), m_model(current, working, host)
{
    setFixedSize(kDialogWidth, kDialogHeight);

    m_versionLabel = new QLabel(QString::fromLatin1(kVersion), titleBar());
    m_versionLabel->setObjectName(QStringLiteral("labVersion"));
    m_versionLabel->setFixedHeight(60);
    if (auto *titleLayout = qobject_cast<QHBoxLayout *>(titleBar()->layout())) {
        if (QPushButton *ok = findChild<QPushButton *>(QStringLiteral("okBtn"))) {
            titleLayout->removeWidget(ok);
            titleLayout->addWidget(m_versionLabel);
            titleLayout->addStretch();
            titleLayout->addWidget(ok);
        }
    }

    m_tabWidget = new QTabWidget(contentWidget());
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_tabWidget->setMinimumWidth(kDialogWidth - 20);
    auto *layout = new QHBoxLayout(contentWidget());
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(m_tabWidget);

    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &SystemParamDialog::currentTabChanged);

    const QSize screen = widgetHost().screenSize();
    const QWidget *centreOn = widgetHost().keyboardParent();
    const QSize area = centreOn ? centreOn->size() : screen;
    move(area.width() / 2 - kDialogWidth / 2, area.height() / 2 - kDialogHeight / 2);

    buildTabs();

    applyDialogStyle(this);
    applyDialogStyle(m_tabWidget);
    connect(m_cameraPage, &CameraParamWidget::showModeChange, this, &SystemParamDialog::showModeChange);
    setObjectName(QStringLiteral("systemParamDialog"));
}

SystemParamDialog::~SystemParamDialog()
{
    qInfo() << "Close System Param Setting Widget";
}

void SystemParamDialog::buildTabs()
{
    m_systemPage = new SystemParamWidget(m_model, this);
    m_systemPage->setObjectName(QStringLiteral("systemWgt"));
    m_tabWidget->addTab(m_systemPage, QString::fromUtf8("系统参数"));
    m_cameraPage = new CameraParamWidget(m_model, this);
    m_tabWidget->addTab(m_cameraPage, QString::fromUtf8("相机参数"));
    m_ioPage = new InputOutputParamWidget(m_model, this);
    m_tabWidget->addTab(m_ioPage, QString::fromUtf8("输入输出"));
    m_advancedPage = new AdvanceParamWidget(m_model, this);
    m_tabWidget->addTab(m_advancedPage, QString::fromUtf8("高级参数"));
    m_recordPage = new RecordWidget(m_model, this);
    m_tabWidget->addTab(m_recordPage, QString::fromUtf8("操作记录"));
    m_tabWidget->setUsesScrollButtons(false);
    m_tabWidget->setTabsClosable(false);
    m_tabWidget->setMovable(false);
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (auto *page = qobject_cast<TabParamWidget *>(m_tabWidget->widget(i)))
            page->LoadParam();
    }
}

void SystemParamDialog::storeAllTabs()
{
    for (int i = 0; i < m_tabWidget->count(); ++i) {
        if (auto *page = qobject_cast<TabParamWidget *>(m_tabWidget->widget(i)))
            page->StoreParam();
    }
}

CommitOutcome SystemParamDialog::storeAndCommit()
{
    storeAllTabs();
    m_lastOutcome = m_model.commit(this);
    return m_lastOutcome;
}

void SystemParamDialog::closeKeyboardsAndPickers()
{
    if (gpNumKeyPad) {
        qInfo() << "gpNumKeyPad is close";
        gpNumKeyPad->close();
        gpNumKeyPad = nullptr;
    }
    if (Edit *edit = focusedEdit()) {
        if (edit->hasFocus())
            edit->clearFocus();
        setFocusedEdit(nullptr);
    }
}

void SystemParamDialog::acceptDialog()
{
    storeAndCommit();
    closeKeyboardsAndPickers();
    accept();
}

void SystemParamDialog::reject()
{
    // Escape or a closed window: what was not committed must not stay in
    // the drivers.
    m_model.abandonEditing();
    closeKeyboardsAndPickers();
    CComp_DialogFrame::reject();
}

bool SystemParamDialog::powerOff()
{
    return m_model.powerOff([this] { acceptDialog(); }, this);
}

void SystemParamDialog::showModeChange(int mode)
{
    m_seeThrough = mode != 0;
    if (m_seeThrough) {
        applyTabStyle(this, m_tabWidget);
    } else {
        setAttribute(Qt::WA_TranslucentBackground, false);
        applyDialogStyle(this);
        applyDialogStyle(m_tabWidget);
    }
}

void SystemParamDialog::currentTabChanged(int) {}

bool SystemParamDialog::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        closeKeyboardsAndPickers();
        closeOpenTimeRoller();
        if (gOpenPeriodPicker) {
            gOpenPeriodPicker->close();
            gOpenPeriodPicker = nullptr;
        }
    }
    return CComp_DialogFrame::event(e);
}

void SystemParamDialog::showEvent(QShowEvent *e)
{
    CComp_DialogFrame::showEvent(e);
}
