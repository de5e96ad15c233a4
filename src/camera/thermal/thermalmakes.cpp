#include "camera/thermal/thermalmakes.h"

#include "camera/cameraregistry.h"
#include "camera/thermal/camerafotric.h"
#include "camera/thermal/hikircamera.h"

void registerThermalCameraMakes()
{
    setCameraMakeFactory(kMakeHikIR, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<HikIRCamera>(); });
    setCameraMakeFactory(kMakeFotric, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<CameraFotric>(); });
}
