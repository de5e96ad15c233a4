// Virtual cameras steered through a folder: a camera streams the picture
// file given for it (as grey, at the picture's size), follows a new picture,
// and is plugged out while its marker file exists.
#include "app/virtualcameras.h"
#include "platform/mvsdk/mvstandin.h"
#include "eventually.h"
#include "workdir.h"

#include <QFile>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace {

QImage flat(int grey)
{
    QImage image(320, 240, QImage::Format_Grayscale8);
    image.fill(grey);
    image.setPixel(5, 7, qRgb(200, 200, 200)); // taken as grey: 200
    return image;
}

class VirtualCameras : public ::testing::Test
{
protected:
    ~VirtualCameras() override
    {
        stopVirtualCameraSteering();
        mvsim::bus().clear();
        qunsetenv(kVirtualCamerasVariable);
        qunsetenv(kVirtualPicturesVariable);
    }
    ScopedWorkDir dir;
};

TEST_F(VirtualCameras, StreamFollowAndPlugOutThroughTheFolder)
{
    ASSERT_TRUE(dir.write("pictures/readme.txt", "camera pictures"));
    ASSERT_TRUE(flat(40).save(dir.file("pictures/camera0.png")));
    qputenv(kVirtualCamerasVariable, "1");
    qputenv(kVirtualPicturesVariable, dir.file("pictures").toLocal8Bit());
    ASSERT_EQ(plugVirtualCamerasFromEnvironment(), 1);
    auto device = mvsim::bus().find("VIRTUAL-1001");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->model().width, 320) << "the camera takes the picture's size";
    EXPECT_EQ(device->model().height, 240);

    std::mutex mutex;
    std::vector<uint8_t> last;
    device->setFrameSink([&](const camsim::Frame &frame) {
        std::lock_guard<std::mutex> lock(mutex);
        last = frame.data;
    });
    ASSERT_TRUE(device->openSession() != 0);
    ASSERT_TRUE(device->startStream());
    auto pixel = [&](int x, int y) {
        std::lock_guard<std::mutex> lock(mutex);
        return last.size() == 320u * 240u ? int(last[size_t(y) * 320 + x]) : -1;
    };
    EXPECT_TRUE(eventually([&] { return pixel(0, 0) == 40 && pixel(5, 7) == 200; }));

    ASSERT_TRUE(flat(90).save(dir.file("pictures/camera0.png")));
    EXPECT_TRUE(eventually([&] { return pixel(0, 0) == 90; })) << "a changed picture is streamed";

    ASSERT_TRUE(dir.write("pictures/camera0.unplug", ""));
    EXPECT_TRUE(eventually([&] { return !device->present(); }));
    ASSERT_TRUE(QFile::remove(dir.file("pictures/camera0.unplug")));
    EXPECT_TRUE(eventually([&] { return device->present(); })) << "plugged in again without the marker";
    device->setFrameSink({});
}

TEST(VirtualPictureFrame, GreyFrameOfAPictureAndEmptyForNoPicture)
{
    ScopedWorkDir dir;
    QImage colour(4, 2, QImage::Format_RGB32);
    colour.fill(qRgb(255, 255, 255));
    ASSERT_TRUE(colour.save(dir.file("c.png")));
    const camsim::Frame frame = virtualPictureFrame(dir.file("c.png"));
    EXPECT_EQ(frame.width, 4);
    EXPECT_EQ(frame.height, 2);
    EXPECT_EQ(frame.layout, camsim::PixelLayout::Mono8);
    EXPECT_EQ(frame.data, std::vector<uint8_t>(8, 255));
    EXPECT_TRUE(virtualPictureFrame(dir.file("missing.png")).data.empty());
}

} // namespace
