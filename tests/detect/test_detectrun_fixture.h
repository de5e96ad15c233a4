#pragma once
// A camera view, a region set, settings and a fake main window for the
// detection object's tests: one grey (or colour) camera, regions placed by
// rectangle or shape, templates written straight into the view's slots.
#include "detectglobals.h"
#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Records what the run hands to the main window and the result database.
class FakeDetectHost : public DetectHost
{
public:
    void InsertRecord(const QString &text) override { log << text; }
    void AppendModbusValue(int value) override { modbus.push_back(value); }
    int currentDetect() const override { return detect; }
    ResultRecord currentRecord() override { return current; }
    void handOverResult(const ResultRecord &record) override
    {
        calls << "handOverResult";
        current = record;
        stored.push_back(record);
    }

    QStringList log;
    QStringList calls;
    std::vector<int> modbus;
    std::vector<ResultRecord> stored;
    ResultRecord current;
    int detect = 0;
};

// A view whose thermal reads are scripted per region.
class ThermalViewState : public CameraViewState
{
public:
    std::optional<int> readTemperature(int position, int region) override
    {
        ++reads;
        lastPosition = position;
        lastRegion = region;
        return readable ? std::optional<int>(temperature) : std::nullopt;
    }
    void repaintView() override { ++repaints; }

    bool readable = true;
    int temperature = 0;
    int reads = 0;
    int lastPosition = -1;
    int lastRegion = -1;
    int repaints = 0;
};

class DetectScene : public ::testing::Test
{
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 240;

    void SetUp() override
    {
        previousConvert = gColorConvertMode;
        gColorConvertMode = 1;
        settings->detectEnable[0] = 1;
        settings->detectEnable[1] = 1;
        settings->motionCorrection = -1;
        settings->angleCorrection = 0;
        settings->filterSize = 1;
        settings->minSpot = 1;
        settings->alarmArea = 10;
        settings->diffMultiple = 3;
        makeView(kWidth, kHeight, false);
    }

    void TearDown() override
    {
        algorithm.reset();
        gColorConvertMode = previousConvert;
    }

    void makeView(int width, int height, bool color)
    {
        view.allocateBuffers(width, height, color);
        view.cameraIndex = 0;
        view.templates.assign(gDetectCount, std::vector<std::vector<uint8_t>>(gMaxTemplates));
        view.templatePresent.assign(gDetectCount, std::vector<int32_t>(gMaxTemplates, 0));
        view.templateCount.fill(0);
        for (auto &ignore : view.ignoreMask)
            ignore.assign(size_t(width) * height, 0);
        for (int d = 0; d < kDetectPositions; ++d)
            params.clearRegionList(d);
        params.cameraIndex = 0;
    }

    cv::Mat image(std::vector<uint8_t> &buffer)
    {
        return cv::Mat(view.imageHeight, view.imageWidth, view.isColor ? CV_8UC4 : CV_8UC1, buffer.data());
    }
    cv::Mat frame() { return image(view.frame); }
    cv::Mat defectImage() { return cv::Mat(view.imageHeight, view.imageWidth, CV_8UC1, view.defectImage.data()); }

    void setTemplate(int d, int slot, const cv::Mat &picture)
    {
        std::vector<uint8_t> &buffer = view.templates[d][slot];
        buffer.assign(size_t(view.frameBytes), 0);
        picture.copyTo(image(buffer));
        if (!view.templatePresent[d][slot])
            ++view.templateCount[d];
        view.templatePresent[d][slot] = 1;
    }

    // Appends a region with the given shape; its mask goes into the view as
    // loading would put it there.
    int addShape(int d, std::unique_ptr<ROIInterface> owned, RegionFunction func, int para1 = 0, int para2 = 0,
                 int para3 = 0)
    {
        const ROIInterface *shape = owned.get();
        const int i = params.addRegion(d, std::move(owned));
        EXPECT_GE(i, 0);
        params.func[d][i] = int(func);
        params.para1[d][i] = para1;
        params.para2[d][i] = para2;
        params.para3[d][i] = para3;
        view.regionMasks[regionSlot(d, i)] = shape->mask();
        return i;
    }
    int addRect(int d, cv::Rect r, RegionFunction func, int para1 = 0, int para2 = 0, int para3 = 0)
    {
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(r.x, r.y, r.width, r.height);
        return addShape(d, std::move(shape), func, para1, para2, para3);
    }

    void build() { algorithm = std::make_unique<DetectAlgorithm>(&params, &view, &host); }

    // frame -> aligned -> corrected -> regions, as the main window's detection slot does.
    void run(int d)
    {
        host.detect = d;
        algorithm->alignFrame(d);
        algorithm->correctPosition();
        algorithm->detectRegions(d);
    }

    int slot(int d, int i) const { return regionSlot(d, i); }

    // Declared first, so that the globals come back after the run has gone.
    ScopedDetectGlobals globals{2, 4};
    SysParam *const settings = globals.settings.get();
    ThermalViewState view;
    DetectParam params;
    FakeDetectHost host;
    std::unique_ptr<DetectAlgorithm> algorithm;

private:
    int previousConvert = 0;
};

// Grey texture that SIFT and the shape model can hold on to: a few plates,
// discs and bars of different greys on a mid-grey ground.
inline cv::Mat texturedScene(int width, int height, cv::Point shift = cv::Point())
{
    cv::Mat img(height, width, CV_8UC1, cv::Scalar(90));
    const cv::Point o = shift;
    cv::rectangle(img, cv::Rect(cv::Point(40, 30) + o, cv::Size(70, 45)), cv::Scalar(200), cv::FILLED);
    cv::circle(img, cv::Point(160, 120) + o, 28, cv::Scalar(30), cv::FILLED);
    cv::fillConvexPoly(img, std::vector<cv::Point>{cv::Point(220, 40) + o, cv::Point(290, 70) + o, cv::Point(250, 110) + o},
                       cv::Scalar(230));
    cv::rectangle(img, cv::Rect(cv::Point(60, 160) + o, cv::Size(20, 50)), cv::Scalar(160), cv::FILLED);
    cv::circle(img, cv::Point(250, 180) + o, 16, cv::Scalar(180), cv::FILLED);
    cv::rectangle(img, cv::Rect(cv::Point(120, 185) + o, cv::Size(60, 12)), cv::Scalar(20), cv::FILLED);
    return img;
}
