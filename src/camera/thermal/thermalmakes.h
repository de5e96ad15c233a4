#pragma once
// Files the two thermal makes (HikIRCamera, CameraFotric) with the camera
// registry, so that loadCameraDrivers enumerates them when their bits are
// set. Called once by the start-up before the cameras are loaded.
void registerThermalCameraMakes();
