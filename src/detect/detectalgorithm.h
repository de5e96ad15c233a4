#pragma once
// The detection object of one camera view: per detection position what is
// learned from the stored templates and the region set-up (position mask,
// one template model or correlation scorer per region, aligner, locator with
// its centre and search window, brightness norm), and the run that aligns,
// position-corrects and judges a frame region by region.
#include "detect/cameraview.h"
#include "detect/correlationscorer.h"
#include "detect/imagealigner.h"
#include "detect/regionjudge.h"
#include "detect/templatelocator.h"
#include "detect/templatemodel.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

class DetectParam;
class DetectHost;
class SysParam;

// Copies of settings values 135 (SysParam::maxTemplateCount) and 190
// (SysParam::grayChannel) that the main window makes at start-up: the number
// of template slots per position, and rgb32ToGray (non-zero) or rgb32ToHue
// (0) for colour frames and templates.
extern int gMaxTemplates;
extern int gColorConvertMode;

class DetectAlgorithm
{
public:
    // Trains every enabled position below gDetectCount. params, view and
    // host are borrowed and must outlive the object; host may be null (the
    // run then logs only to the diagnostics and stores no result).
    DetectAlgorithm(DetectParam *params, CameraViewState *view, DetectHost *host);
    DetectAlgorithm(const DetectAlgorithm &) = delete;
    DetectAlgorithm &operator=(const DetectAlgorithm &) = delete;

    // Training; each does nothing for a position at or beyond gDetectCount.
    void setupAligner(int detect);
    void setupLocator(int detect);
    void trainPosition(int detect);

    // frame -> alignedFrame. True when the frame was aligned, or needed no
    // alignment (alignment off, colour camera); false when the alignment
    // failed, the aligned frame then holding a plain copy of the frame, or
    // when the frame buffers are not sized (nothing copied).
    bool alignFrame(int detect);
    // alignedFrame -> correctedFrame for the host's current detection position.
    void correctPosition();
    void correctPosition(int detect);
    // Measures every region of the position into the view, judges the
    // position as a whole and hands the result record to the host.
    void detectRegions(int detect);
    // Live measurement of one region of the editor copy (view->editRegionMasks).
    void previewRegion(int detect, int region, const DetectParam &editParams);

    DetectParam *params;
    CameraViewState *view;
    // Image size, 255 = inspected; empty until the position is trained.
    std::array<cv::Mat, kDetectPositions> posMask;
    std::vector<TemplateModel> models;      // kRegionSlots
    std::vector<CorrelationScorer> scorers; // kRegionSlots
    std::array<ImageAligner, kDetectPositions> aligners;
    // L2 norm of the last template learned per position; 0 until one is, and
    // brightness matching waits for a norm above 0.
    std::array<double, kDetectPositions> templNorm{};
    std::array<TemplateLocator, kDetectPositions> locators;
    std::array<int32_t, kDetectPositions> centreX{};
    std::array<int32_t, kDetectPositions> centreY{};
    // x, y, width, height; all 0 when empty.
    std::array<std::array<int32_t, 4>, kDetectPositions> searchRect{};
    DetectHost *host;

private:
    // Regions that position d of p counts, limited to 0..50; a counted
    // region may lack its shape (region() null), which the run reports.
    static int regionsOf(const DetectParam &p, int d);
    // Bounding rectangle of region i of position d; empty for a missing shape.
    static cv::Rect regionRect(const DetectParam &p, int d, int i);
    // rect is not empty, lies inside the image, and mask is its 8-bit mask:
    // windows on both can be taken.
    static bool fitsImage(const cv::Rect &rect, const cv::Mat &mask, cv::Size image);

    bool positionInUse(int detect) const;
    // What the aligner and the locator train from: template slot 0 of a
    // monochrome position in use; empty when the correction is off or there
    // is nothing to train from.
    cv::Mat correctionReference(int detect, bool correctionOn);
    bool buffersReady() const;
    // One-channel view of a frame-sized buffer: itself on a monochrome
    // camera, its conversion into channelFrame on a colour camera.
    cv::Mat channelImage(uint8_t *buffer);
    // 0 when region i of position d (of set p, masks from masks) can be
    // measured, else the run's error code: -1 no region mask, -2 no position
    // mask, -3 empty rectangle or not inside the image, -4 no shape.
    int regionError(const DetectParam &p, const std::array<cv::Mat, kRegionSlots> &masks, int d, int i,
                    bool needPositionMask) const;
    void logLine(const QString &text) const;
    // Measures region i of position d on the measured image into the view's
    // value, flag and boxes and the defect image; logs why a region could
    // not be measured.
    RegionMeasurement measureRegion(int d, int i, const cv::Mat &measured, cv::Mat &defect);

    cv::Mat brightnessImage; // reused by every run with brightness matching
    // Scratch of measureRegion, kept between regions and runs.
    cv::Mat regionArea;
    cv::Mat regionMarks;
    cv::Mat openedMarks;
};
