#include "camerafixture.h"

#include "settingsstore.h"

#include <cstring>

void clearCameraWorld()
{
    resetCameraRegistry();
    mvsim::bus().clear();
    mindsim::bus().clear();
    dvpsim::bus().clear();
    dvpsim::setRefreshFailure(false);
    std::memset(gCameraSerials, 0, sizeof gCameraSerials);
}

void CameraTest::SetUp()
{
    clearCameraWorld();
}

void CameraTest::TearDown()
{
    clearCameraWorld();
}

void saveSerial(int slot, const char *serial)
{
    std::memset(gCameraSerials[slot], 0, kCameraSerialBytes);
    std::strncpy(gCameraSerials[slot], serial, kCameraSerialBytes - 1);
}

camsim::DeviceSpec hikSpec(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceSpec{serial, color ? "MV-CA013-20GC" : "MV-CA013-20GM", "Hikrobot", width, height, color};
}

camsim::DeviceSpec mindSpec(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceSpec{serial, color ? "MV-SUA133GC" : "MV-SUA133GM", "Mind", width, height, color};
}

camsim::DeviceSpec dvpSpec(const std::string &serial, bool color, int width, int height)
{
    return camsim::DeviceSpec{serial, color ? "DVP-C500" : "DVP-M500", "Do3think", width, height, color};
}

std::vector<uint8_t> expectedColour(const camsim::Frame &frame)
{
    std::vector<uint8_t> out;
    const size_t pixels = size_t(frame.width) * frame.height;
    out.reserve(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        if (frame.layout == camsim::PixelLayout::Rgb8) {
            out.push_back(frame.data[3 * i + 2]);
            out.push_back(frame.data[3 * i + 1]);
            out.push_back(frame.data[3 * i]);
        } else {
            out.insert(out.end(), 3, frame.data[i]);
        }
        out.push_back(0);
    }
    return out;
}

std::unique_ptr<CameraInterface> openFirst(CameraInterface &prototype, bool color, int index)
{
    const QList<CameraInfo> found = prototype.enumerate();
    if (index >= found.size())
        return nullptr;
    std::unique_ptr<CameraInterface> camera(prototype.create(found[index]));
    if (!camera)
        return nullptr;
    camera->setColorMode(color);
    if (!camera->open())
        return nullptr;
    return camera;
}

std::vector<uint8_t> frameBuffer(const CameraInterface &camera)
{
    int width = 0, height = 0;
    camera.size(width, height);
    return std::vector<uint8_t>(size_t(width) * height * (camera.isColorMode() ? 4 : 1), 0xEE);
}
