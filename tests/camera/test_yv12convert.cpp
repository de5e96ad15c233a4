// YV12 to grey and BGRA: the cameras' own coefficients in double precision,
// truncation before clamping, chroma shared by 2 x 2 pixels, and the refusals.
#include "camera/thermal/yv12convert.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame whose pixels all have the same Y, U and V.
std::vector<uint8_t> uniformFrame(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    std::vector<uint8_t> frame(size_t(w) * h * 3 / 2);
    const size_t luma = size_t(w) * h;
    std::fill(frame.begin(), frame.begin() + luma, y);
    std::fill(frame.begin() + luma, frame.begin() + luma + luma / 4, v); // V plane first
    std::fill(frame.begin() + luma + luma / 4, frame.end(), u);
    return frame;
}

struct PixelCase
{
    uint8_t y, u, v;
    uint8_t b, g, r, grey;
};

TEST(Yv12Convert, KnownPixels)
{
    const PixelCase cases[] = {
        {128, 128, 128, 128, 128, 128, 127}, // the weighted sum falls just below 128
        {200, 128, 128, 200, 200, 200, 200},
        {16, 128, 128, 16, 16, 16, 15},
        {0, 128, 255, 0, 0, 174, 52},   // g -89.3 clamped, r 174.08 truncated
        {0, 0, 0, 0, 179, 0, 105},      // b and r clamped at 0
        {255, 255, 255, 255, 77, 255, 150},
    };
    for (const PixelCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "Y " << int(c.y) << " U " << int(c.u) << " V " << int(c.v));
        const std::vector<uint8_t> frame = uniformFrame(2, 2, c.y, c.u, c.v);
        std::vector<uint8_t> grey(4, 0xAA), bgra(16, 0xAA);
        ASSERT_TRUE(yuv420ToGray(frame.data(), grey.data(), 2, 2, false));
        ASSERT_TRUE(yuv420ToBgra(frame.data(), bgra.data(), 2, 2, false));
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(grey[size_t(p)], c.grey);
            EXPECT_EQ(bgra[size_t(p) * 4 + 0], c.b);
            EXPECT_EQ(bgra[size_t(p) * 4 + 1], c.g);
            EXPECT_EQ(bgra[size_t(p) * 4 + 2], c.r);
            EXPECT_EQ(bgra[size_t(p) * 4 + 3], 0);
        }
    }
}

TEST(Yv12Convert, ChromaSamplePerTwoByTwoBlockAndPlaneOrder)
{
    // 4 x 2: two chroma samples per plane; V of the right block is 255.
    std::vector<uint8_t> frame = uniformFrame(4, 2, 0, 128, 128);
    frame[8 + 1] = 255; // V plane, second sample
    std::vector<uint8_t> bgra(4 * 2 * 4);
    ASSERT_TRUE(yuv420ToBgra(frame.data(), bgra.data(), 4, 2, false));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            const uint8_t red = bgra[size_t(row * 4 + column) * 4 + 2];
            EXPECT_EQ(red, column < 2 ? 0 : 174);
        }
}

TEST(Yv12Convert, BottomUpSwapsRows)
{
    std::vector<uint8_t> frame = uniformFrame(2, 2, 0, 128, 128);
    frame[0] = frame[1] = 10; // row 0
    frame[2] = frame[3] = 90; // row 1
    std::vector<uint8_t> down(4), up(4);
    ASSERT_TRUE(yuv420ToGray(frame.data(), down.data(), 2, 2, false));
    ASSERT_TRUE(yuv420ToGray(frame.data(), up.data(), 2, 2, true));
    EXPECT_EQ(down, (std::vector<uint8_t>{10, 10, 90, 90}));
    EXPECT_EQ(up, (std::vector<uint8_t>{90, 90, 10, 10}));
}

TEST(Yv12Convert, RefusedFramesLeaveTheDestinationUntouched)
{
    const std::vector<uint8_t> frame(64, 128);
    struct Case
    {
        const char *what;
        const uint8_t *source;
        int w, h;
        bool nullDestination;
    } cases[] = {
        {"width 1", frame.data(), 1, 2, false},
        {"odd width", frame.data(), 3, 2, false},
        {"odd height", frame.data(), 2, 3, false},
        {"height 0", frame.data(), 2, 0, false},
        {"negative size", frame.data(), -2, -2, false},
        {"null source", nullptr, 2, 2, false},
        {"null destination", frame.data(), 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out(64, 0x5A);
        uint8_t *destination = c.nullDestination ? nullptr : out.data();
        EXPECT_FALSE(yuv420ToGray(c.source, destination, c.w, c.h, false));
        EXPECT_FALSE(yuv420ToBgra(c.source, destination, c.w, c.h, false));
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0x5A));
        EXPECT_EQ(yv12FrameBytes(c.w, c.h), c.w == 2 && c.h == 2 ? 6 : 0);
    }
}

} // namespace

namespace {

// The formulas pixel by pixel, as written: what the converters must match.
void referenceConvert(const std::vector<uint8_t> &src, int w, int h, std::vector<uint8_t> &grey,
                      std::vector<uint8_t> &bgra)
{
    auto clamp = [](double value) {
        const int t = static_cast<int>(value);
        return t < 0 ? 0 : (t > 255 ? 255 : t);
    };
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) {
            const size_t c = size_t(i / 2) * (w / 2) + j / 2;
            const double y = src[size_t(i) * w + j];
            const double v = src[size_t(w) * h + c] - 128.0;
            const double u = src[size_t(w) * h + size_t(w) * h / 4 + c] - 128.0;
            const int b = clamp(y + 1.732446 * u);
            const int g = clamp(y - 0.698001 * u - 0.703125 * v);
            const int r = clamp(y + 1.370705 * v);
            grey[size_t(i) * w + j] = uint8_t(0.587 * g + 0.299 * r + 0.114 * b);
            uint8_t *p = &bgra[(size_t(i) * w + j) * 4];
            p[0] = uint8_t(b);
            p[1] = uint8_t(g);
            p[2] = uint8_t(r);
            p[3] = 0;
        }
}

TEST(Yv12Convert, MatchesThePerPixelFormulasOnRandomFrames)
{
    uint32_t state = 12345;
    for (const auto &size : {std::pair<int, int>{2, 2}, {6, 4}, {640, 512}}) {
        const int w = size.first, h = size.second;
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        std::vector<uint8_t> src(size_t(w) * h * 3 / 2);
        for (uint8_t &byte : src) {
            state = state * 1664525u + 1013904223u;
            byte = uint8_t(state >> 24);
        }
        std::vector<uint8_t> grey(size_t(w) * h), bgra(size_t(w) * h * 4);
        std::vector<uint8_t> expectedGrey(grey.size()), expectedBgra(bgra.size());
        referenceConvert(src, w, h, expectedGrey, expectedBgra);
        ASSERT_TRUE(yuv420ToGray(src.data(), grey.data(), w, h, false));
        ASSERT_TRUE(yuv420ToBgra(src.data(), bgra.data(), w, h, false));
        EXPECT_EQ(grey, expectedGrey);
        EXPECT_EQ(bgra, expectedBgra);
    }
}

} // namespace
