#include "camera/cameraregistry.h"

#include "camera/do3thinkcamera.h"
#include "camera/hikcamera.h"
#include "camera/mindcamera.h"
#include "foundation/settingsstore.h"
#include "camera/simulatecamera.h"
#include "foundation/sysparam.h"

#include <cstring>

int gCameraMakeMask = 0;
std::map<QString, std::unique_ptr<CameraInterface>> gCameraPrototypes;
QList<CameraInfo> gCameraInfoList;
QList<QPair<QString, int>> gCameraIidList;

namespace {
constexpr int kMaxCameras = 8;

struct MakeEntry
{
    int bit;
    const char *key;
    CameraMakeFactory factory;
};

// Load order is fixed: thermal makes first, then the visible-light ones.
// The thermal entries get their factories from setCameraMakeFactory.
std::vector<MakeEntry> &makeTable()
{
    static std::vector<MakeEntry> table = {
        {kMakeHikIR, CameraIid::kHikIR, nullptr},
        {kMakeFotric, CameraIid::kFotric, nullptr},
        {kMakeHik, CameraIid::kHik, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<HikCamera>(); }},
        {kMakeMind, CameraIid::kMind, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<MindCamera>(); }},
        {kMakeDo3think, CameraIid::kDo3think, []() -> std::unique_ptr<CameraInterface> { return std::make_unique<Do3thinkCamera>(); }},
    };
    return table;
}

// Saved serial `slot` equals the record's serial byte for byte, terminator
// included; both are read only within their fields.
bool serialMatches(int slot, const CameraInfo &info)
{
    const char *saved = gCameraSerials[slot];
    const size_t savedLength = strnlen(saved, kCameraSerialBytes);
    const size_t length = strnlen(info.serial, CameraInfo::kSerialBytes);
    return savedLength == length && std::memcmp(saved, info.serial, length) == 0;
}

void orderBySavedSerials()
{
    for (int k = kCameraSerialSlots - 1; k >= 0; --k) {
        for (int i = 0; i < gCameraInfoList.size(); ++i) {
            if (serialMatches(k, gCameraInfoList[i])) {
                const CameraInfo info = gCameraInfoList.takeAt(i);
                gCameraInfoList.prepend(info);
            }
        }
    }
}
} // namespace

void setCameraMakeFactory(int makeBit, CameraMakeFactory factory)
{
    for (MakeEntry &entry : makeTable())
        if (entry.bit == makeBit)
            entry.factory = std::move(factory);
}

void loadCameraDrivers()
{
    gCameraIidList.clear();
    for (const MakeEntry &entry : makeTable()) {
        if ((gCameraMakeMask & entry.bit) == 0 || !entry.factory)
            continue;
        std::unique_ptr<CameraInterface> prototype = entry.factory();
        if (!prototype)
            continue;
        const QList<CameraInfo> found = prototype->enumerate();
        gCameraInfoList.append(found);
        if (!found.isEmpty())
            gCameraIidList.append(qMakePair(QString(entry.key), found.size()));
        const QString key = prototype->iid();
        gCameraPrototypes[key] = std::move(prototype);
    }
    if (!gCameraInfoList.isEmpty())
        orderBySavedSerials();
}

std::unique_ptr<CameraInterface> createCamera(CameraInfo info, bool color)
{
    auto it = gCameraPrototypes.find(info.iid);
    if (it == gCameraPrototypes.end() || !it->second)
        return nullptr;
    std::unique_ptr<CameraInterface> camera = it->second->create(info);
    if (!camera)
        return nullptr;
    camera->setColorMode(color);
    if (!camera->open())
        return nullptr;
    return camera;
}

OpenedCameras openCameras(const SysParam &settings)
{
    OpenedCameras result;
    const int count = std::min(kMaxCameras, int(gCameraInfoList.size()));
    for (int i = 0; i < count; ++i) {
        const int next = int(result.cameras.size());
        std::unique_ptr<CameraInterface> camera = createCamera(gCameraInfoList[i], settings.colorCamera[next] != 0);
        if (camera)
            result.cameras.push_back(std::move(camera));
        else
            result.notOpened.append(gCameraInfoList[i]);
    }
    if (!result.cameras.empty())
        return result;

    auto prototype = std::make_unique<SimulateCamera>();
    gCameraInfoList = prototype->enumerate();
    gCameraPrototypes[CameraIid::kSimulate] = std::move(prototype);
    gCameraIidList.append(qMakePair(QString(CameraIid::kSimulate), 2));
    result.simulated = true;
    const int simulated = std::min(kMaxCameras, int(gCameraInfoList.size()));
    for (int i = 0; i < simulated; ++i) {
        std::unique_ptr<CameraInterface> camera = createCamera(gCameraInfoList[i], false);
        if (camera)
            result.cameras.push_back(std::move(camera));
    }
    return result;
}

void resetCameraRegistry()
{
    gCameraPrototypes.clear();
    gCameraInfoList.clear();
    gCameraIidList.clear();
    gDo3thinkDeviceList.clear();
    gCameraMakeMask = 0;
}
