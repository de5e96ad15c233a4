#include "mainwindow/mojuwizard.h"

#include "camera/camerainterface.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "machine/controlport.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/cameraserials.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/editor/editorhost.h"
#include "mainwindow/hosts/mainwindowsettingshost.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "mainwindow/startup.h"
#include "recorddialogs/statisticsdialog.h"
#include "recorddialogs/temperaturechartdialog.h"
#include "records/counters.h"
#include "records/historyreads.h"
#include "records/imagehandover.h"
#include "records/modbuslink.h"
#include "records/operationlog.h"
#include "records/productionday.h"
#include "records/temperaturechartdata.h"
#include "settings/advancedactions.h"
#include "settings/maintenanceflows.h"
#include "settings/paramgroups.h"
#include "settings/settingsresources.h"
#include "settings/systemparamdialog.h"
#include "widgets/edit.h"
#include "widgets/inputbox.h"

#include <algorithm>

#include <QDebug>
#include <QTimer>

MoJuWizard::MoJuWizard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MoJuWizard"));
    setScreenOffWriter([this](int value) { m_cycleState.screenOff = value; });
    setWidgetHost(this);
    m_startupComplete = Startup::run(*this);
}

MoJuWizard::~MoJuWizard()
{
    releaseParts();
}

void MoJuWizard::releaseParts()
{
    // Nothing may call into a window that is going: the back-light writer,
    // the widget host, the IO link's signals and the views' host pointer.
    setScreenOffWriter(nullptr);
    // The advanced page's actions borrow the window and its cameras.
    if (m_maintenanceFlows) {
        if (&advancedActions() == static_cast<AdvancedActions *>(m_maintenanceFlows.get()))
            setAdvancedActions(nullptr);
        m_maintenanceFlows.reset();
    }
    // The cycle borrows the timers, the IO link and the views: it goes first.
    releaseCycle();
    releaseEditor();
    if (&widgetHost() == static_cast<WidgetHost *>(this))
        setWidgetHost(nullptr);
    if (m_controlPort)
        m_controlPort->disconnect(this);
    if (m_modbusServer)
        m_modbusServer->disconnect(this);
    if (m_saveImageThread)
        m_saveImageThread->stop();
    if (gSaveImageThread == m_saveImageThread.get())
        gSaveImageThread = nullptr;
    delete m_cameraBox;
    m_cameraBox = nullptr;
    std::fill(std::begin(m_cameraViews), std::end(m_cameraViews), nullptr);
    ImageHandover::release();
    m_modbusLink.reset();
    m_modbusServer.reset();
    m_controlPort.reset();
    m_operationLog.reset();
    m_statisticsData.reset();
    // The files stay consistent on disk; a later window opens them afresh.
    for (QSqlDatabase *db : {&m_dbT, &m_dbIn, &m_dbRecord})
        db->close();
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

QSize MoJuWizard::screenSize() const
{
    return QSize(gScreenWidth, gScreenHeight);
}

CammerWidget *MoJuWizard::cameraView(int camera) const
{
    return camera >= 0 && camera < kMaxCameras ? m_cameraViews[camera] : nullptr;
}

// ---- DetectHost and the camera views' host

void MoJuWizard::InsertRecord(const QString &text)
{
    if (!m_operationLog) {
        qWarning().noquote() << "operation log not open yet, line dropped:" << text;
        return;
    }
    m_operationLog->InsertRecord(text, AccessLevel);
}

void MoJuWizard::AppendModbusValue(int value)
{
    if (m_modbusLink)
        m_modbusLink->AppendModbusValue(value);
}

ResultRecord MoJuWizard::currentRecord()
{
    return TemperatureChartData::instance()->currentRecord;
}

void MoJuWizard::handOverResult(const ResultRecord &record)
{
    // The live curves and the stored row must both see this record, so the
    // three calls follow each other with nothing in between.
    TemperatureChartData *results = TemperatureChartData::instance();
    results->setCurrentRecord(record);
    results->appendLiveSeries();
    results->insertResult();
}

// ---- records

bool MoJuWizard::CreateRecordDb()
{
    return OperationLog::CreateRecordDb();
}

void MoJuWizard::FLushAll()
{
    closeAllDatabases(500);
}

void MoJuWizard::CountWrite()
{
    Counters::CountWrite();
}

void MoJuWizard::PublishCounters()
{
    if (m_modbusLink)
        m_modbusLink->PublishCounters();
}

void MoJuWizard::PublishModbusValues()
{
    if (m_modbusLink)
        m_modbusLink->PublishModbusValues();
}

void MoJuWizard::SlotCheckDate()
{
    if (!m_operationLog)
        return;
    m_operationLog->SlotCheckDate();
}

void MoJuWizard::SlotModbusDataChange(QList<int> chg_WriteData_index)
{
    if (m_modbusLink)
        m_modbusLink->SlotModbusDataChange(chg_WriteData_index);
}

QString MoJuWizard::switchParamGroup(int index)
{
    if (!m_groupSwitcher)
        return QStringLiteral("no group switch in this window");
    // A refused or failed switch has changed nothing: the cycle goes on.
    return ParamGroups::switchOutcomeText(
        m_groupSwitcher->switchToGroup(*gSysParam, index, m_cycleState.viewMode == ViewNgAlarm, gCameraCount, gDetectCount));
}

// ---- cameras

bool MoJuWizard::clearCameraSerials()
{
    const QList<QByteArray> serials = m_cameraBox ? m_cameraBox->serialTexts() : QList<QByteArray>();
    // Clearing files no camera, so no camera order is needed.
    return saveCameraSerials(true, serials, nullptr, [this](const QString &text) { InsertRecord(text); });
}

void MoJuWizard::RestartCameras()
{
    for (CammerWidget *view : m_cameraViews) {
        if (view)
            view->RestartGrabbing();
    }
}

void MoJuWizard::CloseCameras()
{
    for (CammerWidget *view : m_cameraViews) {
        if (view)
            view->CloseCamera();
    }
}

void MoJuWizard::SlotManualTrig(int position)
{
    switch (OperatorActions::manualTrigDecision(position, editorVisible(), gSysParam && gSysParam->productCheck)) {
    case OperatorActions::ManualTrig::Ignored:
        return;
    case OperatorActions::ManualTrig::ProductCheckOff:
        qInfo() << "MoJuWizard::SlotManualTrig: product check off, no capture of position" << position;
        DialogSeam::warn(QStringLiteral("警告：成品检测没有启用！"), this);
        return;
    case OperatorActions::ManualTrig::Run:
        qInfo() << "MoJuWizard::SlotManualTrig: manual capture of position" << position;
        if (m_cycle)
            m_cycle->manualTrigger(position);
        return;
    }
}

// ---- operator

int MoJuWizard::CheckOperatorLevel()
{
    return OperatorActions::checkOperatorLevel(gSysParam && gSysParam->passwordEnabled != 0, AccessLevel, [this] {
        OperatorActions::runPasswordPrompt();
        return AccessLevel;
    });
}

bool MoJuWizard::CheckAdminLevel()
{
    if (AccessLevel == 2)
        return true;
    // The box sets the level itself; a wrong entry has already set 0.
    OperatorActions::runPasswordPrompt();
    return AccessLevel == 2;
}

void MoJuWizard::SetViewMode(int mode)
{
    m_cycleState.viewMode = mode;
    const int shown = m_cycleState.shownCamera == gCameraCount ? -1 : m_cycleState.shownCamera;
    if (m_cameraBox) {
        for (int c = 0; c < m_cameraBox->cameraCount(); ++c) {
            m_cameraBox->dataWidget(c)->applyViewMode(mode);
            m_cameraBox->dataWidget(c)->applyLayout(shown);
        }
    }
    const bool editingOrAlarm = mode == ViewNgAlarm || mode == ViewEditing;
    if (m_dock)
        m_dock->setVisible(!editingOrAlarm);
    if (m_sideMenu)
        m_sideMenu->showPage(editingOrAlarm ? mode : 0);
}

void MoJuWizard::ChangeCammer()
{
    m_zoom.offsetX = m_zoom.offsetY = 0;
    m_zoom.factorX = m_zoom.factorY = 1.0;
    if (m_cameraBox)
        m_cameraBox->slotChangeCameraLayout(m_cycleState.shownCamera == gCameraCount ? -1 : m_cycleState.shownCamera);
}

void MoJuWizard::SlotSystemPara()
{
    if (AccessLevel == 2)
        AccessLevel = (gSysParam && gSysParam->passwordEnabled) ? 1 : 0;
    if (CheckOperatorLevel() == 0 || m_cycleState.viewMode == ViewNgAlarm || !gSysParam || !gSysParamEdit)
        return;
    *gSysParamEdit = *gSysParam;
    MainWindowSettingsHost host(*this);
    SystemParamDialog dialog(host);
    dialog.exec();
}

void MoJuWizard::SlotShowStatisticsWidget()
{
    TemperatureChartData *results = TemperatureChartData::instance();
    if (!recordsDialogMayOpen(gSysParam && gSysParam->statisticsEnabled,
                              QStringLiteral("生产统计未启用\n请前往高级参数设置"), *results, this))
        return;
    if (!gStatisticsWidget)
        gStatisticsWidget = new StatisticsWidget(nullptr, results, gCameraCount);
    gStatisticsWidget->resetToToday();
    gStatisticsWidget->exec();
}

void MoJuWizard::SlotTemperatureChart()
{
    TemperatureChartData *results = TemperatureChartData::instance();
    if (!recordsDialogMayOpen(gSysParam && gSysParam->temperatureChartEnabled,
                              QStringLiteral("温度波形图未启用\n请前往高级参数设置"), *results, this))
        return;
    results->history().temperatureMode = 0;
    if (!gTemperatureChartWidget)
        gTemperatureChartWidget = new TemperatureChartWidget(nullptr, results, gCameraCount);
    gTemperatureChartWidget->startRealTime();
    gTemperatureChartWidget->show();
}

void MoJuWizard::restartDrawHint()
{
    if (m_timers.drawHintTimer)
        m_timers.drawHintTimer->start(3000);
}

void MoJuWizard::SlotDrawHint()
{
    if (m_timers.drawHintTimer)
        m_timers.drawHintTimer->stop();
    update();
}

void MoJuWizard::TimerLogout()
{
    if (m_timers.logoutTimer)
        m_timers.logoutTimer->stop();
    AccessLevel = 0;
}

void MoJuWizard::TimerLCD()
{
    if (m_timers.lcdTimer)
        m_timers.lcdTimer->stop();
    setBacklight(false);
}
