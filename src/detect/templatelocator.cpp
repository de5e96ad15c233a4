#include "detect/templatelocator.h"

#include <opencv2/imgproc.hpp>

#include <QtGlobal>
#include <cstring>

ShapeSearchParams TemplateLocator::searchParams() const
{
    ShapeSearchParams params;
    params.minScore = 0.1f;
    params.angleStep = 0.1f;
    if (mode == kModeRotation) {
        params.angleFrom = -float(maxAngle);
        params.angleTo = float(maxAngle);
    }
    return params;
}

bool TemplateLocator::setup(const cv::Mat &templ, const cv::Mat &mask, int cx, int cy, int angle)
{
    centreX = cx;
    centreY = cy;
    maxAngle = angle;
    if (angle < 0) {
        ready = false;
        return false;
    }
    if (templ.type() != CV_8UC1 || (!mask.empty() && (mask.type() != CV_8UC1 || mask.size() != templ.size()))) {
        qWarning("TemplateLocator: template %d x %d and mask %d x %d do not fit together", templ.cols, templ.rows,
                 mask.cols, mask.rows);
        ready = false;
        model.clear();
        return false;
    }
    cv::Mat templCopy = templ.clone();
    const cv::Mat maskCopy = mask.clone();
    mode = angle == 0 ? kModeTranslation : kModeRotation;
    if (!model.build(templCopy, maskCopy)) {
        ready = false;
        return false;
    }
    if (mode == kModeRotation)
        model.prepareAngles(searchParams());
    ready = true;
    return true;
}

bool TemplateLocator::setupFromRegion(const cv::Mat &reference, const cv::Rect &rect, const cv::Mat &mask,
                                      int angle)
{
    if (angle >= 0 && (rect.width < 1 || rect.height < 1 || (rect & cv::Rect(0, 0, reference.cols, reference.rows)) != rect ||
                       (!mask.empty() && mask.size() != rect.size()))) {
        qWarning("TemplateLocator: position region (%d, %d, %d, %d) with a %d x %d mask does not fit a %d x %d frame",
                 rect.x, rect.y, rect.width, rect.height, mask.cols, mask.rows, reference.cols, reference.rows);
        ready = false;
        model.clear();
        return false;
    }
    const cv::Mat templ = angle >= 0 ? reference(rect) : cv::Mat();
    return setup(templ, mask, rect.x + rect.width / 2, rect.y + rect.height / 2, angle);
}

bool TemplateLocator::locate(const cv::Mat &image, int *dx, int *dy, double *angle) const
{
    ShapeMatch match;
    bool found = false;
    if (ready) {
        const cv::Mat continuous = image.isContinuous() ? image : image.clone();
        found = model.search(continuous, searchParams(), mode == kModeRotation, &match, searchOptions);
    }
    if (!found) {
        match.position = cv::Point2f(0.0f, 0.0f);
        match.angle = 0.0f;
    }
    *dx = int(float(centreX) - match.position.x);
    *dy = int(float(centreY) - match.position.y);
    *angle = mode == kModeRotation ? double(match.angle) : 0.0;
    return found;
}

bool translateImage(const cv::Mat &source, cv::Mat &destination, int dx, int dy)
{
    if (source.type() != CV_8UC1 || destination.type() != CV_8UC1 || source.size() != destination.size()) {
        qWarning("translateImage: source and destination differ in size or type");
        return false;
    }
    const cv::Mat from = source.data == destination.data ? source.clone() : source;
    const int width = from.cols;
    // Columns c with 0 <= c - dx < width, clamped without overflow for any shift.
    const long long first = std::max(0LL, (long long)dx);
    const long long last = std::min((long long)width, (long long)width + dx);
    for (int r = 0; r < destination.rows; ++r) {
        uchar *out = destination.ptr<uchar>(r);
        const long long sourceRow = (long long)r - dy;
        if (sourceRow < 0 || sourceRow >= from.rows || first >= last) {
            std::memset(out, 0, size_t(width));
            continue;
        }
        const uchar *in = from.ptr<uchar>(int(sourceRow));
        std::memset(out, 0, size_t(first));
        std::memcpy(out + first, in + (first - dx), size_t(last - first));
        std::memset(out + last, 0, size_t(width - last));
    }
    return true;
}

bool shiftRotateImage(const cv::Mat &source, cv::Mat &destination, cv::Point shift, cv::Point centre, double angle)
{
    if (source.type() != CV_8UC1 || source.empty()) {
        qWarning("shiftRotateImage: source is not an 8-bit grey image");
        return false;
    }
    const int grown = int(std::max(source.cols, source.rows) * 1.414);
    const int padX = (grown - source.cols) / 2;
    const int padY = (grown - source.rows) / 2;
    cv::Mat padded;
    cv::copyMakeBorder(source, padded, padY, padY, padX, padX, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat shifted(padded.size(), CV_8UC1);
    translateImage(padded, shifted, shift.x, shift.y);
    const cv::Mat turn =
        cv::getRotationMatrix2D(cv::Point2f(float(centre.x + padX), float(centre.y + padY)), angle, 1.0);
    cv::Mat turned;
    cv::warpAffine(shifted, turned, turn, padded.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
    destination.create(source.size(), CV_8UC1);
    turned(cv::Rect(padX, padY, source.cols, source.rows)).copyTo(destination);
    return true;
}
