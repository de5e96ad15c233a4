#pragma once
// Virtual machine-vision cameras for runs without hardware: the number in
// MOULDMONITOR_VIRTUAL_CAMERAS (1 to 8) is plugged into the camera SDK
// stand-in before the main window enumerates the cameras, each streaming a
// generated grey picture. Unset or 0: none, so the simulated camera stands
// in as on a machine with no camera connected.
constexpr const char *kVirtualCamerasVariable = "MOULDMONITOR_VIRTUAL_CAMERAS";

// Plugs the cameras the variable asks for; returns how many.
int plugVirtualCamerasFromEnvironment();
