#include "detect/detectalgorithm.h"

#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "foundation/imageconvert.h"
#include "foundation/sysparam.h"

#include <opencv2/core.hpp>

#include <QDebug>
#include <algorithm>

int gMaxTemplates = 0;
int gColorConvertMode = 0;

namespace {

constexpr int kAlignerMinKeypoints = 300;
constexpr int kCannyLow = 100;
constexpr int kCannyHigh = 150;

// x = W/4, y = H/4, width = 3W/4, height = 3H/4: it reaches the right and
// bottom edges of the image.
cv::Rect defaultRect(int width, int height)
{
    return cv::Rect(width / 4, height / 4, 3 * width / 4, 3 * height / 4) & cv::Rect(0, 0, width, height);
}

bool isFunc(const DetectParam &p, int d, int i, RegionFunction f)
{
    return p.func[d][i] == int(f);
}

} // namespace

int DetectAlgorithm::regionsOf(const DetectParam &p, int d)
{
    if (d < 0 || d >= kDetectPositions)
        return 0;
    return std::max(0, std::min(int(p.regionCount[d]), kRegionsPerPosition));
}

cv::Rect DetectAlgorithm::regionRect(const DetectParam &p, int d, int i)
{
    const ROIInterface *shape = p.region(d, i);
    return shape ? cv::Rect(shape->x(), shape->y(), shape->width(), shape->height()) : cv::Rect();
}

bool DetectAlgorithm::fitsImage(const cv::Rect &rect, const cv::Mat &mask, cv::Size image)
{
    return rect.width >= 1 && rect.height >= 1 && (rect & cv::Rect(cv::Point(), image)) == rect &&
           mask.size() == rect.size() && mask.type() == CV_8UC1;
}

DetectAlgorithm::DetectAlgorithm(DetectParam *params_, CameraViewState *view_, DetectHost *host_)
    : params(params_), view(view_), models(kRegionSlots), scorers(kRegionSlots), host(host_)
{
    if (!gSysParam)
        return;
    for (int d = 0; d < kDetectPositions; ++d) {
        if (!positionInUse(d) || gSysParam->detectEnable[d] == 0)
            continue;
        setupAligner(d);
        setupLocator(d);
        trainPosition(d);
    }
}

bool DetectAlgorithm::positionInUse(int detect) const
{
    return detect >= 0 && detect < kDetectPositions && detect < gDetectCount;
}

bool DetectAlgorithm::buffersReady() const
{
    const int bytes = view->frameBytes;
    return view->imageWidth > 0 && view->imageHeight > 0 && int(view->frame.size()) == bytes &&
           int(view->alignedFrame.size()) == bytes && int(view->correctedFrame.size()) == bytes &&
           int(view->defectImage.size()) == view->pixelCount &&
           (!view->isColor || int(view->channelFrame.size()) == view->pixelCount);
}

cv::Mat DetectAlgorithm::channelImage(uint8_t *buffer)
{
    const int w = view->imageWidth;
    const int h = view->imageHeight;
    if (!view->isColor)
        return cv::Mat(h, w, CV_8UC1, buffer);
    const uint32_t *pixels = reinterpret_cast<const uint32_t *>(buffer);
    if (gColorConvertMode != 0)
        rgb32ToGray(view->channelFrame.data(), pixels, w, h);
    else
        rgb32ToHue(view->channelFrame.data(), pixels, w, h);
    return cv::Mat(h, w, CV_8UC1, view->channelFrame.data());
}

void DetectAlgorithm::logLine(const QString &text) const
{
    qWarning().noquote() << text;
    if (host)
        host->InsertRecord(text);
}

cv::Mat DetectAlgorithm::correctionReference(int detect, bool correctionOn)
{
    if (!positionInUse(detect) || !correctionOn || view->isColor)
        return cv::Mat();
    return view->templateImage(detect, 0);
}

void DetectAlgorithm::setupAligner(int detect)
{
    const SysParam &sp = currentSettings();
    const cv::Mat reference = correctionReference(detect, sp.angleCorrection != 0);
    if (reference.empty())
        return;
    const int w = view->imageWidth;
    const int h = view->imageHeight;
    cv::Mat featureMask = cv::Mat::zeros(h, w, CV_8UC1);
    bool found = false;
    cv::Rect last;
    const int count = regionsOf(*params, detect);
    for (int i = 0; i < count; ++i) {
        if (!isFunc(*params, detect, i, RegionFunction::AngleCorrection))
            continue;
        found = true;
        last = regionRect(*params, detect, i);
        const cv::Mat &mask = view->regionMasks[regionSlot(detect, i)];
        // A region that does not lie inside the image with a mask of its own
        // size cannot be copied; it counts as an empty rectangle.
        if (!fitsImage(last, mask, featureMask.size())) {
            last = cv::Rect();
            continue;
        }
        mask.copyTo(featureMask(last));
    }
    if (!found || last.width < 1 || last.height < 1)
        featureMask(defaultRect(w, h)).setTo(255);
    aligners[detect].setReference(reference, featureMask, kAlignerMinKeypoints);
}

void DetectAlgorithm::setupLocator(int detect)
{
    const SysParam &sp = currentSettings();
    const cv::Mat reference = correctionReference(detect, sp.motionCorrection != -1);
    if (reference.empty())
        return;
    const int w = view->imageWidth;
    const int h = view->imageHeight;
    const cv::Rect image(0, 0, w, h);

    // The first Position region gives both the rectangle and the mask, so
    // that the two always belong together.
    cv::Rect rect;
    cv::Mat mask;
    const int count = regionsOf(*params, detect);
    for (int i = 0; i < count; ++i) {
        if (!isFunc(*params, detect, i, RegionFunction::Position))
            continue;
        rect = regionRect(*params, detect, i);
        mask = view->regionMasks[regionSlot(detect, i)];
        break;
    }
    if (!fitsImage(rect, mask, image.size())) {
        rect = defaultRect(w, h);
        mask = cv::Mat(rect.size(), CV_8UC1, cv::Scalar(255));
    }
    centreX[detect] = rect.x + rect.width / 2;
    centreY[detect] = rect.y + rect.height / 2;

    const int angle = (sp.rotationCorrection >= 1 && sp.rotationCorrection <= 180) ? sp.rotationCorrection
                                                                                    : sp.motionCorrection;
    locators[detect].setup(reference(rect), mask, centreX[detect], centreY[detect], angle);

    const int m = sp.maxOffset;
    const cv::Rect grown = cv::Rect(rect.x - m, rect.y - m, rect.width + 2 * m, rect.height + 2 * m) & image;
    if (grown.width < 1 || grown.height < 1)
        searchRect[detect] = {0, 0, 0, 0};
    else
        searchRect[detect] = {grown.x, grown.y, grown.width, grown.height};
}

void DetectAlgorithm::trainPosition(int detect)
{
    if (!positionInUse(detect))
        return;
    const SysParam &sp = currentSettings();
    const int d = detect;
    const int w = view->imageWidth;
    const int h = view->imageHeight;
    const cv::Size image(w, h);

    for (int n = 0; n < kRegionsPerPosition; ++n) {
        TemplateModel &model = models[regionSlot(d, n)];
        if (model.isReady())
            model.reset();
        scorers[regionSlot(d, n)].reset();
    }
    if (w < 1 || h < 1) {
        posMask[d].release();
        return;
    }

    // Ignore-point image, then the Ignore regions over it, then inverted.
    const std::vector<uint8_t> &ignore = view->ignoreMask[d];
    if (int(ignore.size()) == w * h) {
        posMask[d] = cv::Mat(h, w, CV_8UC1, const_cast<uint8_t *>(ignore.data())).clone();
    } else {
        if (!ignore.empty())
            qWarning("ignore-point image of camera %d position %d has %d bytes, not %d; nothing is ignored",
                     view->cameraIndex, d, int(ignore.size()), w * h);
        posMask[d] = cv::Mat::zeros(h, w, CV_8UC1);
    }
    const int count = regionsOf(*params, d);
    for (int i = 0; i < count; ++i) {
        if (!isFunc(*params, d, i, RegionFunction::Ignore))
            continue;
        const cv::Rect r = regionRect(*params, d, i);
        const cv::Mat &mask = view->regionMasks[regionSlot(d, i)];
        if (!fitsImage(r, mask, image))
            continue;
        mask.copyTo(posMask[d](r));
    }
    cv::bitwise_not(posMask[d], posMask[d]);

    const int slotCount = std::min(gMaxTemplates, d < int(view->templates.size()) ? int(view->templates[d].size()) : 0);
    for (int i = 0; i < count; ++i) {
        const bool defect = isFunc(*params, d, i, RegionFunction::Defect);
        const bool similarity = isFunc(*params, d, i, RegionFunction::Similarity);
        if (!defect && !similarity)
            continue;
        const int pos = regionSlot(d, i);
        const cv::Rect r = regionRect(*params, d, i);
        const cv::Mat &regionMask = view->regionMasks[pos];
        if (!fitsImage(r, regionMask, image))
            continue;
        cv::Mat m;
        cv::bitwise_and(posMask[d](r), regionMask, m);
        if (similarity)
            scorers[pos].setMask(r.width, r.height, m);
        else
            models[pos].init(r.width, r.height, m, TemplateModel::BandMode);

        int handedOver = 0;
        for (int k = 0; k < slotCount; ++k) {
            cv::Mat templ = view->templateImage(d, k);
            if (templ.empty())
                continue;
            const cv::Mat b = channelImage(templ.data);
            templNorm[d] = cv::norm(b, cv::NORM_L2);
            if (similarity)
                scorers[pos].addTemplate(b(r));
            else
                models[pos].addSample(b(r));
            ++handedOver;
            if (handedOver >= view->templateCount[d])
                break;
        }
        if (similarity)
            scorers[pos].learnTemplates();
        else
            models[pos].learn(params->para2[d][i], sp.diffMultiple, kCannyLow, kCannyHigh);
    }
}
