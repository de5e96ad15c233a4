#pragma once
// Finds the devices of every enabled camera make once at start-up, puts them
// in the saved camera order (gCameraSerials) and opens drivers on request.
// GUI thread only.
#include "camera/camerainterface.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class SysParam;

// Make bits of gCameraMakeMask.
constexpr int kMakeMind = 0x4;
constexpr int kMakeHik = 0x8;
constexpr int kMakeHikIR = 0x10;
constexpr int kMakeFotric = 0x100;
constexpr int kMakeDo3think = 0x200;
constexpr int kAllCameraMakes = 0x31C;

extern int gCameraMakeMask;
// One prototype per loaded make, owned here for the life of the process.
extern std::map<QString, std::unique_ptr<CameraInterface>> gCameraPrototypes;
// Every enumerated device, in camera order after loading.
extern QList<CameraInfo> gCameraInfoList;
// The makes that found at least one device, in load order, with the count.
extern QList<QPair<QString, int>> gCameraIidList;

// Builds the prototype of one make. The visible-light makes are built in;
// the thermal makes (kMakeHikIR, kMakeFotric) live in the camera_thermal
// library, whose registerThermalCameraMakes() files them here at start-up.
// A make bit without factory is skipped by loadCameraDrivers, so a program
// that registers no thermal makes runs with the visible-light ones only.
using CameraMakeFactory = std::function<std::unique_ptr<CameraInterface>()>;
void setCameraMakeFactory(int makeBit, CameraMakeFactory factory);

void loadCameraDrivers();
// A new, opened driver, or null.
std::unique_ptr<CameraInterface> createCamera(CameraInfo info, bool color);

// What the main window's start-up does with the registry: opens the first
// min(8, list size) records in order, the colour flag being colorCamera of
// the index the next opened camera gets, so a failed open leaves no gap;
// when none opens, files the simulated camera in the registry (its two
// records replace the list) and opens those in grey. The records that were
// found but did not open are kept in notOpened: cameras of the machine
// that are there and do not work.
struct OpenedCameras
{
    std::vector<std::unique_ptr<CameraInterface>> cameras;
    bool simulated = false;
    QList<CameraInfo> notOpened;
};
OpenedCameras openCameras(const SysParam &settings);

// Forgets prototypes and lists (tests only; the process loads once).
void resetCameraRegistry();
