#include "mainwindow/regions/regioncopies.h"

#include "detect/cameraview.h"
#include "foundation/sysparam.h"

#include <QJsonObject>
#include <algorithm>

namespace {
constexpr int kMachineStandard = 0;
constexpr int kMachineTwoColour = 1;
constexpr int kMachineTurntable = 2;

bool validPosition(int d) { return d >= 0 && d < kDetectPositions; }

int positionsInUse() { return std::clamp(gDetectCount, 0, kDetectPositions); }
} // namespace

namespace RegionCopies {

void copyPosition(DetectParam &set, CameraViewState &view, int from, int to)
{
    if (!validPosition(from) || !validPosition(to) || from == to)
        return;
    set.clearRegionList(to);
    for (const auto &shape : set.regions(from)) {
        auto copy = createROI(shape->shapeType());
        QJsonObject json;
        shape->toJson(json);
        copy->fromJson(json);
        set.addRegion(to, std::move(copy));
    }
    for (int j = 0; j < kRegionsPerPosition; ++j) {
        // Slots past the copied count keep nothing of the old regions' masks.
        view.regionMasks[regionSlot(to, j)] =
            j < set.regionCount[from] ? view.regionMasks[regionSlot(from, j)] : cv::Mat();
        if (j >= set.regionCount[from])
            continue;
        set.para1[to][j] = set.para1[from][j];
        set.para2[to][j] = set.para2[from][j];
        set.para3[to][j] = set.para3[from][j];
        set.func[to][j] = set.func[from][j];
        set.shapeType[to][j] = set.shapeType[from][j];
    }
}

void copyPara(DetectParam &set, CameraViewState &view, int machineMode)
{
    if (machineMode == kMachineStandard) {
        copyPosition(set, view, 0, 1);
    } else if (machineMode == kMachineTwoColour || machineMode == kMachineTurntable) {
        copyPosition(set, view, 1, 3);
        copyPosition(set, view, 0, 2);
    }
}

void masksToEditor(CameraViewState &view)
{
    for (int d = 0; d < positionsInUse(); ++d)
        for (int i = 0; i < kRegionsPerPosition; ++i)
            view.editRegionMasks[regionSlot(d, i)] = view.regionMasks[regionSlot(d, i)];
}

bool followsAnotherPosition(const SysParam &param, int detect)
{
    if (!param.syncCavityToProduct)
        return false;
    if (param.machineMode == kMachineStandard)
        return param.detectEnable[0] != 0 && detect % 2 == 1;
    if (param.machineMode == kMachineTwoColour || param.machineMode == kMachineTurntable)
        return detect == 2 || detect == 3;
    return false;
}

bool cavityFollowsProduct(const SysParam &param)
{
    // Standard mode: the odd positions follow; two-colour and turntable: 2 and 3.
    return followsAnotherPosition(param, 1) || followsAnotherPosition(param, 2);
}

void masksFromEditor(CameraViewState &view, const SysParam &param)
{
    for (int d = 0; d < positionsInUse(); ++d) {
        if (followsAnotherPosition(param, d))
            continue;
        for (int i = 0; i < kRegionsPerPosition; ++i)
            view.regionMasks[regionSlot(d, i)] = view.editRegionMasks[regionSlot(d, i)];
    }
}

} // namespace RegionCopies
