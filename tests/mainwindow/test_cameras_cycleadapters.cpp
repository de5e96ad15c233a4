// The cycle's ports over a real camera slot: the NG/OK picture and its
// re-check captions in the hand-over buffers, the failed regions' output
// lines, an unjudged picture and the detection host of one run.
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cycleadapters.h"
#include "mainwindow/cameras/cyclepictures.h"
#include "mainwindow/cameras/ngimagecomposer.h"
#include "records/imagehandover.h"
#include "workdir.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kW = 64;
constexpr int kH = 48;

class NoHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &) override {}
    DetectHost *detectHost() override { return nullptr; }
};

class CountingDetectHost : public DetectHost
{
public:
    void InsertRecord(const QString &) override {}
    void AppendModbusValue(int) override {}
    int currentDetect() const override { return 0; }
    ResultRecord currentRecord() override { return ResultRecord(); }
    void handOverResult(const ResultRecord &) override { ++results; }
    int results = 0;
};

class CycleAdapters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        previousDetectCount = gDetectCount;
        gDetectCount = 2;
        settings = std::make_unique<SysParam>();
        gSysParam = settings.get();
        slot = std::make_unique<CameraSlot>(0, std::make_unique<RecordingCamera>(kW, kH, false), &host);
        for (int i = 0; i < 2; ++i) {
            auto shape = std::make_unique<ClustomRect>();
            shape->setRect(5 + 25 * i, 5, 20, 20);
            slot->pDetectParam->addRegion(0, std::move(shape));
        }
        slot->pDetectParam->output[0] = 3;
        slot->pDetectParam->output[1] = 7;
        std::fill(slot->correctedFrame.begin(), slot->correctedFrame.end(), uint8_t(128));
        ImageHandover::allocate({kW * kH}, 2);
    }
    void TearDown() override
    {
        ImageHandover::release();
        slot.reset();
        gSysParam = nullptr;
        gDetectCount = previousDetectCount;
    }
    QImage handedOver(int slotIndex) const
    {
        const ImageHandoverBuffer &b = gImageBuffer[0][0][slotIndex];
        return QImage(b.data(), kW, kH, QImage::Format_RGB32).copy();
    }
    static int countColour(const QImage &image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
    NoHost host;
    std::unique_ptr<SysParam> settings;
    std::unique_ptr<CameraSlot> slot;
    int previousDetectCount = 2;
};

TEST_F(CycleAdapters, NgPictureDrawsFailedRegionsRedAndRemembersTheFirstOnce)
{
    slot->regionOk[size_t(regionSlot(0, 0))] = 1;
    slot->regionOk[size_t(regionSlot(0, 1))] = 0;
    NgImageComposer::handOver(*slot, 0, false, false);
    const QImage ng = handedOver(kNgSlot);
    EXPECT_GT(countColour(ng, qRgb(255, 0, 0)), 0) << "failed region and NG mark in red";
    EXPECT_GT(countColour(ng, qRgb(0, 255, 0)), 0) << "passed region in green";
    EXPECT_EQ(ng.pixel(kW - 1, kH - 1) & 0xFFFFFF, 0x808080u) << "the judged frame underneath";
    EXPECT_EQ(gFirstFailRegion[0][0], 2);

    slot->regionOk[size_t(regionSlot(0, 0))] = 0;
    NgImageComposer::handOver(*slot, 0, false, false);
    EXPECT_EQ(gFirstFailRegion[0][0], 2) << "a later failure does not replace the first";
    EXPECT_EQ(countColour(handedOver(kOkSlot), qRgb(255, 0, 0)), 0) << "the OK slot is untouched";
}

TEST_F(CycleAdapters, RecheckCaptionsAdvanceTheImageStateWithOrWithoutAPicture)
{
    struct Case
    {
        int from;
        int to;
    };
    const Case cases[] = {{4, 9}, {5, 9}, {6, 9}, {7, 8}, {8, 10}, {2, 2}, {3, 3}};
    for (bool withBuffers : {true, false}) {
        if (!withBuffers)
            ImageHandover::release();
        for (const Case &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 -> %2, buffers %3").arg(c.from).arg(c.to).arg(withBuffers).toStdString());
            int state = c.from;
            CyclePictures::addRecheckCaption(*slot, 0, kNgSlot, state);
            EXPECT_EQ(state, c.to);
        }
    }
}

TEST_F(CycleAdapters, FailedRegionOutputsAndAnUnjudgedPicture)
{
    SlotCycleCamera camera(*slot);
    camera.resetRegions(2);
    EXPECT_TRUE(camera.failedRegionOutputs(0).isEmpty());
    slot->regionOk[size_t(regionSlot(0, 1))] = 0;
    EXPECT_EQ(camera.failedRegionOutputs(0), QVector<int>{7});
    EXPECT_TRUE(camera.failedRegionOutputs(9).isEmpty()) << "a position outside the set has none";

    camera.resetRegions(2);
    camera.setVerdict(CameraVerdict());
    camera.markFailed(0);
    EXPECT_FALSE(camera.verdict().cameraOk);
    EXPECT_EQ(camera.failedRegionOutputs(0), (QVector<int>{3, 7})) << "no region shows an earlier pass";
}

TEST_F(CycleAdapters, DetectionUsesTheRunsHostAndGivesItBack)
{
    SlotCycleCamera camera(*slot);
    DetectHost *original = slot->pDetectAlgorithm->host;
    CountingDetectHost runHost;
    camera.detect(0, runHost);
    EXPECT_EQ(slot->pDetectAlgorithm->host, original);
    EXPECT_FALSE(camera.needsGuiThread());
    EXPECT_FALSE(camera.simulated());
}

TEST(CycleAdaptersIo, ControlPortWithoutIoThreadCountsAsUp)
{
    ScopedWorkDir dir;
    ControlPort port(250); // a COM port that does not exist
    ControlPortOutputs outputs(port);
    EXPECT_TRUE(outputs.linkUp()) << "nothing is sent before the IO thread runs";
}

} // namespace
