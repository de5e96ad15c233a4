#pragma once
// Virtual machine-vision cameras for runs without hardware: the number in
// MOULDMONITOR_VIRTUAL_CAMERAS (1 to 8) is plugged into the camera SDK
// stand-in before the main window enumerates the cameras, each streaming a
// generated grey picture. Unset or 0: none, so the simulated camera stands
// in as on a machine with no camera connected.
//
// MOULDMONITOR_VIRTUAL_PICTURES names a folder that steers the cameras from
// outside while the program runs (end-to-end tests, the cycle demo, the
// latency benchmark): camera i streams "camera<i>.png" (any picture Qt
// reads, taken as grey) instead of the generated one, re-read when the file
// changes, and is plugged out while "camera<i>.unplug" exists. The camera
// takes the size of the picture present when it is plugged in.
#include "platform/camerasim/camerasim.h"

#include <QString>

constexpr const char *kVirtualCamerasVariable = "MOULDMONITOR_VIRTUAL_CAMERAS";
constexpr const char *kVirtualPicturesVariable = "MOULDMONITOR_VIRTUAL_PICTURES";

// Plugs the cameras the variable asks for; returns how many.
int plugVirtualCamerasFromEnvironment();

// The picture file as a grey Mono8 frame; an empty frame when it cannot be read.
camsim::Frame virtualPictureFrame(const QString &path);

// Ends the steering thread; also runs when the application object goes.
void stopVirtualCameraSteering();
