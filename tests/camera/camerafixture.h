#pragma once
// Every camera test starts with empty SDK buses, an empty registry and no
// saved serials, and leaves them so.
#include "cameraregistry.h"
#include "sysparam.h"

#include <camerasim.h>
#include <dvpstandin.h>
#include <gtest/gtest.h>
#include <mindstandin.h>
#include <mvstandin.h>

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
};

void clearCameraWorld();
void saveSerial(int slot, const char *serial);

camsim::DeviceSpec hikSpec(const std::string &serial, bool color, int width = 64, int height = 48);
camsim::DeviceSpec mindSpec(const std::string &serial, bool color, int width = 64, int height = 48);
camsim::DeviceSpec dvpSpec(const std::string &serial, bool color, int width = 64, int height = 48);

// Expected output bytes of a raw frame: colour as b, g, r, 0; grey as is.
std::vector<uint8_t> expectedColour(const camsim::Frame &rgbFrame);

// A prototype's device object for record `index` of its own enumeration,
// opened in the given mode; null when anything fails.
std::unique_ptr<CameraInterface> openFirst(CameraInterface &prototype, bool color, int index = 0);

std::vector<uint8_t> frameBuffer(const CameraInterface &camera);
