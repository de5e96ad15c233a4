// The start-up steps of the machine side: the timers, the IO board, the
// Modbus server and its registers, the picture hand-over and the cycle.
#include "mainwindow/startupsteps.h"

#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "machine/boardoutputs.h"
#include "machine/controlport.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/hosts/windowhooks.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "records/imagehandover.h"
#include "records/modbuslink.h"
#include "settings/advancedactions.h"
#include "settings/maintenanceflows.h"
#include "settings/paramgroups.h"
#include "settings/settingsresources.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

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

} // namespace Startup

bool StartupAccess::timers(MoJuWizard &w)
{
    // Early, so that a press on a start-up warning already finds the logout
    // and back-light timers; the cycle is built over them later.
    w.makeTimers();
    return true;
}

bool StartupAccess::ioBoard(MoJuWizard &w)
{
    w.m_controlPort = std::make_unique<ControlPort>();
    gControlPort = w.m_controlPort.get();
    // Mould closing stays forbidden until the cycle has judged the mould.
    gControlPort->setOutput(ioout::Clamp, true);
    gControlPort->commitOutputs();
    return true;
}

bool StartupAccess::modbusAndSettingsResources(MoJuWizard &w)
{
    w.m_cycleState.shownCamera = gCameraCount == 1 ? 0 : gCameraCount;
    const quint16 port = Startup::modbusPort();
    w.m_modbusServer = std::make_unique<ModbusServer>(port);
    QObject::connect(w.m_modbusServer.get(), &ModbusServer::sigWriteChange, &w, &MoJuWizard::SlotModbusDataChange,
                     Qt::QueuedConnection);
    if (!w.m_modbusServer->isListening()) {
        qCritical().noquote() << "Modbus server: cannot listen on port" << port;
        DialogSeam::warn(QStringLiteral("Modbus TCP: port %1 cannot be opened; the PLC cannot reach the monitor.").arg(port), &w);
    } else {
        qInfo().noquote() << "Modbus server listening on port" << w.m_modbusServer->serverPort();
    }
    w.m_modbusLink = std::make_unique<ModbusLink>(w.m_modbusServer.get(), modbusHooks(w));
    w.m_modbusLink->setCameraCount(gCameraCount);
    w.m_groupSwitcher = std::make_unique<ParamGroupSwitcher>(groupSwitchActions(w));
    w.m_settingsResources = std::make_unique<SettingsPreparation>(gCameraCount);
    w.m_maintenanceFlows = makeMaintenanceFlows(w);
    setAdvancedActions(w.m_maintenanceFlows.get());
    w.m_zoom.offsetX = w.m_zoom.offsetY = 0;
    w.m_zoom.factorX = w.m_zoom.factorY = 1.0;
    w.m_cameraBox->slotChangeCameraLayout(w.m_cycleState.shownCamera == gCameraCount ? -1 : w.m_cycleState.shownCamera);
    return true;
}

bool StartupAccess::imageHandoverAndCycle(MoJuWizard &w)
{
    std::vector<int> pixelCounts;
    for (int c = 0; c < gCameraCount; ++c)
        pixelCounts.push_back(w.m_cameraViews[c]->pixelCount);
    ImageHandover::allocate(pixelCounts, gDetectCount);
    ImageArchiveConfig archive;
    archive.cameraCount = gCameraCount;
    archive.detectCount = gDetectCount;
    for (int c = 0; c < gCameraCount && c < 8; ++c)
        archive.imageSize[c] = QSize(w.m_cameraViews[c]->imageWidth, w.m_cameraViews[c]->imageHeight);
    archive.ngKeep = gNgImageKeep;
    archive.okKeep = gOkImageKeep;
    w.m_saveImageThread = std::make_unique<SaveFialImageThread>(archive);
    gSaveImageThread = w.m_saveImageThread.get();
    gSaveImageThread->start(QThread::InheritPriority);

    w.buildCycle();
    if (w.m_cycle)
        w.m_cycle->setMissingCameras(notOpenedCameras);
    return true;
}

bool StartupAccess::startDetection(MoJuWizard &w)
{
    w.StartDetect();
    // StartDetect rests the outputs, but nothing has looked into the mould
    // since the program started: closing stays forbidden until a cavity
    // check passes.
    gControlPort->setOutput(ioout::Clamp, true);
    gControlPort->commitOutputs();
    return true;
}

bool StartupAccess::armCycle(MoJuWizard &w)
{
    w.m_timers.runTimer->start(5);
    // Queued: a change committed inside a tick re-runs it after that tick
    // has re-armed itself, not before.
    QObject::connect(gControlPort, &ControlPort::sigIOChange, &w, [&w] { w.m_timers.runTimer->start(1); }, Qt::QueuedConnection);
    QObject::connect(gControlPort, &ControlPort::sigInputChange, &w, &MoJuWizard::Run, Qt::QueuedConnection);
    w.m_timers.checkDateTimer->start(60000);
    return true;
}

bool StartupAccess::publishRegisters(MoJuWizard &w)
{
    w.m_modbusLink->publishStartup(gSysParam->paramGroupIndex);
    return true;
}
