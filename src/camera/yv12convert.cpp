#include "camera/yv12convert.h"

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

inline Bgr pixelOf(int luma, int uSample, int vSample)
{
    const double y = luma;
    const double u = uSample - 128;
    const double v = vSample - 128;
    return {clampToByte(y + 1.732446 * u), clampToByte(y - 0.698001 * u - 0.703125 * v),
            clampToByte(y + 1.370705 * v)};
}

// Calls write(destinationRow, column, pixel) for every pixel.
template <typename Write>
void convert(const uint8_t *source, int32_t width, int32_t height, bool bottomUp, Write write)
{
    const int64_t lumaBytes = int64_t(width) * height;
    const int32_t chromaWidth = width / 2;
    const uint8_t *vPlane = source + lumaBytes;
    const uint8_t *uPlane = vPlane + lumaBytes / 4;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t *lumaRow = source + int64_t(row) * width;
        const int64_t chromaRow = int64_t(row / 2) * chromaWidth;
        const int32_t target = bottomUp ? height - 1 - row : row;
        for (int32_t column = 0; column < width; ++column) {
            const int64_t c = chromaRow + column / 2;
            write(target, column, pixelOf(lumaRow[column], uPlane[c], vPlane[c]));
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
