#include "detect/regionjudge.h"

#include "detect/detectparam.h"
#include "foundation/sysparam.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <vector>

namespace {

int lowByte(int32_t v, int byte)
{
    return (uint32_t(v) >> (8 * byte)) & 0xFF;
}

int32_t lowHalf(int32_t v)
{
    return int16_t(uint16_t(uint32_t(v) & 0xFFFF));
}

bool is(int func, RegionFunction f)
{
    return func == int(f);
}

} // namespace

void grayWindowMask(const cv::Mat &image, cv::Mat &out, int lo, int hi)
{
    // One range test gives what the two inverse thresholds (pixel >= lo,
    // pixel <= hi) give together.
    if (lo > hi) {
        out.create(image.size(), CV_8UC1);
        out.setTo(0);
        return;
    }
    cv::inRange(image, cv::Scalar(lo), cv::Scalar(hi), out);
}

GreyBand greyBandOf(int func, int32_t para1, int32_t para2)
{
    GreyBand band;
    if (is(func, RegionFunction::Spot)) {
        band.lo = std::min(lowByte(para1, 0), lowByte(para1, 1));
        band.hi = std::max(lowByte(para1, 0), lowByte(para1, 1));
    } else if (is(func, RegionFunction::BlackArea)) {
        band.lo = 0;
        band.hi = lowByte(para2, 0);
    } else {
        band.lo = lowByte(para2, 0);
        band.hi = 255;
    }
    return band;
}

namespace {

cv::Mat ellipse(int size)
{
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(size, size));
}

} // namespace

int measureGreyWindow(int func, const cv::Mat &u, const cv::Mat &l, int32_t para1, int32_t para2, int minSpot,
                      cv::Mat &s)
{
    const GreyBand band = greyBandOf(func, para1, para2);
    grayWindowMask(u, s, band.lo, band.hi);
    cv::bitwise_and(s, l, s);
    if (!is(func, RegionFunction::WhiteCount))
        return std::max(1, minSpot);
    const int kernel = std::max(1, int(para1));
    // A 1 x 1 closing changes nothing.
    if (kernel > 1)
        cv::morphologyEx(s, s, cv::MORPH_CLOSE, ellipse(kernel), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                         cv::morphologyDefaultBorderValue());
    return kernel;
}

void openWithEllipse(const cv::Mat &source, cv::Mat &out, int size)
{
    if (size <= 1) {
        // A 1 x 1 opening changes nothing.
        source.copyTo(out);
        return;
    }
    cv::morphologyEx(source, out, cv::MORPH_OPEN, ellipse(size), cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
}

GreyBand temperatureBandOf(int32_t para2, int32_t para3)
{
    GreyBand band;
    band.lo = std::min(lowHalf(para2), lowHalf(para3));
    band.hi = std::max(lowHalf(para2), lowHalf(para3));
    return band;
}

int32_t defectLimitOf(int32_t para3, const SysParam &settings)
{
    return settings.showAllParams ? para3 : settings.alarmArea;
}

int defectKernelOf(int32_t para1, const SysParam &settings)
{
    return std::max(1, settings.showAllParams ? para1 : settings.filterSize);
}

ContourSummary summariseContours(const cv::Mat &mask, cv::Point offset, DefectBoxes *boxes)
{
    ContourSummary summary;
    if (boxes)
        boxes->count = 0;
    if (mask.empty() || cv::countNonZero(mask) == 0)
        return summary;
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    for (const std::vector<cv::Point> &contour : contours) {
        summary.areaSum = int32_t(cv::contourArea(contour) + summary.areaSum);
        if (boxes && boxes->count < kMaxDefectBoxes) {
            const cv::Rect r = cv::boundingRect(contour);
            boxes->boxes[boxes->count] = {r.x + offset.x, r.y + offset.y, r.x + offset.x + r.width,
                                          r.y + offset.y + r.height};
            ++boxes->count;
        }
    }
    summary.contours = int32_t(contours.size());
    return summary;
}

bool regionPasses(int func, int32_t value, int32_t para1, int32_t para2, int32_t para3, const SysParam &settings)
{
    switch (func) {
    case int(RegionFunction::Spot):
        return !(value < para2 || value > para3);
    case int(RegionFunction::BlackArea):
    case int(RegionFunction::WhiteArea):
    case int(RegionFunction::WhiteCount):
        return !(value > para3);
    case int(RegionFunction::Similarity):
        return !(value < para2);
    case int(RegionFunction::Temperature): {
        const GreyBand band = temperatureBandOf(para2, para3);
        return !(value < band.lo || value > band.hi);
    }
    default: {
        Q_UNUSED(para1);
        const int32_t limit = defectLimitOf(para3, settings);
        return settings.templateIsNg == 0 ? !(value > limit) : !(value < limit);
    }
    }
}

QList<int32_t> regionDetail(int func, int32_t value, int32_t para1, int32_t para2, int32_t para3,
                            const SysParam &settings)
{
    switch (func) {
    case int(RegionFunction::Spot):
        return {func, value, para2, para3, lowByte(para1, 0), lowByte(para1, 1)};
    case int(RegionFunction::Temperature):
        return {func, value, lowHalf(para2), lowHalf(para3), lowHalf(para1)};
    case int(RegionFunction::BlackArea):
    case int(RegionFunction::WhiteArea):
    case int(RegionFunction::Similarity):
    case int(RegionFunction::WhiteCount):
        return {};
    default:
        return {func, value, para2, defectLimitOf(para3, settings), para1};
    }
}

PositionVerdict judgePosition(const std::vector<RegionMeasurement> &regions, const SysParam &settings)
{
    PositionVerdict verdict;
    for (const RegionMeasurement &r : regions) {
        if (r.kind == RegionMeasurement::Kind::Placement)
            continue;
        const bool temperature = is(r.func, RegionFunction::Temperature);
        const bool passes = r.kind == RegionMeasurement::Kind::Measured && r.passes;
        if (temperature)
            verdict.temperatureOk = verdict.temperatureOk && passes;
        else
            verdict.areaOk = verdict.areaOk && passes;
        // A region that could not be measured stops the machine whatever it is.
        if (r.kind == RegionMeasurement::Kind::Error) {
            verdict.cameraOk = 0;
            continue;
        }
        if (!passes && (settings.tempAlarmNoStop == 0 || !temperature))
            verdict.cameraOk = 0;
        verdict.details.append(r.detail);
        verdict.results.append(passes ? 1 : 0);
    }
    return verdict;
}
