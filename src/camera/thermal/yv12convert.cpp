#include "camera/thermal/yv12convert.h"

namespace {

bool acceptable(const uint8_t *source, const uint8_t *destination, int32_t width, int32_t height)
{
    if (!source || !destination || width < 2 || height < 1)
        return false;
    return width % 2 == 0 && height % 2 == 0;
}

inline int clampToByte(double value)
{
    // Truncation toward zero first, then the clamp: -0.5 becomes 0, 255.9 255.
    const int truncated = static_cast<int>(value);
    return truncated < 0 ? 0 : (truncated > 255 ? 255 : truncated);
}

struct Bgr
{
    int b;
    int g;
    int r;
};

// The chroma terms of one 2 x 2 block, each the same product the per-pixel
// formula forms, so that sharing them changes no result.
struct Chroma
{
    double blueOfU;
    double greenOfU;
    double greenOfV;
    double redOfV;
};

inline Chroma chromaOf(int uSample, int vSample)
{
    const double u = uSample - 128;
    const double v = vSample - 128;
    return {1.732446 * u, 0.698001 * u, 0.703125 * v, 1.370705 * v};
}

inline Bgr pixelOf(int luma, const Chroma &c)
{
    const double y = luma;
    return {clampToByte(y + c.blueOfU), clampToByte(y - c.greenOfU - c.greenOfV), clampToByte(y + c.redOfV)};
}

// Calls write(destinationRow, column, pixel) for every pixel; one chroma
// computation serves the two pixels of a row that share it.
template <typename Write>
void convert(const uint8_t *source, int32_t width, int32_t height, bool bottomUp, Write write)
{
    const int64_t lumaBytes = int64_t(width) * height;
    const int32_t chromaWidth = width / 2;
    const uint8_t *vPlane = source + lumaBytes;
    const uint8_t *uPlane = vPlane + lumaBytes / 4;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t *lumaRow = source + int64_t(row) * width;
        const uint8_t *uRow = uPlane + int64_t(row / 2) * chromaWidth;
        const uint8_t *vRow = vPlane + int64_t(row / 2) * chromaWidth;
        const int32_t target = bottomUp ? height - 1 - row : row;
        for (int32_t pair = 0; pair < chromaWidth; ++pair) {
            const Chroma c = chromaOf(uRow[pair], vRow[pair]);
            write(target, 2 * pair, pixelOf(lumaRow[2 * pair], c));
            write(target, 2 * pair + 1, pixelOf(lumaRow[2 * pair + 1], c));
        }
    }
}

} // namespace

int64_t yv12FrameBytes(int32_t width, int32_t height)
{
    if (width < 2 || height < 1 || width % 2 != 0 || height % 2 != 0)
        return 0;
    return int64_t(width) * height * 3 / 2;
}

bool yuv420ToGray(const uint8_t *source, uint8_t *destination, int32_t width, int32_t height, bool bottomUp)
{
    if (!acceptable(source, destination, width, height))
        return false;
    convert(source, width, height, bottomUp, [&](int32_t row, int32_t column, const Bgr &p) {
        destination[int64_t(row) * width + column] = static_cast<uint8_t>(0.587 * p.g + 0.299 * p.r + 0.114 * p.b);
    });
    return true;
}

bool yuv420ToBgra(const uint8_t *source, uint8_t *destination, int32_t width, int32_t height, bool bottomUp)
{
    if (!acceptable(source, destination, width, height))
        return false;
    convert(source, width, height, bottomUp, [&](int32_t row, int32_t column, const Bgr &p) {
        uint8_t *out = destination + (int64_t(row) * width + column) * 4;
        out[0] = static_cast<uint8_t>(p.b);
        out[1] = static_cast<uint8_t>(p.g);
        out[2] = static_cast<uint8_t>(p.r);
        out[3] = 0;
    });
    return true;
}
