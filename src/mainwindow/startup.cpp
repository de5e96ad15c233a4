#include "mainwindow/startup.h"

#include "camera/cameraregistry.h"
#include "detect/detectalgorithm.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/settingsstore.h"
#include "foundation/sqlhelper.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/cyclenotices.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "platform/syscmd/syscmd.h"
#include "records/counters.h"
#include "records/imagehandover.h"
#include "records/modbuslink.h"
#include "records/operationlog.h"
#include "records/productionday.h"
#include "settings/paramgroups.h"
#include "settings/settingsresources.h"
#include "widgets/inputbox.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"
#include "widgets/tipbox.h"
#include "widgets/warnbox.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace Startup {

quint16 modbusPortFor(const QByteArray &value)
{
    if (value.trimmed().isEmpty())
        return kDefaultModbusPort;
    bool ok = false;
    const int port = value.trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        qWarning().noquote() << kModbusPortVariable << "is not a port:" << value << "- using" << kDefaultModbusPort;
        return kDefaultModbusPort;
    }
    return quint16(port);
}

quint16 modbusPort()
{
    return modbusPortFor(qgetenv(kModbusPortVariable));
}

bool copyFactoryFile(const QString &name)
{
    const QString target = QStringLiteral("./") + name;
    const QString source = QString::fromLatin1(kFactoryFolder) + name;
    if (!QFile::exists(source)) {
        qCritical().noquote() << "cannot copy the factory" << name << ": there is no" << source;
        return false;
    }
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        qCritical().noquote() << "cannot copy the factory" << name;
        return false;
    }
    // Factory files may be installed read-only; the working copy is written.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return true;
}

QSqlDatabase openSqlite(const QString &connection, const QString &file, bool mustExist)
{
    const SqlHelper::IfMissing ifMissing = mustExist ? SqlHelper::IfMissing::Fail : SqlHelper::IfMissing::Create;
    QString error;
    QSqlDatabase db = SqlHelper::openSqlite({connection, file, QString(), SqlHelper::IfOpen::Reopen, ifMissing}, &error);
    if (error == QLatin1String(SqlHelper::kFileMissing))
        qCritical().noquote() << "cannot open" << file << ":" << error;
    else if (!db.isOpen())
        qCritical().noquote() << "cannot open" << file << error;
    return db;
}

SerialQuestion serialQuestion(bool simulated, int enumeratedCameras, int savedSerialCount)
{
    if (simulated)
        return SerialQuestion::NoCamera;
    if (savedSerialCount > 0 && enumeratedCameras != savedSerialCount)
        return SerialQuestion::CountChanged;
    return SerialQuestion::None;
}

int serialQuestionEntry(SerialQuestion question)
{
    switch (question) {
    case SerialQuestion::NoCamera:
        return 134;
    case SerialQuestion::CountChanged:
        return 360;
    case SerialQuestion::None:
        break;
    }
    return -1;
}

namespace {
QString serialOf(const CameraInfo &info)
{
    return QString::fromLatin1(info.serial, int(qstrnlen(info.serial, CameraInfo::kSerialBytes)));
}
} // namespace

QStringList missingCameras(const OpenedCameras &opened, const QList<CameraInfo> &found)
{
    QStringList missing;
    for (const CameraInfo &info : opened.notOpened) {
        const QString serial = serialOf(info);
        missing << (serial.isEmpty() ? info.iid : serial);
    }
    // With nothing open the simulated camera stands in and holds by itself.
    if (opened.simulated)
        return missing;
    QStringList present;
    for (const CameraInfo &info : found)
        present << serialOf(info);
    for (int slot = 0; slot < kCameraSerialSlots; ++slot) {
        const QString saved = cameraSerial(slot);
        // Unused slots hold "0"; a serial counts from nine characters on.
        if (saved.size() > 8 && !present.contains(saved) && !missing.contains(saved))
            missing << saved;
    }
    return missing;
}

void rebootAfterSerialClear(const std::function<void()> &closeDatabases)
{
    if (closeDatabases)
        closeDatabases();
    qInfo() << "camera serials cleared: restarting the machine";
    const SysCmd::Result result = SysCmd::run(QStringLiteral("reboot"), {});
    if (!result.ok())
        qWarning() << "reboot did not run; the program ends without it";
}

namespace {
StepObserver &stepObserver()
{
    static StepObserver observer;
    return observer;
}
} // namespace

StepObserver setStepObserver(StepObserver observer)
{
    StepObserver previous = std::move(stepObserver());
    stepObserver() = std::move(observer);
    return previous;
}

} // namespace Startup

// The steps reach the window's private parts through this friend.
struct StartupAccess
{
    static bool defaults(MoJuWizard &w);
    static bool screenGeometry(MoJuWizard &w);
    static bool initBox(MoJuWizard &w);
    static bool cameraMakesAndMasks(MoJuWizard &w);
    static bool operatorTimers(MoJuWizard &w);
    static bool paramDatabase(MoJuWizard &w);
    static bool recordDatabase(MoJuWizard &w);
    static bool serialDatabase(MoJuWizard &w);
    static bool settings(MoJuWizard &w);
    static bool enumerateCameras(MoJuWizard &w);
    static bool sharedDialogs(MoJuWizard &w);
    static bool ioBoard(MoJuWizard &w);
    static bool greyTable(MoJuWizard &w);
    static bool openCamerasAndLayout(MoJuWizard &w);
    static bool serialQuestion(MoJuWizard &w);
    static bool modbusAndSettingsResources(MoJuWizard &w);
    static bool dataFolders(MoJuWizard &w);
    static bool cycleTimersAndImageHandover(MoJuWizard &w);
    static bool dailyRecordMove(MoJuWizard &w);
    static bool startDetection(MoJuWizard &w);
    static bool cycleFlags(MoJuWizard &w);
    static bool armCycle(MoJuWizard &w);
    static bool startupRecord(MoJuWizard &w);
    static bool cycleClock(MoJuWizard &w);
    static bool counters(MoJuWizard &w);
    static bool restartGrabbing(MoJuWizard &w);
    static bool dialogsOnTop(MoJuWizard &w);
    static bool publishRegisters(MoJuWizard &w);

    // Set between the camera enumeration and the serial question.
    static int enumeratedCameras;
    // Cameras found but not opened, from the camera step to the cycle's.
    static int notOpenedCameras;
};

int StartupAccess::enumeratedCameras = 0;
int StartupAccess::notOpenedCameras = 0;

bool StartupAccess::defaults(MoJuWizard &w)
{
    gMainWindow = &w;
    w.runState = RunDetecting;
    w.detectPhase = PhaseWaiting;
    w.AccessLevel = 0;
    w.forcedInput = -1;
    w.forcedDetect = -1;
    w.camerasOkShown = true;
    return true;
}

bool StartupAccess::screenGeometry(MoJuWizard &w)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    gScreenWidth = geometry.width();
    gScreenHeight = geometry.height();
    w.setFixedSize(gScreenWidth, gScreenHeight);
    return true;
}

bool StartupAccess::initBox(MoJuWizard &)
{
    if (!gInitBox)
        gInitBox = new Warnbox;
    gInitBox->setText(QString::fromUtf8(Startup::kInitText));
    gInitBox->setWindowFlags(Qt::WindowFlags());
    gInitBox->show();
    QCoreApplication::processEvents();
    return true;
}

bool StartupAccess::cameraMakesAndMasks(MoJuWizard &w)
{
    gCameraMakeMask = kAllCameraMakes;
    w.armedMask[0] = w.armedMask[1] = 0;
    return true;
}

bool StartupAccess::operatorTimers(MoJuWizard &w)
{
    w.logoutTimer = new QTimer(&w);
    QObject::connect(w.logoutTimer, SIGNAL(timeout()), &w, SLOT(TimerLogout()));
    w.lcdTimer = new QTimer(&w);
    QObject::connect(w.lcdTimer, SIGNAL(timeout()), &w, SLOT(TimerLCD()));
    for (int i = 0; i < kMaxPositions; ++i) {
        w.checkInputTimers[i] = new QTimer(&w);
        const QByteArray slot = QByteArray("1TimerCheckInput") + QByteArray::number(i) + "()";
        QObject::connect(w.checkInputTimers[i], SIGNAL(timeout()), &w, slot.constData());
    }
    return true;
}

bool StartupAccess::paramDatabase(MoJuWizard &w)
{
    if (!QFile::exists(QStringLiteral("PARAM.db"))) {
        DialogSeam::warn(QString::fromUtf8(Startup::kParamFileMissingText));
        Startup::copyFactoryFile(QStringLiteral("PARAM.db"));
    }
    w.dbIn = Startup::openSqlite(QString::fromLatin1(SettingsStore::kParamConnection), QStringLiteral("PARAM.db"), true);
    w.paramQuery = std::make_unique<QSqlQuery>(w.dbIn);
    return true;
}

bool StartupAccess::recordDatabase(MoJuWizard &w)
{
    w.m_operationLog = std::make_unique<OperationLog>();
    w.m_operationLog->openDatabase();
    w.dbRecord = QSqlDatabase::database(QString::fromLatin1(OperationLogFiles::kConnection), false);
    return true;
}

bool StartupAccess::serialDatabase(MoJuWizard &w)
{
    const QString connection = QString::fromLatin1(SettingsStore::kSerialConnection);
    w.dbT = Startup::openSqlite(connection, QStringLiteral("SN.db"), true);
    if (!w.dbT.isOpen()) {
        DialogSeam::warn(uiText(160));
        w.dbT.close();
        // Opened again on the copy, so the serials of this run can be saved.
        if (Startup::copyFactoryFile(QStringLiteral("SN.db")))
            w.dbT = Startup::openSqlite(connection, QStringLiteral("SN.db"), true);
    }
    w.serialQuery = std::make_unique<QSqlQuery>(w.dbT);
    return true;
}

bool StartupAccess::settings(MoJuWizard &w)
{
    delete gSysParam;
    gSysParam = new SysParam;
    loadSysParam(gSysParam, &w.firstSideActive);
    delete gSysParamEdit;
    gSysParamEdit = new SysParam;
    const SysParam &p = *gSysParam;
    gStatisticsEnabled = p.statisticsEnabled;
    w.curDetect = p.productCheck == 1 ? 0 : 1;
    gMaxTemplates = p.maxTemplateCount;
    gNgImageKeep = p.ngImageKeep;
    gOkImageKeep = p.okImageKeep;
    gComPort = p.ioComPort;
    gColorConvertMode = p.grayChannel;
    gShowVersionQ = 1 - p.noLensOptimization;
    return true;
}

bool StartupAccess::enumerateCameras(MoJuWizard &)
{
    loadCameraDrivers();
    enumeratedCameras = int(gCameraInfoList.size());
    return true;
}

bool StartupAccess::sharedDialogs(MoJuWizard &)
{
    if (!gTipBox)
        gTipBox = new tipbox(2, nullptr, 600, 420);
    gTipBox->hide();
    createSharedInputs();
    return true;
}

bool StartupAccess::ioBoard(MoJuWizard &w)
{
    w.m_controlPort = std::make_unique<ControlPort>();
    gControlPort = w.m_controlPort.get();
    // Mould closing stays forbidden until the cycle has judged the mould.
    gControlPort->setOutput(0, true);
    gControlPort->commitOutputs();
    return true;
}

bool StartupAccess::greyTable(MoJuWizard &w)
{
    w.greyTable.resize(256);
    for (int i = 0; i < 256; ++i)
        w.greyTable[i] = qRgb(i, i, i);
    return true;
}

bool StartupAccess::openCamerasAndLayout(MoJuWizard &w)
{
    OpenedCameras opened = openCameras(*gSysParam);
    gSimulatedCamera = opened.simulated;
    gCameraCount = int(opened.cameras.size());
    const QStringList missing = Startup::missingCameras(opened, gCameraInfoList);
    notOpenedCameras = int(missing.size());
    if (!missing.isEmpty()) {
        qCritical().noquote() << "cameras of this machine not opened:" << missing.join(QStringLiteral(", "));
        DialogSeam::warn(camerasNotOpenedText(missing), &w);
    }

    auto *vertical = new QVBoxLayout(&w);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    auto *horizontal = new QHBoxLayout;
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);
    w.cameraBox = new CameraWgtBox(std::move(opened.cameras), &w, &w);
    for (int k = 0; k < kMaxCameras; ++k)
        w.cameraViews[k] = k < gCameraCount ? w.cameraBox->cameraWidget(k) : nullptr;
    // The grid is a QMainWindow, which makes itself a window of its own;
    // here it is a part of the main window's layout.
    w.cameraBox->setWindowFlags(Qt::Widget);
    horizontal->addWidget(w.cameraBox);
    w.cameraBox->show();
    vertical->addLayout(horizontal);
    w.buildScreenParts(horizontal, vertical);
    return true;
}

bool StartupAccess::serialQuestion(MoJuWizard &w)
{
    const Startup::SerialQuestion question =
        Startup::serialQuestion(gSimulatedCamera, enumeratedCameras, gSysParam->cameraSerialCount);
    if (question == Startup::SerialQuestion::None)
        return true;
    if (DialogSeam::ask(uiText(Startup::serialQuestionEntry(question)), &w) != 1)
        return true;
    w.clearCameraSerials();
    if (question == Startup::SerialQuestion::NoCamera)
        return true;
    Startup::rebootAfterSerialClear([&w] { w.FLushAll(); });
    return false;
}

bool StartupAccess::modbusAndSettingsResources(MoJuWizard &w)
{
    w.shownCamera = gCameraCount == 1 ? 0 : gCameraCount;
    const quint16 port = Startup::modbusPort();
    w.modbusServer = std::make_unique<ModbusServer>(port);
    QObject::connect(w.modbusServer.get(), &ModbusServer::sigWriteChange, &w, &MoJuWizard::SlotModbusDataChange,
                     Qt::QueuedConnection);
    if (!w.modbusServer->isListening()) {
        qCritical().noquote() << "Modbus server: cannot listen on port" << port;
        DialogSeam::warn(QStringLiteral("Modbus TCP: port %1 cannot be opened; the PLC cannot reach the monitor.").arg(port), &w);
    } else {
        qInfo().noquote() << "Modbus server listening on port" << w.modbusServer->serverPort();
    }
    w.m_modbusLink = std::make_unique<ModbusLink>(
        w.modbusServer.get(),
        ModbusLink::Hooks{[&w](const QString &text) { w.InsertRecord(text); },
                          [&w](int index) { return w.switchParamGroup(index); }});
    w.m_modbusLink->setCameraCount(gCameraCount);
    w.m_groupSwitcher = std::make_unique<ParamGroupSwitcher>(
        ParamGroupSwitcher::Actions{[&w](const QString &text) { w.InsertRecord(text); }, [&w] { w.FLushAll(); }, {}});
    w.m_settingsResources = std::make_unique<SettingsPreparation>(gCameraCount);
    w.offsetX = w.offsetY = 0;
    w.zoomX = w.zoomY = 1.0;
    w.cameraBox->slotChangeCameraLayout(w.shownCamera == gCameraCount ? -1 : w.shownCamera);
    return true;
}

bool StartupAccess::dataFolders(MoJuWizard &w)
{
    for (int c = 0; c < gCameraCount; ++c) {
        for (int d = 0; d < kMaxPositions; ++d) {
            w.imageState[c][d] = 0;
            const QString base = QStringLiteral("%1//camera%2//detect%3//").arg(QStringLiteral("./alarmimage")).arg(c + 1).arg(d + 1);
            w.alarmDirs[c][d][0].setPath(base + QStringLiteral("NG"));
            w.alarmDirs[c][d][1].setPath(base + QStringLiteral("OK"));
            for (QDir &dir : w.alarmDirs[c][d])
                dir.mkpath(QStringLiteral("."));
            QDir().mkpath(QStringLiteral("./cammer%1%2").arg(c + 1).arg(d + 1));
            QDir().mkpath(QStringLiteral("%1//cammer%2%3").arg(QStringLiteral("./originalimage")).arg(c + 1).arg(d + 1));
        }
    }
    return true;
}

bool StartupAccess::cycleTimersAndImageHandover(MoJuWizard &w)
{
    w.runTimer = new QTimer(&w);
    w.runTimer->setSingleShot(true);
    QObject::connect(w.runTimer, SIGNAL(timeout()), &w, SLOT(Run()));
    w.inCheckTimer = new QTimer(&w);
    QObject::connect(w.inCheckTimer, SIGNAL(timeout()), &w, SLOT(InCheck()));
    w.drawHintTimer = new QTimer(&w);
    QObject::connect(w.drawHintTimer, SIGNAL(timeout()), &w, SLOT(SlotDrawHint()));
    for (int k = 0; k < kMaxPositions; ++k) {
        w.countdownTimers[k] = new QTimer(&w);
        QObject::connect(w.countdownTimers[k], &QTimer::timeout, &w, [&w, k] { w.TimerUp(k); });
    }

    std::vector<int> pixelCounts;
    for (int c = 0; c < gCameraCount; ++c)
        pixelCounts.push_back(w.cameraViews[c]->pixelCount);
    ImageHandover::allocate(pixelCounts, gDetectCount);
    ImageArchiveConfig archive;
    archive.cameraCount = gCameraCount;
    archive.detectCount = gDetectCount;
    for (int c = 0; c < gCameraCount && c < 8; ++c)
        archive.imageSize[c] = QSize(w.cameraViews[c]->imageWidth, w.cameraViews[c]->imageHeight);
    archive.ngKeep = gNgImageKeep;
    archive.okKeep = gOkImageKeep;
    w.m_saveImageThread = std::make_unique<SaveFialImageThread>(archive);
    gSaveImageThread = w.m_saveImageThread.get();
    gSaveImageThread->start(QThread::InheritPriority);

    w.showTimer = new QTimer(&w);
    QObject::connect(w.showTimer, SIGNAL(timeout()), &w, SLOT(TimerShow()));
    w.outNgTimer = new QTimer(&w);
    QObject::connect(w.outNgTimer, SIGNAL(timeout()), &w, SLOT(OutTimerOutNG()));
    w.notAllowCloseTimer = new QTimer(&w);
    QObject::connect(w.notAllowCloseTimer, SIGNAL(timeout()), &w, SLOT(OutTimerNotAllowClose()));
    w.notAllowThimbleTimer = new QTimer(&w);
    QObject::connect(w.notAllowThimbleTimer, SIGNAL(timeout()), &w, SLOT(OutTimerNotAllowThimble()));
    for (int j = 0; j < kMaxPositions; ++j) {
        w.productSignalTimers[j] = new QTimer(&w);
        QObject::connect(w.productSignalTimers[j], &QTimer::timeout, &w, [&w, j] {
            if (w.cycle())
                w.cycle()->productSignalEnd(j);
        });
    }
    w.ngPulseTimer = new QTimer(&w);
    w.ngPulseTimer->setSingleShot(true);
    // The pulse end must see the alarm state: a standing NG alarm keeps its output.
    QObject::connect(w.ngPulseTimer, &QTimer::timeout, &w, [&w] {
        if (w.cycle())
            w.cycle()->ngPulseEnd();
    });
    w.buildCycle();
    if (w.m_cycle)
        w.m_cycle->setMissingCameras(notOpenedCameras);
    return true;
}

bool StartupAccess::dailyRecordMove(MoJuWizard &w)
{
    w.statisticsDir.setPath(QStringLiteral("./ResStatistics"));
    w.statisticsDir.mkpath(QStringLiteral("."));
    w.checkDateTimer = new QTimer(&w);
    QObject::connect(w.checkDateTimer, SIGNAL(timeout()), &w, SLOT(SlotCheckDate()));
    w.m_operationLog->prepareDailyMove();
    w.recordDir.setPath(w.m_operationLog->recordDir());
    w.recordDate = w.m_operationLog->recordDate();
    StatisticsData::Options statistics;
    statistics.cameraCount = gCameraCount;
    statistics.detectCount = gDetectCount;
    w.m_statisticsData = std::make_unique<StatisticsData>(statistics);
    gStatisticsData = w.m_statisticsData.get();
    gStatisticsData->checkDayChange();
    return true;
}

bool StartupAccess::startDetection(MoJuWizard &w)
{
    w.StartDetect();
    // StartDetect rests the outputs, but nothing has looked into the mould
    // since the program started: closing stays forbidden until a cavity
    // check passes.
    gControlPort->setOutput(0, true);
    gControlPort->commitOutputs();
    return true;
}

bool StartupAccess::cycleFlags(MoJuWizard &w)
{
    std::fill(std::begin(w.roiOutputLatch), std::end(w.roiOutputLatch), false);
    w.manualDetect = gDetectCount;
    w.manualRun = false;
    w.installEventFilter(&w);
    gInitBox->hide();
    return true;
}

bool StartupAccess::armCycle(MoJuWizard &w)
{
    w.runTimer->start(5);
    // Queued: a change committed inside a tick re-runs it after that tick
    // has re-armed itself, not before.
    QObject::connect(gControlPort, &ControlPort::sigIOChange, &w, [&w] { w.runTimer->start(1); }, Qt::QueuedConnection);
    QObject::connect(gControlPort, &ControlPort::sigInputChange, &w, &MoJuWizard::Run, Qt::QueuedConnection);
    w.checkDateTimer->start(60000);
    return true;
}

bool StartupAccess::startupRecord(MoJuWizard &w)
{
    w.InsertRecord(uiText(150).arg(gCameraCount));
    return true;
}

bool StartupAccess::cycleClock(MoJuWizard &w)
{
    w.cycleTime = 0;
    w.lastCycleStart = int(QDateTime::currentMSecsSinceEpoch() / 100);
    return true;
}

bool StartupAccess::counters(MoJuWizard &)
{
    Counters::loadCountFile();
    return true;
}

bool StartupAccess::restartGrabbing(MoJuWizard &w)
{
    w.RestartCameras();
    if (gSysParam->screenOffTime > 0)
        w.lcdTimer->start(gSysParam->screenOffTime * 1000);
    return true;
}

namespace {
// The keyboards and the password box become children of the window, keeping
// their window flags (and staying hidden), so they go with it.
void adoptSharedInputs(MoJuWizard &w)
{
    createSharedInputs(&w);
    for (QWidget *input : {static_cast<QWidget *>(gNumberInput), static_cast<QWidget *>(gNumCharInput),
                           static_cast<QWidget *>(gPasswordBox)}) {
        if (!input || input->parentWidget() == &w)
            continue;
        const bool shown = input->isVisible();
        input->setParent(&w, input->windowFlags());
        input->setVisible(shown);
    }
}
} // namespace

bool StartupAccess::dialogsOnTop(MoJuWizard &w)
{
    gTipBox->setWindowFlags(gTipBox->windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    adoptSharedInputs(w);
    return true;
}

bool StartupAccess::publishRegisters(MoJuWizard &w)
{
    w.m_modbusLink->publishStartup(gSysParam->paramGroupIndex);
    return true;
}

namespace Startup {

const std::vector<Step> &steps()
{
    static const std::vector<Step> table = {
        {"member defaults", &StartupAccess::defaults},
        {"screen geometry", &StartupAccess::screenGeometry},
        {"start-up notice", &StartupAccess::initBox},
        {"camera makes", &StartupAccess::cameraMakesAndMasks},
        {"operator timers", &StartupAccess::operatorTimers},
        {"PARAM.db", &StartupAccess::paramDatabase},
        {"RECORD.db", &StartupAccess::recordDatabase},
        {"SN.db", &StartupAccess::serialDatabase},
        {"settings", &StartupAccess::settings},
        {"camera enumeration", &StartupAccess::enumerateCameras},
        {"shared dialogs", &StartupAccess::sharedDialogs},
        {"IO board", &StartupAccess::ioBoard},
        {"grey table", &StartupAccess::greyTable},
        {"cameras and layout", &StartupAccess::openCamerasAndLayout},
        {"camera serial question", &StartupAccess::serialQuestion},
        {"Modbus server and settings resources", &StartupAccess::modbusAndSettingsResources},
        {"data folders", &StartupAccess::dataFolders},
        {"cycle timers and image hand-over", &StartupAccess::cycleTimersAndImageHandover},
        {"daily record move", &StartupAccess::dailyRecordMove},
        {"start detection", &StartupAccess::startDetection},
        {"cycle flags", &StartupAccess::cycleFlags},
        {"arm the cycle", &StartupAccess::armCycle},
        {"start-up record", &StartupAccess::startupRecord},
        {"cycle clock", &StartupAccess::cycleClock},
        {"counters", &StartupAccess::counters},
        {"restart grabbing", &StartupAccess::restartGrabbing},
        {"dialogs on top", &StartupAccess::dialogsOnTop},
        {"Modbus registers", &StartupAccess::publishRegisters},
    };
    return table;
}

bool run(MoJuWizard &window, const std::function<void(const char *)> &afterStep)
{
    for (const Step &step : steps()) {
        const bool goOn = step.run(window);
        if (afterStep)
            afterStep(step.name);
        if (stepObserver())
            stepObserver()(step.name);
        if (!goOn) {
            qInfo().noquote() << "start-up ended after step:" << step.name;
            return false;
        }
    }
    return true;
}

} // namespace Startup
