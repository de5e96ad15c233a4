#include "mainwindow/editor/drawroishared.h"

#include "detect/detectalgorithm.h"
#include "foundation/imageconvert.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/cameraslot.h"

#include <algorithm>

namespace DrawRoi {

int editedPositionOnEntry(int currentDetect, const SysParam &param, int detectCount)
{
    int d = currentDetect;
    if (param.machineMode == MachineMode::Standard) {
        if (param.detectEnable[0] == 0)
            d = 1;
        else if (param.syncCavityToProduct != 0)
            d = 0;
        return d;
    }
    if (isTwoSided(param.machineMode)) {
        if (d > 1 && param.syncCavityToProduct != 0)
            d -= 2;
        if (d > 1 && param.sideMode == 0)
            d -= 2;
        if (param.sideMode == 1 && d < 2)
            d = 2;
        if (param.detectEnable[0] == 0 && d % 2 == 0)
            d += 1;
        if (d < 0 || d >= detectCount)
            d = 0;
    }
    return d;
}

void copyTemplateToDisplay(CameraSlot &view, int detect, int slot)
{
    const size_t bytes = size_t(view.frameLength());
    view.displayFrame.resize(bytes);
    const bool haveSlot = detect >= 0 && size_t(detect) < view.templates.size() && slot >= 0
        && size_t(slot) < view.templates[size_t(detect)].size()
        && view.templates[size_t(detect)][size_t(slot)].size() == bytes;
    if (haveSlot) {
        const std::vector<uint8_t> &picture = view.templates[size_t(detect)][size_t(slot)];
        std::copy(picture.begin(), picture.end(), view.displayFrame.begin());
    } else {
        std::fill(view.displayFrame.begin(), view.displayFrame.end(), 0);
    }
    if (view.isColor && view.channelFrame.size() >= size_t(view.pixelCount) && bytes >= size_t(view.pixelCount) * 4) {
        const auto *pixels = reinterpret_cast<const uint32_t *>(view.displayFrame.data());
        if (gColorConvertMode)
            rgb32ToGray(view.channelFrame.data(), pixels, view.imageWidth, view.imageHeight);
        else
            rgb32ToHue(view.channelFrame.data(), pixels, view.imageWidth, view.imageHeight);
    }
}

const std::vector<uint8_t> *ringFrame(const CameraSlot &view, int detect)
{
    if (detect < 0 || detect >= gDetectCount || detect >= kDetectPositions || size_t(detect) >= view.rawRing.size()
        || view.editorValue < 0 || view.editorValue >= kRawRingSlots)
        return nullptr;
    return &view.rawRing[size_t(detect)][size_t(view.editorValue)];
}

bool ringSlotCaptured(const CameraSlot &view, int detect)
{
    return ringFrame(view, detect) && view.editorValue < view.rawRingIndex[size_t(detect)];
}

} // namespace DrawRoi
