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
        if (countdownTimers[k] && countdownTimers[k]->isActive())
            return remaining[k];
    return 0.0f;
}

void MoJuWizard::buildScreenParts(QBoxLayout *row, QBoxLayout *column)
{
    sideMenu = new MenuBtnWidget(this, buildEditor());
    row->addWidget(sideMenu);
    Main_MenuBtnWidget *menu = sideMenu->mainPage();
    connect(menu, &Main_MenuBtnWidget::systemParaClicked, this, &MoJuWizard::SlotSystemPara);
    connect(menu, &Main_MenuBtnWidget::adjustAreaClicked, this, &MoJuWizard::SlotAdjustArea);
    connect(menu, &Main_MenuBtnWidget::statisticsClicked, this, &MoJuWizard::SlotShowStatisticsWidget);
    connect(menu, &Main_MenuBtnWidget::temperatureChartClicked, this, &MoJuWizard::SlotTemperatureChart);
    connect(menu, &Main_MenuBtnWidget::manualTrigClicked, this, &MoJuWizard::SlotManualTrig);
    // A tap on a picture or a camera button changes the grid; the window's
    // view modes and the cycle lay the panels out from shownCamera, so it
    // must follow (the count of cameras: all shown).
    if (cameraBox)
        connect(cameraBox, &CameraWgtBox::shownCameraChanged, this,
                [this](int index) { shownCamera = index == -1 ? gCameraCount : index; });

    // The port is read at every refresh: it may be replaced or released
    // while the dock lives.
    IoBitReader reader = [this](bool output, int index) {
        return controlPortReader(m_controlPort.get())(output, index);
    };
    dock = new DottomDockWidget(reader, [this] { return cycleTime; }, [this] { return runState != RunStopped; },
                                gSysParam && gSysParam->productNgEjectorPulse != 0, this);
    column->addWidget(dock);
    connect(dock, &DottomDockWidget::startStopClicked, this, &MoJuWizard::SlotStartStop);
    connect(dock, &DottomDockWidget::reTrainClicked, this, &MoJuWizard::SlotReTrain);
    if (m_controlPort)
        connect(m_controlPort.get(), &ControlPort::sigIOChange, dock->lamps(), &IOStatusWidget_2::refresh,
                Qt::QueuedConnection);
}

void MoJuWizard::refreshScreen()
{
    if (cameraBox) {
        for (int c = 0; c < cameraBox->cameraCount(); ++c) {
            CameraWgt_DataWidget *panel = cameraBox->dataWidget(c);
            if (panel && panel->isVisible())
                if (CameraWgt_DataWidget_Title *title = panel->currentTitle())
                    title->Refresh();
        }
    }
    if (dock)
        if (QWidget *text = dock->findChild<QWidget *>(QStringLiteral("DottomDock_Describe_part1")))
            text->update();
}

bool MoJuWizard::onApplicationPress(QObject *target, QEvent *event)
{
    if (!gSysParam)
        return false;
    const OperatorActions::TouchDecision decision = touchWatch.onPress(
        QDateTime::currentMSecsSinceEpoch(), gSysParam->autoLogoutTime, gSysParam->screenOffTime, screenOff != 0);
    if (decision.logoutMs > 0 && logoutTimer)
        logoutTimer->start(decision.logoutMs);
    if (decision.screenOffMs > 0 && lcdTimer)
        lcdTimer->start(decision.screenOffMs);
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
