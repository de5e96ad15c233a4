#pragma once
// Control of the machine-vision SDK stand-in's virtual devices. A device's
// vendor decides whether the driver's manufacturer test accepts it; its
// model name whether it is a mono sensor (ends in "M").
//
// Features each device offers (value, min, max): ExposureTime 10000
// (15..1000000 us), Gain 0 (0..16), Gamma 1 (0..4), Sharpness 0 (0..100),
// AcquisitionFrameRate 30 (0..60), PixelFormat (BayerRG8 or Mono8),
// TriggerMode, TriggerSource, GainAuto, UserSetSelector, SharpnessEnable,
// GammaEnable, GevHeartbeatTimeout. "UserSetLoad" restores them. A device
// given the features Width and Height (saved with its factory set) takes
// that size when "UserSetLoad" runs, as a user set with its own region does.
#include "platform/camerasim/camerasim.h"

namespace mvsim {
camsim::Bus &bus();
// Open handles (created and not destroyed).
int openHandleCount();
} // namespace mvsim
