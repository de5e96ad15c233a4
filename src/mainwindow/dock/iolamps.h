#pragma once
// The IO lamps' states and texts, without a widget: which lamps are shown,
// their captions, and which lamps changed between two readings of the IO
// words. Tests drive it with a bit reader.
#include <QString>

#include <array>
#include <functional>

constexpr int kIoLamps = 10;

class ControlPort;

// Reads what a lamp of output (true) or input index shows.
using IoBitReader = std::function<bool(bool output, int index)>;

// From the port's words: an input lamp at the input's logical level, an
// output lamp at bit i of the output word as sent to the board (so with an
// inverted output the lamp is lit while the logical output is 0, and the
// lamp shows what the machine's line carries). The port must outlive the
// reader.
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
