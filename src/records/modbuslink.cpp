#include "records/modbuslink.h"

#include "foundation/texttable.h"
#include "machine/modbusprotocol.h"
#include "machine/modbusserver.h"
#include "records/counters.h"

#include <QDebug>

namespace {
constexpr int kTextCountersCleared = 255;
} // namespace

ModbusLink::ModbusLink(ModbusServer *server, Hooks hooks) : m_server(server), m_hooks(std::move(hooks)) {}

void ModbusLink::publishStartup(int paramGroupIndex)
{
    publishRunning(true);
    if (m_server)
        m_server->setReadData(modbusreg::ParamGroup, static_cast<quint16>(paramGroupIndex & 0xFFFF));
    PublishCounters();
}

void ModbusLink::publishRunning(bool running)
{
    if (m_server)
        m_server->setReadData(modbusreg::Running, running ? 1 : 0);
}

void ModbusLink::PublishCounters()
{
    if (!m_server)
        return;
    for (const auto &block : Counters::counterRegisterBlocks(m_cameraCount))
        m_server->setReadDataBlock(block.first, block.second);
}

void ModbusLink::PublishModbusValues()
{
    if (!m_server)
        return;
    for (int i = 0; i < m_modbusValues.size(); ++i) {
        const int start = modbusreg::MeasuredValues + 2 * i;
        if (start >= modbus::kRegisterCount)
            break;
        m_server->setReadDataBlock(start, Counters::registerPair(static_cast<quint32>(m_modbusValues.at(i))));
    }
}

void ModbusLink::clearCountersFromClient()
{
    qInfo() << "clear count";
    Counters::clearCounters();
    PublishCounters();
    if (m_hooks.insertRecord)
        m_hooks.insertRecord(uiText(kTextCountersCleared));
    Counters::CountWrite();
}

void ModbusLink::SlotModbusDataChange(const QList<int> &chg_WriteData_index)
{
    qInfo() << "MoJuWizard::SlotModbusDataChange";
    for (int index : chg_WriteData_index) {
        if (index == modbusreg::ClearCounters) {
            clearCountersFromClient();
        } else if (index == modbusreg::SwitchParamGroup) {
            if (!m_server) {
                qWarning() << "change paramgroup: no Modbus server to read the index from";
                continue;
            }
            quint16 groupIndex = 0;
            m_server->getWriteData(modbusreg::SwitchParamGroup, &groupIndex);
            // The request's line comes after the switch, so it can say how
            // the switch went (a refused or failed one changes nothing).
            const QString outcome = m_hooks.switchParamGroup ? m_hooks.switchParamGroup(groupIndex)
                                                             : QStringLiteral("nobody switches groups");
            qInfo().noquote() << "change paramgroup" << ", index is" << groupIndex << ":" << outcome;
        }
    }
}
