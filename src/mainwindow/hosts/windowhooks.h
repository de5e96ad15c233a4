#pragma once
// The window's side of the hook structs that the records and settings
// libraries call back through: the Modbus link, the parameter-group switch
// and the advanced page's maintenance flows. Each hook borrows the window,
// so the window owns what holds them and releases it before itself.
#include "records/modbuslink.h"
#include "settings/paramgroups.h"

#include <memory>

class MaintenanceFlows;
class MoJuWizard;

ModbusLink::Hooks modbusHooks(MoJuWizard &window);
ParamGroupSwitcher::Actions groupSwitchActions(MoJuWizard &window);
std::unique_ptr<MaintenanceFlows> makeMaintenanceFlows(MoJuWizard &window);
