// The main window's camera-screen parts: side menu, bottom dock, the view
// modes on the panels and the periodic title refresh.
#include "mainwindow/mojuwizard.h"

#include "foundation/sysparam.h"
#include "machine/controlport.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/sidemenu/menubtnwidget.h"

#include "foundation/systemhelpers.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QDebug>
#include <QMouseEvent>
#include <QTimer>

float MoJuWizard::runningCountdown() const
{
    for (int k = 0; k < kMaxPositions; ++k)
        if (m_timers.countdownTimers[k] && m_timers.countdownTimers[k]->isActive())
            return m_cycleState.remaining[k];
    return 0.0f;
}

void MoJuWizard::buildScreenParts(QBoxLayout *row, QBoxLayout *column)
{
    m_sideMenu = new MenuBtnWidget(this, buildEditor());
    row->addWidget(m_sideMenu);
    Main_MenuBtnWidget *menu = m_sideMenu->mainPage();
    connect(menu, &Main_MenuBtnWidget::systemParaClicked, this, &MoJuWizard::SlotSystemPara);
    connect(menu, &Main_MenuBtnWidget::adjustAreaClicked, this, &MoJuWizard::SlotAdjustArea);
    connect(menu, &Main_MenuBtnWidget::statisticsClicked, this, &MoJuWizard::SlotShowStatisticsWidget);
    connect(menu, &Main_MenuBtnWidget::temperatureChartClicked, this, &MoJuWizard::SlotTemperatureChart);
    connect(menu, &Main_MenuBtnWidget::manualTrigClicked, this, &MoJuWizard::SlotManualTrig);
    // A tap on a picture or a camera button changes the grid; the window's
    // view modes and the cycle lay the panels out from m_cycleState.shownCamera, so it
    // must follow (the count of cameras: all shown).
    if (m_cameraBox)
        connect(m_cameraBox, &CameraWgtBox::shownCameraChanged, this,
                [this](int index) { m_cycleState.shownCamera = index == -1 ? gCameraCount : index; });

    // The port is read at every refresh: it may be replaced or released
    // while the dock lives.
    IoBitReader reader = [this](bool output, int index) {
        return controlPortReader(m_controlPort.get())(output, index);
    };
    m_dock = new DottomDockWidget(reader, [this] { return m_cycleState.cycleTime; }, [this] { return m_cycleState.runState != RunStopped; },
                                gSysParam && gSysParam->productNgEjectorPulse != 0, this);
    column->addWidget(m_dock);
    connect(m_dock, &DottomDockWidget::startStopClicked, this, &MoJuWizard::SlotStartStop);
    connect(m_dock, &DottomDockWidget::reTrainClicked, this, &MoJuWizard::SlotReTrain);
    if (m_controlPort)
        connect(m_controlPort.get(), &ControlPort::sigIOChange, m_dock->lamps(), &IOStatusWidget_2::refresh,
                Qt::QueuedConnection);
}

void MoJuWizard::refreshScreen()
{
    if (m_cameraBox) {
        for (int c = 0; c < m_cameraBox->cameraCount(); ++c) {
            CameraWgt_DataWidget *panel = m_cameraBox->dataWidget(c);
            if (panel && panel->isVisible())
                if (CameraWgt_DataWidget_Title *title = panel->currentTitle())
                    title->Refresh();
        }
    }
    if (m_dock)
        if (QWidget *text = m_dock->findChild<QWidget *>(QStringLiteral("DottomDock_Describe_part1")))
            text->update();
}

bool MoJuWizard::onApplicationPress(QObject *target, QEvent *event)
{
    if (!gSysParam)
        return false;
    const OperatorActions::TouchDecision decision = m_touchWatch.onPress(
        QDateTime::currentMSecsSinceEpoch(), gSysParam->autoLogoutTime, gSysParam->screenOffTime, m_cycleState.screenOff != 0);
    if (decision.logoutMs > 0 && m_timers.logoutTimer)
        m_timers.logoutTimer->start(decision.logoutMs);
    if (decision.screenOffMs > 0 && m_timers.lcdTimer)
        m_timers.lcdTimer->start(decision.screenOffMs);
    if (decision.logLine)
        qInfo() << "MApplication::notify touch once!" << (target ? target->objectName() : QString()) << event;
    if (!decision.wakeAndConsume)
        return false;
    setBacklight(true);
    return true;
}

bool MoJuWizard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress) {
        for (QWidget *keyboard : {static_cast<QWidget *>(gNumberInput), static_cast<QWidget *>(gNumCharInput)})
            if (keyboard && keyboard != watched && keyboard->isVisible())
                keyboard->hide();
    }
    return QWidget::eventFilter(watched, event);
}

void MoJuWizard::mouseReleaseEvent(QMouseEvent *event)
{
    setFocus(Qt::OtherFocusReason);
    QWidget::mouseReleaseEvent(event);
}
