#include "camera/thermalmakes.h"

#include "camera/camerafotric.h"
#include "camera/cameraregistry.h"
#include "camera/hikircamera.h"

void registerThermalCameraMakes()
{
    setCameraMakeFactory(kMakeHikIR, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<HikIRCamera>(); });
    setCameraMakeFactory(kMakeFotric, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<CameraFotric>(); });
}
