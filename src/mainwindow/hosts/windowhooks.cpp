#include "mainwindow/hosts/windowhooks.h"

#include "foundation/sysparam.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "settings/maintenanceflows.h"

ModbusLink::Hooks modbusHooks(MoJuWizard &window)
{
    return ModbusLink::Hooks{[&window](const QString &text) { window.InsertRecord(text); },
                             [&window](int index) { return window.switchParamGroup(index); }};
}

ParamGroupSwitcher::Actions groupSwitchActions(MoJuWizard &window)
{
    return ParamGroupSwitcher::Actions{[&window](const QString &text) { window.InsertRecord(text); },
                                       [&window] { window.FLushAll(); }, {}};
}

std::unique_ptr<MaintenanceFlows> makeMaintenanceFlows(MoJuWizard &window)
{
    MaintenanceHost host;
    host.cameraCount = [] { return gCameraCount; };
    host.detectCount = [] { return gDetectCount; };
    host.currentSettings = [] { return gSysParam; };
    host.insertRecord = [&window](const QString &text) { window.InsertRecord(text); };
    host.flushAll = [&window] { window.FLushAll(); };
    host.closeCameras = [&window] { window.CloseCameras(); };
    return std::make_unique<MaintenanceFlows>(std::move(host));
}
