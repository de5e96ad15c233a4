#pragma once
// Control of the Do3think SDK stand-in's virtual devices. A device's friendly
// name is its model and serial ("<model> <serial>"); a device with an
// enumeration failure makes dvpEnum fail for its index.
//
// Features each device offers (value, min, max): Exposure 10000
// (0..1000000 us), AnalogGain 1 (1..16), Sharpness 0, Contrast 0, Gamma 100,
// TargetFormat, HdrEnable, AeOperation, GammaState, ContrastState,
// SharpnessState, LinkTimeout, TriggerState, TriggerSource. dvpLoadDefault
// restores them.
#include "platform/camerasim/camerasim.h"

namespace dvpsim {
camsim::Bus &bus();
// Makes dvpRefresh fail while set.
void setRefreshFailure(bool fail);
int openHandleCount();
} // namespace dvpsim
