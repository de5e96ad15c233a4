#pragma once
// The detection benchmarks' camera: a sparse 1920 x 1080 reference as the
// only template of position 0, no ignore points, and 50 regions of six
// functions in a grid with a Position region in the last slot. The live
// frame is the reference moved by (6, -4), so the locator has work to do.
#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"

#include "../tests/detect/test_scenes.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace benchscene {

// The settings the scene is measured with, made current (gSysParam and the
// globals detection reads): the locator searches +-10 degrees when locate
// and rotate are set (shifts only with locate alone), the aligner runs as
// well when align is set.
inline void useSettings(SysParam &settings, bool locate, bool align, bool rotate = true)
{
    gSysParam = &settings;
    gDetectCount = 2;
    gMaxTemplates = 2;
    gColorConvertMode = 1;
    settings.detectEnable[0] = 1;
    settings.filterSize = 3;
    settings.minSpot = 3;
    settings.alarmArea = 50;
    settings.diffMultiple = 3;
    settings.maxOffset = 40;
    settings.motionCorrection = locate ? 0 : -1;
    settings.rotationCorrection = locate && rotate ? 10 : 0;
    settings.angleCorrection = align ? 1 : 0;
}

inline void buildFiftyRegionCamera(CameraViewState &view, DetectParam &params, int width, int height)
{
    view.allocateBuffers(width, height, false);
    view.templates.assign(2, std::vector<std::vector<uint8_t>>(2));
    view.templatePresent.assign(2, std::vector<int32_t>(2, 0));
    const cv::Mat reference = testscene::sparse(cv::Size(width, height), cv::Point());
    view.templates[0][0].assign(reference.data, reference.data + reference.total());
    view.templatePresent[0][0] = 1;
    view.templateCount[0] = 1;
    for (auto &ignore : view.ignoreMask)
        ignore.assign(size_t(width) * height, 0);

    const RegionFunction cycle[] = {RegionFunction::Defect,    RegionFunction::Spot,
                                    RegionFunction::BlackArea, RegionFunction::WhiteArea,
                                    RegionFunction::WhiteCount, RegionFunction::Similarity};
    for (int i = 0; i < 50; ++i) {
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(60 + (i % 10) * 180, 60 + (i / 10) * 200, 120, 100);
        view.regionMasks[regionSlot(0, i)] = shape->mask();
        params.addRegion(0, std::move(shape));
        params.func[0][i] = int(cycle[i % 6]);
        params.para1[0][i] = i % 6 == 1 ? (100 | (180 << 8)) : 3;
        params.para2[0][i] = i % 6 == 3 || i % 6 == 4 ? 200 : (i % 6 == 2 ? 40 : 25);
        params.para3[0][i] = 5000;
    }
    // The last slot locates: a Position region in place of region 49.
    params.func[0][49] = int(RegionFunction::Position);
    params.region(0, 49)->setRect(800, 400, 320, 260);
    view.regionMasks[regionSlot(0, 49)] = params.region(0, 49)->mask();
}

// An operator's aligned set-up on the fifty-region camera: a textured mould as
// the reference, a feature region (AngleCorrection) over the middle 80 % of
// the frame in slot 48 and a Position region of 1/6 x 1/6 of the frame in its
// middle in slot 49.
inline void buildOperatorCamera(CameraViewState &view, DetectParam &params, int width, int height)
{
    buildFiftyRegionCamera(view, params, width, height);
    const cv::Mat reference = testscene::textured(cv::Size(width, height));
    view.templates[0][0].assign(reference.data, reference.data + reference.total());
    params.func[0][48] = int(RegionFunction::AngleCorrection);
    params.region(0, 48)->setRect(width / 10, height / 10, width * 8 / 10, height * 8 / 10);
    view.regionMasks[regionSlot(0, 48)] = params.region(0, 48)->mask();
    params.region(0, 49)->setRect(width * 5 / 12, height * 5 / 12, width / 6, height / 6);
    view.regionMasks[regionSlot(0, 49)] = params.region(0, 49)->mask();
}

// The operator's live frame: the textured mould turned by 1 degree about the
// middle and moved by (6, -4), as a mould plate that has settled a little.
inline void feedTurnedFrame(CameraViewState &view, int width, int height)
{
    const cv::Mat reference = testscene::textured(cv::Size(width, height));
    cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(width / 2.0f, height / 2.0f), 1.0, 1.0);
    motion.at<double>(0, 2) += 6;
    motion.at<double>(1, 2) -= 4;
    cv::Mat live;
    cv::warpAffine(reference, live, motion, reference.size());
    std::copy(live.data, live.data + live.total(), view.frame.begin());
}

// The live frame: the reference moved by (6, -4).
inline void feedShiftedFrame(CameraViewState &view, int width, int height)
{
    const cv::Mat live = testscene::sparse(cv::Size(width, height), cv::Point(6, -4));
    std::copy(live.data, live.data + live.total(), view.frame.begin());
}

} // namespace benchscene
