#pragma once
// The per-region arithmetic of the detection run: grey windows, the contour
// sum, the OK/NG rule of every region function and the detail entry that the
// result record stores. No state; the detection object supplies the images.
#include "detect/cameraview.h"

#include <opencv2/core.hpp>

#include <QList>
#include <cstdint>
#include <vector>

class SysParam;

// out = 255 where lo <= pixel <= hi, else 0; all 0 when lo > hi.
void grayWindowMask(const cv::Mat &image, cv::Mat &out, int lo, int hi);

struct GreyBand
{
    int lo = 0;
    int hi = 255;
};

// The grey window of a region function: Spot from the two low bytes of para1
// (in either order), BlackArea 0..byte 0 of para2, every other code byte 0 of
// para2..255.
GreyBand greyBandOf(int func, int32_t para1, int32_t para2);

// The grey-window measurement of Spot, BlackArea, WhiteArea, WhiteCount and
// every unlisted code, for the run and the editor's preview alike: s = the
// region's grey window of u AND l, for WhiteCount then closed with para1.
// Returns the kernel of the opening that follows: para1 for WhiteCount, the
// minimum spot otherwise (never below 1).
int measureGreyWindow(int func, const cv::Mat &u, const cv::Mat &l, int32_t para1, int32_t para2, int minSpot,
                      cv::Mat &s);

// Morphological opening with a size x size ellipse anchored at its centre,
// one iteration, constant border with the default border value.
void openWithEllipse(const cv::Mat &source, cv::Mat &out, int size);

// A Temperature region's band: the low 16-bit halves of para2 and para3,
// read signed, smaller first.
GreyBand temperatureBandOf(int32_t para2, int32_t para3);

// The alarm area Z of a Defect (and every unlisted) region.
int32_t defectLimitOf(int32_t para3, const SysParam &settings);

// Opening kernel of a Defect region, never below 1.
int defectKernelOf(int32_t para1, const SysParam &settings);

struct ContourSummary
{
    int32_t areaSum = 0;  // truncated after every addition
    int32_t contours = 0; // every external contour, not only the boxed ones
};

// External contours of mask (8-bit, 0/255). When boxes is given, the bounding
// rectangles of the first 99 contours, moved by offset, are stored there as
// left, top, right, bottom with right and bottom one past the contour.
ContourSummary summariseContours(const cv::Mat &mask, cv::Point offset, DefectBoxes *boxes);

// True when the region passes. value is what the run measured: area sum,
// blob count, score or temperature.
bool regionPasses(int func, int32_t value, int32_t para1, int32_t para2, int32_t para3, const SysParam &settings);

// The region's entry in ResultRecord::roi_detail.
QList<int32_t> regionDetail(int func, int32_t value, int32_t para1, int32_t para2, int32_t para3,
                            const SysParam &settings);

// What measuring one region gave, before the position is judged as a whole.
struct RegionMeasurement
{
    enum class Kind {
        Placement, // Ignore, Position, AngleCorrection: nothing measured, no entry
        Error,     // could not be measured: NG, no entry
        Measured,
    };
    Kind kind = Kind::Placement;
    int func = 0;
    int errorCode = 0; // Error: the code of the "REG RUN ERROR" line
    int32_t value = 0;
    bool passes = true;
    QList<int32_t> detail; // the region's roi_detail entry (Measured)
};

// The camera's flags and the result record's lists over one position.
struct PositionVerdict
{
    uint8_t cameraOk = 1;
    uint8_t areaOk = 1;       // AND over the judged regions other than Temperature
    uint8_t temperatureOk = 1; // AND over the judged Temperature regions
    QList<QList<int32_t>> details;
    QList<int32_t> results;
};

// Combines the regions of one position in region order. An error region
// fails the camera and its flag group and adds no entry; a failing
// Temperature region fails the camera unless temperature alarms do not stop
// the machine (SysParam::tempAlarmNoStop).
PositionVerdict judgePosition(const std::vector<RegionMeasurement> &regions, const SysParam &settings);
