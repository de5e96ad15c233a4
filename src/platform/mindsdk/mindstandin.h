#pragma once
// Control of the MindCamera SDK stand-in's virtual devices.
//
// Features each device offers (value, min, max): ExposureTime 10000
// (0..1000000 us), AnalogGain 16 (0..128), Gamma 100 (0..1000), Contrast 100
// (0..200), Sharpness 0 (0..100), and the switches AeState, AeTarget,
// AntiFlick, IspOutFormat, MediaType, Monochrome, MirrorH, MirrorV,
// FrameSpeed, TriggerMode, WbMode, Awdr. Parameter set 255 restores them.
// Text commands and "OnceWB" are recorded as commands.
#include "platform/camerasim/camerasim.h"

namespace mindsim {
camsim::Bus &bus();
int openHandleCount();
} // namespace mindsim
