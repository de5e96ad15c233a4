#include "camerafixture.h"
#include "camera/simulatecamera.h"
#include "workdir.h"

#include <QDir>
#include <QImage>
#include <cstring>

namespace {

constexpr int W = SimulateCamera::kWidth;
constexpr int H = SimulateCamera::kHeight;

QImage greyPicture(int seed)
{
    QImage image(W, H, QImage::Format_Grayscale8);
    for (int y = 0; y < H; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < W; ++x)
            row[x] = uchar((x + y * 3 + seed) & 0xFF);
    }
    return image;
}

QImage colourPicture(QImage::Format format)
{
    QImage image(W, H, format);
    image.fill(QColor(200, 100, 50));
    return image;
}

void save(const ScopedWorkDir &dir, const QString &relative, const QImage &image)
{
    QDir().mkpath(QFileInfo(dir.file(relative)).path());
    ASSERT_TRUE(image.save(dir.file(relative), "BMP"));
}

std::vector<uint8_t> bytesOf(const QImage &grey)
{
    std::vector<uint8_t> bytes(size_t(W) * H);
    for (int y = 0; y < H; ++y)
        std::memcpy(bytes.data() + size_t(y) * W, grey.constScanLine(y), W);
    return bytes;
}

class SimulateCameraTest : public CameraTest
{
protected:
    ScopedWorkDir dir;
    SimulateCamera prototype;
};

TEST_F(SimulateCameraTest, TwoRecordsAndFixedProperties)
{
    const QList<CameraInfo> records = prototype.enumerate();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].index, 1);
    EXPECT_EQ(records[0].iid, "simulatecamera_IID");
    EXPECT_STREQ(records[0].serial, "");
    std::unique_ptr<CameraInterface> camera(prototype.create(records[0]));
    ASSERT_TRUE(camera->open());
    int width = 0, height = 0;
    camera->size(width, height);
    EXPECT_EQ(width, 1920);
    EXPECT_EQ(height, 1080);
    EXPECT_EQ(camera->cameraKind(), 0);
    EXPECT_TRUE(camera->isOnline());
    EXPECT_TRUE(camera->startGrabbing());
    EXPECT_FALSE(camera->reconnect());
    int n = 42;
    EXPECT_TRUE(camera->framesSinceLastCall(n));
    EXPECT_EQ(n, 42);
}

TEST_F(SimulateCameraTest, TriggersAlternateTheTwoPicturesOfTheDeviceFolder)
{
    const QImage first = greyPicture(0), second = greyPicture(77);
    save(dir, "cammer25/template0.bmp", first);
    save(dir, "cammer25/template1.bmp", second);
    std::unique_ptr<CameraInterface> camera(prototype.create(prototype.enumerate()[1]));
    ASSERT_TRUE(camera->open());
    std::vector<uint8_t> buffer(size_t(W) * H);
    EXPECT_FALSE(camera->grabFrame(buffer.data()));
    const std::vector<uint8_t> expected[] = {bytesOf(first), bytesOf(second)};
    for (int trigger = 0; trigger < 4; ++trigger) {
        SCOPED_TRACE(trigger);
        camera->manualTrigger();
        ASSERT_TRUE(camera->grabFrame(buffer.data()));
        EXPECT_TRUE(buffer == expected[trigger % 2]);
        EXPECT_FALSE(camera->grabFrame(buffer.data())); // once per picture
        EXPECT_TRUE(buffer == expected[trigger % 2]);
    }
}

TEST_F(SimulateCameraTest, MissingOrWrongSizedPictureKeepsTheFrameAndAdvances)
{
    const QImage first = greyPicture(5);
    save(dir, "cammer15/template0.bmp", first);
    save(dir, "cammer15/template1.bmp", QImage(640, 480, QImage::Format_Grayscale8));
    SimulateCamera camera(prototype.enumerate()[0]);
    ASSERT_TRUE(camera.open());
    std::vector<uint8_t> buffer(size_t(W) * H);
    EXPECT_EQ(camera.nextPicturePath(), "cammer15/template0.bmp");
    camera.manualTrigger();
    EXPECT_TRUE(camera.grabFrame(buffer.data()));
    camera.manualTrigger(); // wrong size
    EXPECT_EQ(camera.nextPicturePath(), "cammer15/template0.bmp");
    EXPECT_FALSE(camera.grabFrame(buffer.data()));
    EXPECT_TRUE(buffer == bytesOf(first));
    QFile::remove(dir.file("cammer15/template0.bmp"));
    camera.manualTrigger(); // missing
    EXPECT_FALSE(camera.grabFrame(buffer.data()));
    EXPECT_TRUE(buffer == bytesOf(first));
}

TEST_F(SimulateCameraTest, ColourBitmapsAreConvertedForAGreyCamera)
{
    for (QImage::Format format : {QImage::Format_RGB888, QImage::Format_ARGB32}) {
        SCOPED_TRACE(int(format));
        save(dir, "cammer15/template0.bmp", colourPicture(format));
        SimulateCamera camera(prototype.enumerate()[0]);
        ASSERT_TRUE(camera.open());
        camera.manualTrigger();
        std::vector<uint8_t> buffer(size_t(W) * H);
        ASSERT_TRUE(camera.grabFrame(buffer.data()));
        // 0.299 * 200 + 0.587 * 100 + 0.114 * 50, by the fixed-point tables.
        EXPECT_EQ(buffer.front(), 124);
        EXPECT_EQ(buffer.back(), 124);
    }
}

TEST_F(SimulateCameraTest, ColourModeGivesBlueGreenRedZero)
{
    save(dir, "cammer15/template0.bmp", colourPicture(QImage::Format_RGB888));
    SimulateCamera camera(prototype.enumerate()[0]);
    camera.setColorMode(true);
    ASSERT_TRUE(camera.open());
    camera.manualTrigger();
    std::vector<uint8_t> buffer(size_t(W) * H * 4);
    ASSERT_TRUE(camera.grabFrame(buffer.data()));
    EXPECT_EQ(buffer[0], 50);
    EXPECT_EQ(buffer[1], 100);
    EXPECT_EQ(buffer[2], 200);
    EXPECT_EQ(buffer[3], 0);
}

TEST_F(SimulateCameraTest, ColourModeAfterOpenKeepsTheGreyBuffer)
{
    save(dir, "cammer15/template0.bmp", greyPicture(1));
    SimulateCamera camera(prototype.enumerate()[0]);
    ASSERT_TRUE(camera.open());
    camera.setColorMode(true);
    EXPECT_TRUE(camera.isColorMode());
    // A grey-sized destination with a guard after it: the grab must stay inside.
    std::vector<uint8_t> buffer(size_t(W) * H + 16, 0xAB);
    camera.manualTrigger();
    ASSERT_TRUE(camera.grabFrame(buffer.data()));
    for (size_t i = size_t(W) * H; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xAB);
}

} // namespace
