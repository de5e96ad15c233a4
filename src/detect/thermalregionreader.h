#pragma once
// Turns a camera view's region set into the list the thermal drivers build
// their measurement objects from. The view hands its DetectParam over in a
// variant of the pointer type "CammerSingleton *"; the camera library cannot
// know that type, so this reader is installed into it at start-up.
#include "camera/thermalregions.h"

class DetectParam;

// Every region of every position, with its shape's rectangle.
ThermalRegionList thermalRegionsOf(const DetectParam &params);
// Installs the reader of "CammerSingleton *" variants (idempotent).
void installThermalRegionReader();
