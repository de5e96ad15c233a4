// The per-cycle half of DetectAlgorithm: alignment, position correction,
// the region run and the editor's live preview.
#include "detect/detectalgorithm.h"

#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "detect/regionjudge.h"
#include "foundation/sysparam.h"

#include <opencv2/imgproc.hpp>

#include <QDateTime>
#include <QDebug>
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr double kMatchConfidence = 0.4;

// Codes of "REG RUN ERROR" beyond the mask and rectangle checks (-1..-3).
constexpr int kErrorNoShape = -4;
constexpr int kErrorModelSize = -5;

// What shiftRotateImage gives (shift by whole pixels, then turn by angle
// degrees about centre, 0 outside the source), as one warp straight into the
// destination: no padded copies of the frame on every run. The padding of
// shiftRotateImage only stands in for the source's zero border, which the warp
// samples the same way; a shift beyond that padding loses nothing here.
void shiftRotateInto(const cv::Mat &source, cv::Mat &destination, cv::Point shift, cv::Point centre, double angle)
{
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(float(centre.x), float(centre.y)), angle, 1.0);
    turn.at<double>(0, 2) += turn.at<double>(0, 0) * shift.x + turn.at<double>(0, 1) * shift.y;
    turn.at<double>(1, 2) += turn.at<double>(1, 0) * shift.x + turn.at<double>(1, 1) * shift.y;
    cv::warpAffine(source, destination, turn, source.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
}

bool isPlacementOnly(int func)
{
    return func == int(RegionFunction::Ignore) || func == int(RegionFunction::Position) ||
           func == int(RegionFunction::AngleCorrection);
}

} // namespace

int DetectAlgorithm::regionError(const DetectParam &p, const std::array<cv::Mat, kRegionSlots> &masks, int d,
                                 int i, bool needPositionMask) const
{
    if (!p.region(d, i))
        return kErrorNoShape;
    const cv::Rect r = regionRect(p, d, i);
    const cv::Mat &mask = masks[regionSlot(d, i)];
    const cv::Size imageSize(view->imageWidth, view->imageHeight);
    if (mask.empty())
        return -1;
    if (needPositionMask && (posMask[d].empty() || posMask[d].size() != imageSize))
        return -2;
    if (r.width < 1 || r.height < 1 || (r & cv::Rect(cv::Point(), imageSize)) != r)
        return -3;
    if (mask.size() != r.size() || mask.type() != CV_8UC1)
        return -1;
    return 0;
}

bool DetectAlgorithm::alignFrame(int detect)
{
    if (!buffersReady())
        return false;
    const SysParam &sp = currentSettings();
    bool aligned = true;
    if (positionInUse(detect) && sp.angleCorrection != 0 && !view->isColor) {
        const cv::Mat frame(view->imageHeight, view->imageWidth, CV_8UC1, view->frame.data());
        cv::Mat output(view->imageHeight, view->imageWidth, CV_8UC1, view->alignedFrame.data());
        if (aligners[detect].align(frame, output, kMatchConfidence) && output.data == view->alignedFrame.data())
            return true;
        // A warp into another buffer than the view's would be lost; treat it as a failure.
        aligned = false;
    }
    std::memcpy(view->alignedFrame.data(), view->frame.data(), size_t(view->frameBytes));
    return aligned;
}

void DetectAlgorithm::correctPosition()
{
    correctPosition(host ? host->currentDetect() : -1);
}

void DetectAlgorithm::correctPosition(int detect)
{
    if (!buffersReady())
        return;
    const SysParam &sp = currentSettings();
    const int d = detect;
    if (positionInUse(d) && sp.motionCorrection != -1 && locators[d].isReady() && !view->isColor) {
        const cv::Mat aligned(view->imageHeight, view->imageWidth, CV_8UC1, view->alignedFrame.data());
        cv::Mat corrected(view->imageHeight, view->imageWidth, CV_8UC1, view->correctedFrame.data());
        const cv::Rect window(searchRect[d][0], searchRect[d][1], searchRect[d][2], searchRect[d][3]);
        // The locator itself refuses a window smaller than its template.
        if (window.width >= 1 && window.height >= 1 && (window & cv::Rect(0, 0, aligned.cols, aligned.rows)) == window) {
            const cv::Mat search = aligned(window).clone();
            int dx = 0;
            int dy = 0;
            double angle = 0.0;
            if (locators[d].locate(search, &dx, &dy, &angle)) {
                dx -= window.x;
                dy -= window.y;
                bool done = true;
                if (sp.rotationCorrection >= 1 && sp.rotationCorrection <= 180)
                    shiftRotateInto(aligned, corrected, cv::Point(dx, dy), cv::Point(centreX[d], centreY[d]), angle);
                else
                    done = translateImage(aligned, corrected, dx, dy);
                if (done && corrected.data == view->correctedFrame.data())
                    return;
            }
        }
    }
    std::memcpy(view->correctedFrame.data(), view->alignedFrame.data(), size_t(view->frameBytes));
}

RegionMeasurement DetectAlgorithm::measureRegion(int d, int i, const cv::Mat &measured, cv::Mat &defect)
{
    const SysParam &sp = currentSettings();
    CameraViewState &v = *view;
    const DetectParam &p = *params;
    const int pos = regionSlot(d, i);
    const int k = p.func[d][i];
    const int32_t para1 = p.para1[d][i];
    const int32_t para2 = p.para2[d][i];
    const int32_t para3 = p.para3[d][i];

    RegionMeasurement result;
    result.func = k;
    // A counted region without a shape is a broken set, whatever its function.
    if (isPlacementOnly(k) && p.region(d, i)) {
        v.regionValue[pos] = 0;
        v.defectBoxes[pos].count = 0;
        return result;
    }
    auto fail = [&](int code) {
        // A region that cannot be measured fails: its flag, value and
        // boxes must not show a previous run's pass.
        v.regionOk[pos] = 0;
        v.regionValue[pos] = 0;
        v.defectBoxes[pos].count = 0;
        logLine(QString("REG RUN ERROR = %1, %2, %3").arg(v.cameraIndex).arg(d).arg(code));
        result.kind = RegionMeasurement::Kind::Error;
        result.errorCode = code;
        result.passes = false;
        return result;
    };
    const int error = regionError(p, v.regionMasks, d, i, true);
    if (error != 0)
        return fail(error);
    const cv::Rect r = regionRect(p, d, i);
    // A model learned on another rectangle cannot judge this crop; comparing
    // nothing would pass it as 0 deviating pixels.
    if (k == int(RegionFunction::Defect) && models[pos].isReady() && models[pos].mask.size() != r.size())
        return fail(kErrorModelSize);

    result.kind = RegionMeasurement::Kind::Measured;
    if (k == int(RegionFunction::Temperature)) {
        const std::optional<int> temperature = v.readTemperature(d, i);
        result.value = temperature.value_or(0);
        v.regionValue[pos] = result.value;
        // The Modbus list is positional: a failed read keeps its place.
        if (host)
            host->AppendModbusValue(result.value);
        if (temperature) {
            result.passes = regionPasses(k, result.value, para1, para2, para3, sp);
            result.detail = regionDetail(k, result.value, para1, para2, para3, sp);
        } else {
            // No number is no temperature: NG, and no point for the temperature curve.
            result.passes = false;
            logLine(QString("TEMPERATURE READ ERROR = %1, %2, %3").arg(v.cameraIndex).arg(d).arg(i));
        }
        v.regionOk[pos] = result.passes ? 1 : 0;
        return result;
    }

    const cv::Mat u = measured(r);
    cv::Mat window = defect(r);
    cv::bitwise_and(posMask[d](r), v.regionMasks[pos], regionArea);
    regionMarks = cv::Mat::zeros(r.size(), CV_8UC1);
    int kernel = std::max(1, int(sp.minSpot));
    int32_t score = 0;
    if (k == int(RegionFunction::Defect)) {
        kernel = defectKernelOf(para1, sp);
        if (models[pos].isReady())
            models[pos].compare(u, regionMarks);
    } else if (k == int(RegionFunction::Similarity)) {
        kernel = 1;
        cv::Mat scratch;
        score = int32_t(scorers[pos].scoreImage(u.clone(), scratch));
    } else if (k != int(RegionFunction::Unused8)) {
        kernel = measureGreyWindow(k, u, regionArea, para1, para2, sp.minSpot, regionMarks);
    }
    openWithEllipse(regionMarks, openedMarks, kernel);
    openedMarks.copyTo(window);
    const ContourSummary summary = summariseContours(openedMarks, r.tl(), &v.defectBoxes[pos]);
    result.value = summary.areaSum;
    if (k == int(RegionFunction::WhiteCount))
        result.value = summary.contours; // every blob counts, not only the boxed ones
    else if (k == int(RegionFunction::Similarity))
        result.value = score;
    v.regionValue[pos] = result.value;
    result.passes = regionPasses(k, result.value, para1, para2, para3, sp);
    result.detail = regionDetail(k, result.value, para1, para2, para3, sp);
    v.regionOk[pos] = result.passes ? 1 : 0;
    return result;
}

void DetectAlgorithm::detectRegions(int detect)
{
    const int d = detect;
    if (!positionInUse(d) || !buffersReady()) {
        qWarning("detection of camera %d position %d skipped: position not in use or frame buffers not sized",
                 view->cameraIndex, d);
        // A detection that could not run must never leave the OK of an earlier one standing.
        view->cameraOk = 0;
        view->areaOk = 0;
        return;
    }
    const SysParam &sp = currentSettings();
    CameraViewState &v = *view;
    const int count = regionsOf(*params, d);
    for (int i = 0; i < count; ++i)
        v.regionOk[regionSlot(d, i)] = 1;

    ResultRecord record = host ? host->currentRecord() : ResultRecord();
    record.detectIndex = d;
    record.detectstart = QDateTime::currentDateTime();

    const cv::Mat t = channelImage(v.correctedFrame.data());
    cv::Mat measured = t;
    if (sp.matchBrightness != 0 && templNorm[d] > 0.0) {
        cv::normalize(t, brightnessImage, templNorm[d], 0.0, cv::NORM_L2, -1);
        measured = brightnessImage;
    }
    std::fill(v.defectImage.begin(), v.defectImage.end(), uint8_t(0));
    cv::Mat defect(v.imageHeight, v.imageWidth, CV_8UC1, v.defectImage.data());

    std::vector<RegionMeasurement> measurements;
    measurements.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        measurements.push_back(measureRegion(d, i, measured, defect));

    const PositionVerdict verdict = judgePosition(measurements, sp);
    v.cameraOk = verdict.cameraOk;
    v.areaOk = verdict.areaOk;
    v.temperatureOk = verdict.temperatureOk;
    if (verdict.details.isEmpty() && verdict.results.isEmpty())
        return;
    record.roi_detail = verdict.details;
    record.roi_result = verdict.results;
    record.result = verdict.cameraOk;
    if (host)
        host->handOverResult(record);
}

void DetectAlgorithm::previewRegion(int detect, int region, const DetectParam &editParams)
{
    const int d = detect;
    const int i = region;
    if (!buffersReady() || d < 0 || d >= kDetectPositions || i < 0 || i >= kRegionsPerPosition)
        return;
    CameraViewState &v = *view;
    const SysParam &sp = currentSettings();
    const int pos = regionSlot(d, i);

    cv::Mat image;
    if (v.isColor)
        image = cv::Mat(v.imageHeight, v.imageWidth, CV_8UC1, v.channelFrame.data());
    else
        image = v.templateImage(d, v.shownTemplate);

    std::fill(v.defectImage.begin(), v.defectImage.end(), uint8_t(0));
    v.regionValue[pos] = 0;
    v.defectBoxes[pos].count = 0;
    if (i >= regionsOf(editParams, d) || image.empty())
        return;
    const int k = editParams.func[d][i];
    if (isPlacementOnly(k) || k == int(RegionFunction::Defect) || k == int(RegionFunction::Similarity)) {
        v.repaintView();
        return;
    }
    // An untrained position has no position mask yet: the preview then shows
    // the region's own mask alone, which is what training will start from.
    if (regionError(editParams, v.editRegionMasks, d, i, false) != 0)
        return;
    const cv::Rect r = regionRect(editParams, d, i);
    cv::Mat l;
    if (!posMask[d].empty() && posMask[d].size() == image.size())
        cv::bitwise_and(posMask[d](r), v.editRegionMasks[pos], l);
    else
        l = v.editRegionMasks[pos];
    cv::Mat m = cv::Mat::zeros(r.size(), CV_8UC1);
    cv::Mat defect(v.imageHeight, v.imageWidth, CV_8UC1, v.defectImage.data());

    if (k != int(RegionFunction::Unused8) && k != int(RegionFunction::Temperature)) {
        cv::Mat s;
        const int kernel =
            measureGreyWindow(k, image(r), l, editParams.para1[d][i], editParams.para2[d][i], sp.minSpot, s);
        openWithEllipse(s, m, kernel);
        m.copyTo(defect(r));
    }
    if (k != int(RegionFunction::Temperature)) {
        const ContourSummary summary = summariseContours(m, r.tl(), nullptr);
        v.regionValue[pos] = k == int(RegionFunction::WhiteCount) ? summary.contours : summary.areaSum;
    }
    v.previewShown = 1;
    v.repaintView();
}
