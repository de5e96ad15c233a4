#include "mainwindow/dock/iolamps.h"

#include "foundation/sysparam.h"
#include "machine/controlport.h"

IoBitReader controlPortReader(const ControlPort *port)
{
    return [port](bool output, int index) { return port && port->testBit(output, index); };
}

IoLampStates IoLampStates::read(const IoBitReader &reader)
{
    IoLampStates states;
    if (!reader)
        return states;
    for (int i = 0; i < kIoLamps; ++i) {
        states.inputs[size_t(i)] = reader(false, i);
        states.outputs[size_t(i)] = reader(true, i);
    }
    return states;
}

int IoLampStates::changedMask(const IoLampStates &other) const
{
    int mask = 0;
    for (int i = 0; i < kIoLamps; ++i) {
        if (inputs[size_t(i)] != other.inputs[size_t(i)])
            mask |= 1 << i;
        if (outputs[size_t(i)] != other.outputs[size_t(i)])
            mask |= 1 << (16 + i);
    }
    return mask;
}

QString ioLampCaption(bool output, int index)
{
    if (index >= 0 && index < 5 && index < kIoSignalNames)
        return output ? gOutputNames[index] : gInputNames[index];
    return QStringLiteral("%1%2").arg(output ? QStringLiteral("O-") : QStringLiteral("I-")).arg(index + 1);
}

bool ioLampVisible(bool output, int index, bool productNgEjectorPulse)
{
    if (index < 5)
        return true;
    return output && productNgEjectorPulse;
}

QString cycleTimeText(int tenths)
{
    return QStringLiteral("周期%1秒").arg(double(tenths) / 10.0, 4, 'f', 1, QLatin1Char(' '));
}
