// The view picture made at the view's size against the full-size picture
// scaled by Qt, pixel for pixel; the scaler that makes it off the GUI thread.
#include "mainwindow/cameras/viewpicture.h"
#include "mainwindow/cameras/viewpicturescaler.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct Frame
{
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> defects;
    std::vector<uint8_t> ignored;
    PictureSource source;
};

// A noisy frame with sparse masks, so that a pick one pixel off shows.
Frame noisyFrame(int width, int height, bool color, unsigned seed)
{
    std::mt19937 random(seed);
    Frame f;
    const size_t count = size_t(width) * size_t(height);
    f.pixels.resize(count * (color ? 4 : 1));
    for (uint8_t &p : f.pixels)
        p = uint8_t(random());
    f.defects.resize(count);
    f.ignored.resize(count);
    for (size_t i = 0; i < count; ++i) {
        f.defects[i] = random() % 3 == 0 ? 255 : 0;
        f.ignored[i] = random() % 5 == 0 ? 255 : 0;
    }
    f.source.frame = f.pixels.data();
    f.source.frameBytes = f.pixels.size();
    f.source.color = color;
    f.source.width = width;
    f.source.height = height;
    const QRect whole(0, 0, width, height);
    const QRect middle(width / 4, height / 4, width / 2, height / 2);
    // Boxes over the edges and beyond them, overlapping ones, a one-pixel one.
    f.source.overlays = {
        {0xFFFF0000u, &f.defects, {middle, whole.adjusted(-5, -5, 5, 5), QRect(width - 3, 0, 10, 2)}},
        {0xFF00FFFFu, &f.ignored, {QRect(0, height / 2, width / 3, height), QRect(1, 1, 1, 1)}},
        {0xFF00FFFFu, &f.defects, {QRect(width / 3, 0, width / 5 + 1, height)}},
    };
    return f;
}

} // namespace

TEST(ViewPicture, MadeAtTheViewSizeItEqualsTheFullSizePictureScaledByQt)
{
    struct Case
    {
        QSize frame;
        QSize view;
        bool color;
    };
    const Case cases[] = {
        {{1920, 1080}, {600, 300}, false},  // a view of the 8-camera grid
        {{1920, 1080}, {1277, 941}, false}, // one camera alone, less than 2x down
        {{640, 480}, {640, 480}, false},    // the frame's own size
        {{200, 100}, {333, 77}, false},     // up in one axis, down in the other
        {{37, 23}, {1280, 960}, false},     // far up
        {{640, 480}, {1, 1}, false},
        {{64, 48}, {100, 30}, true},
        {{1920, 1080}, {601, 299}, true},
    };
    unsigned seed = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width() << "x" << c.frame.height() << " -> " << c.view.width()
                                        << "x" << c.view.height() << (c.color ? " colour" : " grey"));
        const Frame f = noisyFrame(c.frame.width(), c.frame.height(), c.color, seed++);
        ASSERT_NE(ViewPicture::fastScaleMap(c.frame, c.view), nullptr) << "made the long way, nothing compared";
        const QImage made = ViewPicture::compose(f.source, c.view);
        const QImage reference = ViewPicture::composeFullSize(f.source, c.view);
        ASSERT_EQ(made.size(), c.view);
        ASSERT_EQ(reference.size(), c.view);
        ASSERT_EQ(made.format(), reference.format());
        int differing = 0;
        for (int y = 0; y < c.view.height(); ++y)
            differing += std::memcmp(made.constScanLine(y), reference.constScanLine(y), size_t(c.view.width()) * 4) != 0;
        EXPECT_EQ(differing, 0) << "rows that differ";
    }
}

TEST(ViewPicture, AFrameOfAnotherSizeOrAnEmptyViewMakesNoPicture)
{
    Frame f = noisyFrame(64, 48, false, 7);
    EXPECT_FALSE(ViewPicture::compose(f.source, QSize(32, 24)).isNull());
    EXPECT_TRUE(ViewPicture::compose(f.source, QSize(0, 24)).isNull());
    f.source.frameBytes -= 1;
    EXPECT_TRUE(ViewPicture::compose(f.source, QSize(32, 24)).isNull());
    f.source.frameBytes += 1;
    f.source.color = true;
    EXPECT_TRUE(ViewPicture::compose(f.source, QSize(32, 24)).isNull());
}

TEST(ViewPictureScaler, TheNewestFrameIsTheLastPictureAndArrivesThroughTheEventLoop)
{
    ViewPictureScaler scaler;
    QSignalSpy ready(&scaler, &ViewPictureScaler::pictureReady);
    std::vector<uint8_t> frame(size_t(64) * 48);
    PictureSource source;
    source.frame = frame.data();
    source.frameBytes = frame.size();
    source.width = 64;
    source.height = 48;
    PictureStamp stamp;
    stamp.view = QSize(32, 24);
    constexpr int kFrames = 20;
    for (int i = 1; i <= kFrames; ++i) {
        std::fill(frame.begin(), frame.end(), uint8_t(i));
        stamp.generation = quint64(i);
        scaler.post(source, stamp);
    }
    // The scaler copied each frame: changing it now changes no picture.
    std::fill(frame.begin(), frame.end(), uint8_t(0));
    ASSERT_TRUE(ready.wait(5000) || !ready.isEmpty());
    ASSERT_TRUE(scaler.waitUntilIdle(5000));
    QImage picture;
    PictureStamp made;
    ASSERT_TRUE(scaler.takePicture(&picture, &made));
    EXPECT_EQ(made.generation, quint64(kFrames)) << "a waiting frame is replaced by the newer one";
    EXPECT_EQ(picture.size(), QSize(32, 24));
    EXPECT_EQ(picture.pixel(5, 5), 0xFF000000u | uint32_t(kFrames) * 0x010101u);
    EXPECT_FALSE(scaler.takePicture(&picture, &made)) << "each picture is taken once";
}
