#pragma once
// The IO lamps' states and texts, without a widget: which lamps are shown,
// their captions, and which lamps changed between two readings of the IO
// words. Tests drive it with a bit reader.
#include <QString>

#include <array>
#include <functional>

constexpr int kIoLamps = 10;

class ControlPort;

// Reads the logical level of output (true) or input index.
using IoBitReader = std::function<bool(bool output, int index)>;

// Output level as the operator means it: the board bit, turned back for an
// output whose rest level is 1 (an inverted output is lit when it is on,
// not when the board line is high).
bool logicalOutputLevel(bool boardBit, int outputInitial);
// Logical levels from the port's words (inputs are logical there already;
// outputs are turned back by gSysParam's rest levels). The port must
// outlive the reader.
IoBitReader controlPortReader(const ControlPort *port);

struct IoLampStates
{
    std::array<bool, kIoLamps> inputs{};
    std::array<bool, kIoLamps> outputs{};

    static IoLampStates read(const IoBitReader &reader);
    // Bit i (inputs) and 16 + i (outputs) set where the two differ.
    int changedMask(const IoLampStates &other) const;
};

// The caption of lamp i: the signal name for 0 to 4, "I-6".."O-10" after.
QString ioLampCaption(bool output, int index);
// Inputs 1 to 5 shown; outputs 6 to 10 only with the per-region outputs on.
bool ioLampVisible(bool output, int index, bool productNgEjectorPulse);
// "周期%2秒" with tenths of a second, field width 4, one decimal.
QString cycleTimeText(int tenths);
