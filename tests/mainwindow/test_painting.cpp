// Camera view painting checked by pixels: overlays in the 32-bit picture,
// region outlines and labels over the scaled picture, the NG picture.
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cameraviewpainter.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/ngimagecomposer.h"
#include "mainwindow/cycle/cyclestate.h"
#include "records/imagehandover.h"
#include "workdir.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kW = 200;
constexpr int kH = 100;

class PaintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        view.allocateBuffers(kW, kH, false);
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(40, 20, 60, 40); // x 40..99, y 20..59
        region = param.addRegion(0, std::move(shape));
        param.func[0][region] = int(RegionFunction::Defect);
        param.para3[0][region] = 10;
        frame.assign(size_t(kW) * kH, 100);
        pixels.assign(size_t(kW) * kH, 0);
        context.view = &view;
        context.regions = &param;
    }

    uint32_t at(int x, int y) const { return pixels[size_t(y) * kW + size_t(x)] & 0xFFFFFFu; }

    ScopedWorkDir dir;
    CameraViewState view;
    DetectParam param{0};
    int region = 0;
    std::vector<uint8_t> frame;
    std::vector<uint32_t> pixels;
    ViewPaintContext context;
};

bool anyPixelNear(const QImage &image, int x, int y, QColor colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.pixelColor(x + dx, y + dy) == colour)
                return true;
    return false;
}

} // namespace

TEST_F(PaintingTest, FrameOfAnotherSizeIsRefused)
{
    EXPECT_TRUE(CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kW, kH, pixels.data()));
    EXPECT_EQ(pixels[0], 0xFF646464u);
    pixels.assign(pixels.size(), 7);
    EXPECT_FALSE(CameraViewPainter::frameToRgb32(frame.data(), frame.size() - 1, false, kW, kH, pixels.data()));
    EXPECT_FALSE(CameraViewPainter::frameToRgb32(frame.data(), frame.size(), true, kW, kH, pixels.data()));
    EXPECT_EQ(pixels[0], 7u);
}

TEST_F(PaintingTest, NgBlinkMarksFailedPixelsInsideTheRegionOnly)
{
    view.defectImage[size_t(30) * kW + 50] = 255; // inside
    view.defectImage[size_t(59) * kW + 99] = 255; // the region's last pixel, edges included
    view.defectImage[size_t(10) * kW + 10] = 255; // outside
    const struct { int mode, source, blink; bool failed, red; } cases[] = {
        {ViewNgAlarm, kImageSourceLive, 1, true, true},
        {ViewNgAlarm, kImageSourceLive, 0, true, false},
        {ViewNgAlarm, kImageSourceLive, 1, false, false},
        {ViewResult, kImageSourceLive, 1, true, false},
        {ViewNgAlarm, kImageSourceNormal, 1, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.source << " " << c.blink << " " << c.failed);
        CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kW, kH, pixels.data());
        view.regionOk[size_t(regionSlot(0, region))] = c.failed ? 0 : 1;
        context.viewMode = c.mode;
        context.imageSource = c.source;
        context.blinkPhase = c.blink;
        CameraViewPainter::applyOverlays(pixels.data(), kW, kH, context);
        EXPECT_EQ(at(50, 30), c.red ? 0xFF0000u : 0x646464u);
        EXPECT_EQ(at(99, 59), c.red ? 0xFF0000u : 0x646464u);
        EXPECT_EQ(at(10, 10), 0x646464u);
        EXPECT_EQ(at(51, 30), 0x646464u);
    }
}

TEST_F(PaintingTest, IgnorePointsInCyanOnlyWhileEditingTemplates)
{
    view.ignoreMask[0].assign(size_t(kW) * kH, 0);
    view.ignoreMask[0][size_t(25) * kW + 45] = 255;
    view.ignoreMask[0][size_t(5) * kW + 5] = 255; // outside every region
    for (int source : {kImageSourceTemplates, kImageSourceLive}) {
        SCOPED_TRACE(source);
        CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kW, kH, pixels.data());
        context.imageSource = source;
        CameraViewPainter::applyOverlays(pixels.data(), kW, kH, context);
        EXPECT_EQ(at(45, 25), source == kImageSourceTemplates ? 0x00FFFFu : 0x646464u);
        EXPECT_EQ(at(5, 5), 0x646464u);
    }
}

TEST_F(PaintingTest, OutlineColourByModeAndResult)
{
    const struct { int mode; bool live, regionOk, cameraOk; QColor colour; bool drawn; } cases[] = {
        {ViewResult, false, true, false, Qt::green, true},
        {ViewResult, false, false, false, Qt::red, true},
        {ViewResult, false, false, true, Qt::green, true},
        {ViewNormal, true, false, false, Qt::darkBlue, true},
        {ViewNormal, false, false, false, Qt::darkBlue, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.live << " " << c.regionOk << " " << c.cameraOk);
        QImage image(kW / 2, kH / 2, QImage::Format_RGB32);
        image.fill(Qt::black);
        view.regionOk[size_t(regionSlot(0, region))] = c.regionOk;
        view.cameraOk = c.cameraOk;
        context.viewMode = c.mode;
        context.liveRegionDisplay = c.live;
        {
            QPainter painter(&image);
            CameraViewPainter::paintRegions(painter, context, 0.5f, 0.5f, image.size());
        }
        // The left edge of the region at x 40 lands at 20 in the half-size view.
        EXPECT_EQ(anyPixelNear(image, 20, 20, c.colour), c.drawn);
        EXPECT_EQ(image.pixelColor(35, 20), QColor(Qt::black)); // inside stays the picture
    }
}

TEST_F(PaintingTest, TemperatureRegionTurnsRedEvenWhenTheCameraPassed)
{
    param.func[0][region] = int(RegionFunction::Temperature);
    view.regionOk[size_t(regionSlot(0, region))] = 0;
    view.cameraOk = 1;
    context.viewMode = ViewResult;
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        CameraViewPainter::paintRegions(painter, context, 1.0f, 1.0f, image.size());
    }
    EXPECT_TRUE(anyPixelNear(image, 40, 40, Qt::red));
}

TEST_F(PaintingTest, PositionOutOfRangePaintsNothing)
{
    context.position = 8;
    context.viewMode = ViewNgAlarm;
    context.imageSource = kImageSourceLive;
    context.blinkPhase = 1;
    context.previewActive = true;
    context.selectedRegion = 60;
    CameraViewPainter::frameToRgb32(frame.data(), frame.size(), false, kW, kH, pixels.data());
    CameraViewPainter::applyOverlays(pixels.data(), kW, kH, context);
    QImage image(kW, kH, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    CameraViewPainter::paintRegions(painter, context, 1.0f, 1.0f, image.size());
    painter.end();
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::black));
    EXPECT_EQ(at(50, 30), 0x646464u);
}
