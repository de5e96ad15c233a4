#include "foundation/imageconvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

uint32_t pixel(uint8_t b0, uint8_t b1, uint8_t b2)
{
    const uint8_t bytes[4] = {b0, b1, b2, 0};
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

struct ColourCase
{
    uint8_t b0, b1, b2;
    int expected;
};

} // namespace

TEST(ImageConvert, GrayToRgb32FillsThreeBytesAndZeroesTheFourth)
{
    const uint8_t grey[3] = {0, 7, 255};
    uint32_t out[3] = {0xffffffffu, 0xffffffffu, 0xffffffffu};
    grayToRgb32(grey, out, 3, 1);
    for (int i = 0; i < 3; ++i) {
        const uint8_t *b = reinterpret_cast<const uint8_t *>(&out[i]);
        EXPECT_EQ(b[0], grey[i]);
        EXPECT_EQ(b[1], grey[i]);
        EXPECT_EQ(b[2], grey[i]);
        EXPECT_EQ(b[3], 0);
    }
}

TEST(ImageConvert, Rgb24ToRgb32SwapsOuterBytes)
{
    const uint8_t in[6] = {1, 2, 3, 4, 5, 6};
    uint8_t out[8];
    std::memset(out, 0xAA, sizeof out);
    rgb24ToRgb32(out, in, 2, 1);
    const uint8_t expected[8] = {3, 2, 1, 0, 6, 5, 4, 0};
    EXPECT_EQ(0, std::memcmp(out, expected, 8));
}

TEST(ImageConvert, NonPositiveSizesTouchNothing)
{
    uint8_t out[4] = {9, 9, 9, 9};
    const uint32_t in[4] = {pixel(255, 255, 255), 0, 0, 0};
    for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-1, 4}, {4, -2}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        rgb32ToGray(out, in, w, h);
        rgb32ToHue(out, in, w, h);
        EXPECT_EQ(out[0], 9);
    }
}

TEST(ImageConvert, GrayUsesTruncatedBt601Tables)
{
    const ColourCase cases[] = {
        {255, 255, 255, 254}, {128, 128, 128, 127}, {1, 1, 1, 0},
        {255, 0, 0, 76},      {0, 255, 0, 149},     {0, 0, 255, 29},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.b0) << "," << int(c.b1) << "," << int(c.b2));
        const uint32_t in = pixel(c.b0, c.b1, c.b2);
        uint8_t out = 0;
        rgb32ToGray(&out, &in, 1, 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ImageConvert, GrayIgnoresTheFourthByte)
{
    const uint32_t in = pixel(10, 20, 30) | 0xff000000u;
    const uint32_t clean = pixel(10, 20, 30);
    uint8_t a = 0, b = 0;
    rgb32ToGray(&a, &in, 1, 1);
    rgb32ToGray(&b, &clean, 1, 1);
    EXPECT_EQ(a, b);
}

TEST(ImageConvert, HueOfPrimariesAndGreys)
{
    const ColourCase cases[] = {
        {255, 0, 0, 0},     {0, 255, 0, 85},     {0, 0, 255, 170},
        {255, 255, 0, 42},  {0, 255, 255, 127},  {255, 0, 255, 212},
        {255, 0, 1, 254},   {128, 128, 128, 0},  {0, 0, 0, 0},
    };
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.b0) << "," << int(c.b1) << "," << int(c.b2));
        const uint32_t in = pixel(c.b0, c.b1, c.b2);
        uint8_t out = 99;
        rgb32ToHue(&out, &in, 1, 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ImageConvert, ConversionsCoverEveryRow)
{
    const int w = 5, h = 3;
    std::vector<uint32_t> in(w * h, pixel(0, 255, 0));
    std::vector<uint8_t> out(w * h, 0);
    rgb32ToHue(out.data(), in.data(), w, h);
    for (uint8_t v : out)
        EXPECT_EQ(v, 85);
}

TEST(ImageConvert, ClampToMargin)
{
    struct Case { int v, useFirst, first, second, expected; };
    const Case cases[] = {
        {700, 1, 640, 480, 637}, {2, 1, 640, 480, 3},   {-50, 0, 640, 480, 3},
        {500, 0, 640, 480, 477}, {477, 0, 640, 480, 477}, {300, 1, 640, 480, 300},
        {3, 1, 6, 480, 3},       {4, 1, 6, 480, 3},
        // Axes too short for both margins: inside the axis, never negative.
        {5, 1, 2, 480, 1},       {-4, 0, 640, 2, 0},  {9, 1, 5, 480, 4},  {2, 0, 640, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v);
        int v = c.v;
        clampToMargin(&v, c.useFirst, c.first, c.second);
        EXPECT_EQ(v, c.expected);
    }
}

struct RectCase
{
    const char *name;
    QRect in;
    bool keepSize;
    QRect expected;
};

class ClampRect : public testing::TestWithParam<RectCase> {};

TEST_P(ClampRect, InImage640x480)
{
    QRect r = GetParam().in;
    clampRectToImage(&r, 640, 480, GetParam().keepSize);
    EXPECT_EQ(r, GetParam().expected) << r.left() << "," << r.top() << " " << r.right() << "," << r.bottom();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClampRect,
    testing::Values(
        // Moved with its size off the top-left corner.
        RectCase{"TopLeftMoved", QRect(QPoint(0, 0), QPoint(99, 49)), true, QRect(QPoint(3, 3), QPoint(102, 52))},
        // Clipped edge by edge.
        RectCase{"TopLeftClipped", QRect(QPoint(0, 0), QPoint(99, 49)), false, QRect(QPoint(3, 3), QPoint(99, 49))},
        // Moved back from the bottom-right corner.
        RectCase{"BottomRightMoved", QRect(QPoint(600, 450), QPoint(699, 499)), true, QRect(QPoint(538, 428), QPoint(637, 477))},
        RectCase{"BottomRightClipped", QRect(QPoint(600, 450), QPoint(699, 499)), false, QRect(QPoint(600, 450), QPoint(637, 477))},
        // Already inside: untouched.
        RectCase{"InsideUntouched", QRect(QPoint(10, 20), QPoint(30, 40)), true, QRect(QPoint(10, 20), QPoint(30, 40))},
        // Oversize: cut to the image, never at negative coordinates.
        RectCase{"OversizeBothAxes", QRect(QPoint(-100, -100), QPoint(900, 700)), true, QRect(QPoint(3, 3), QPoint(637, 477))},
        RectCase{"OversizeWidthAtOrigin", QRect(QPoint(0, 0), QPoint(700, 10)), true, QRect(QPoint(3, 3), QPoint(637, 13))},
        RectCase{"OversizeWidthShifted", QRect(QPoint(200, 0), QPoint(900, 10)), true, QRect(QPoint(3, 3), QPoint(637, 13))}),
    [](const testing::TestParamInfo<RectCase> &info) { return std::string(info.param.name); });

TEST(ClampRectSwap, ReversedCornersAreSwappedFirst)
{
    QRect r;
    r.setCoords(99, 49, 0, 0);
    clampRectToImage(&r, 640, 480, true);
    EXPECT_EQ(r, QRect(QPoint(3, 3), QPoint(102, 52)));
    r.setCoords(99, 49, 0, 0);
    clampRectToImage(&r, 640, 480, false);
    EXPECT_EQ(r, QRect(QPoint(3, 3), QPoint(99, 49)));
}

TEST(ClampRectTiny, ImageNarrowerThanTheMarginsKeepsCoordinatesInside)
{
    QRect r(QPoint(0, 0), QPoint(10, 10));
    clampRectToImage(&r, 4, 4, true);
    EXPECT_GE(r.left(), 0);
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.right(), 3);
    EXPECT_LE(r.bottom(), 3);
}

TEST(ImageConvert, NearnessClampsTheTolerance)
{
    EXPECT_TRUE(isNear(5, 7, 0));
    EXPECT_FALSE(isNear(5, 8, 0));
    EXPECT_TRUE(isNear(0, 49, 100));
    EXPECT_FALSE(isNear(0, 50, 100));
    EXPECT_TRUE(isNear(10, 19, 10));
    EXPECT_FALSE(isNear(10, 20, 10));
    EXPECT_TRUE(isNearInRange(5, 7, 10, 10, 20, 0));
    EXPECT_FALSE(isNearInRange(5, 7, 21, 10, 20, 0));
    EXPECT_FALSE(isNearInRange(5, 9, 15, 10, 20, 0));
    EXPECT_TRUE(isNearPoint(QPoint(5, 5), QPoint(7, 3), 0));
    EXPECT_FALSE(isNearPoint(QPoint(5, 5), QPoint(7, 8), 0));
}
