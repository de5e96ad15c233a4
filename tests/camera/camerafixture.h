#pragma once
// Every camera test starts with empty SDK buses, an empty registry and no
// saved serials, and leaves them so.
#include "camera/cameraregistry.h"
#include "foundation/sysparam.h"

#include "platform/camerasim/camerasim.h"
#include "platform/dvpsdk/dvpstandin.h"
#include <gtest/gtest.h>
#include "platform/mindsdk/mindstandin.h"
#include "platform/mvsdk/mvstandin.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

void clearCameraWorld();
void saveSerial(int slot, const char *serial);

camsim::DeviceModel hikModel(const std::string &serial, bool color, int width = 64, int height = 48);
camsim::DeviceModel mindModel(const std::string &serial, bool color, int width = 64, int height = 48);
camsim::DeviceModel dvpModel(const std::string &serial, bool color, int width = 64, int height = 48);

// Expected output bytes of a raw frame: colour as b, g, r, 0; grey as is.
std::vector<uint8_t> expectedColour(const camsim::Frame &rgbFrame);

// A prototype's device object for record `index` of its own enumeration,
// opened in the given mode; null when anything fails.
std::unique_ptr<CameraInterface> openFirst(CameraInterface &prototype, bool color, int index = 0);

std::vector<uint8_t> frameBuffer(const CameraInterface &camera);

// openFirst, then startGrabbing; null when either fails.
std::unique_ptr<CameraInterface> openStreaming(CameraInterface &prototype, bool color);

// The newest frame, in a buffer of the camera view's size; none when no
// frame came since the last grab.
std::optional<std::vector<uint8_t>> grabNewest(CameraInterface &camera);

// What the camera view gets of a raw frame in the given colour mode.
std::vector<uint8_t> expectedOutput(const camsim::Frame &frame, bool color);

// A visible-light make as its SDK stand-in offers it to the tests.
struct VisibleMake
{
    camsim::Bus &(*bus)();
    camsim::DeviceModel (*model)(const std::string &serial, bool color, int width, int height);
    int (*openHandleCount)();
    const char *serial; // one the make's enumeration reports whole
};
extern const VisibleMake kHikMake;
extern const VisibleMake kMindMake;
extern const VisibleMake kDo3thinkMake;

// Cases every visible make passes, run by each make's own tests (so that
// the ThreadSanitizer stage runs them with that make), against the device
// object that prototype creates. Each starts from an empty world.
//
// A colour or grey sensor in either colour mode: a generated frame comes
// out as the camera view expects it, once.
void checkFramesInEveryModeAndSensor(CameraInterface &prototype, const VisibleMake &make);
// Frames of another size, shorter than their size or empty never reach the
// view, in either colour mode.
void checkMisfitFramesAreDropped(CameraInterface &prototype, const VisibleMake &make);
// Loss goes offline; reconnection fails while the device is away and
// brings frames once it is back; no handle stays open.
void checkLossAndReconnection(CameraInterface &prototype, const VisibleMake &make);
// A device back with another size, or a colour mode changed since the
// first open, is refused and the buffers keep their size.
void checkReconnectWithAnotherSizeOrColourModeFails(CameraInterface &prototype, const VisibleMake &make);
