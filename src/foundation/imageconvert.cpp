#include "foundation/imageconvert.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

// Entry i of table k is i * w(k) * 1024 truncated, so a pixel costs three
// look-ups and one shift instead of floating point.
struct LumaTables
{
    std::array<int32_t, 256> t[3];
    LumaTables()
    {
        const double weights[3] = {0.299, 0.587, 0.114};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 256; ++i)
                t[k][i] = static_cast<int32_t>(i * weights[k] * 1024.0);
    }
};

const LumaTables &lumaTables()
{
    static const LumaTables tables;
    return tables;
}

int pixelCount(int width, int rows)
{
    if (width <= 0 || rows <= 0)
        return 0;
    return width * rows;
}

// The usable range [low, high] of one axis. Images narrower than the two
// margins fall back to the whole axis so that no coordinate goes negative.
void axisLimits(int extent, int *low, int *high)
{
    *low = kImageMargin;
    *high = extent - kImageMargin;
    if (*high < *low) {
        *low = 0;
        *high = std::max(0, extent - 1);
    }
}

void clampAxisKeepSize(int *a, int *b, int low, int high)
{
    if (*a < low) {
        *b += low - *a;
        *a = low;
    }
    if (*b > high) {
        *a -= *b - high;
        *b = high;
    }
    // Larger than the image: moving alone cannot fit it, so it is cut.
    if (*a < low)
        *a = low;
}

int clampTolerance(int tolerance)
{
    return std::clamp(tolerance, 3, 50);
}

} // namespace

void grayToRgb32(const uint8_t source[], uint32_t destination[], int width, int rows)
{
    const int n = pixelCount(width, rows);
    for (int i = 0; i < n; ++i)
        destination[i] = uint32_t(source[i]) * 0x010101u;
}

void rgb24ToRgb32(uint8_t destination[], const uint8_t source[], int width, int rows)
{
    const int n = pixelCount(width, rows);
    for (int i = 0; i < n; ++i) {
        const uint8_t *s = source + 3 * i;
        uint8_t *d = destination + 4 * i;
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = 0;
    }
}

void rgb32ToGray(uint8_t destination[], const uint32_t source[], int width, int rows)
{
    const int n = pixelCount(width, rows);
    const LumaTables &lt = lumaTables();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(source);
    for (int i = 0; i < n; ++i) {
        const uint8_t *p = bytes + 4 * i;
        destination[i] = uint8_t((lt.t[0][p[0]] + lt.t[1][p[1]] + lt.t[2][p[2]]) >> 10);
    }
}

void rgb32ToHue(uint8_t destination[], const uint32_t source[], int width, int rows)
{
    const int n = pixelCount(width, rows);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(source);
    for (int i = 0; i < n; ++i) {
        const int c0 = bytes[4 * i];
        const int c1 = bytes[4 * i + 1];
        const int c2 = bytes[4 * i + 2];
        const int mx = std::max({c0, c1, c2});
        const int mn = std::min({c0, c1, c2});
        if (mx == 0 || mx == mn) {
            destination[i] = 0;
            continue;
        }
        const float d = float(mx - mn);
        float h;
        if (c0 == mx) {
            h = float(c1 - c2) / d;
            if (c1 < c2)
                h = float(double(h) + 6.0);
        } else if (c1 == mx) {
            h = float(double(float(c2 - c0) / d) + 2.0);
        } else {
            h = float(double(float(c0 - c1) / d) + 4.0);
        }
        destination[i] = uint8_t(int(float(double(h) * 42.5)));
    }
}

void clampToMargin(int *v, int useFirst, int first, int second)
{
    int low, high;
    axisLimits(useFirst != 0 ? first : second, &low, &high);
    *v = std::clamp(*v, low, high);
}

void clampRectToImage(QRect *rect, int width, int height, bool keepSize)
{
    int x1 = rect->left(), y1 = rect->top();
    int x2 = rect->right(), y2 = rect->bottom();
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    int xLow, xHigh, yLow, yHigh;
    axisLimits(width, &xLow, &xHigh);
    axisLimits(height, &yLow, &yHigh);
    if (keepSize) {
        clampAxisKeepSize(&x1, &x2, xLow, xHigh);
        clampAxisKeepSize(&y1, &y2, yLow, yHigh);
    } else {
        x1 = std::clamp(x1, xLow, xHigh);
        x2 = std::clamp(x2, xLow, xHigh);
        y1 = std::clamp(y1, yLow, yHigh);
        y2 = std::clamp(y2, yLow, yHigh);
    }
    rect->setCoords(x1, y1, x2, y2);
}

bool isNear(int a, int b, int tolerance)
{
    return std::abs(a - b) < clampTolerance(tolerance);
}

bool isNearInRange(int a, int b, int c, int low, int high, int tolerance)
{
    return isNear(a, b, tolerance) && low <= c && c <= high;
}

bool isNearPoint(QPoint p, QPoint q, int tolerance)
{
    const int t = clampTolerance(tolerance);
    return std::abs(p.x() - q.x()) < t && std::abs(p.y() - q.y()) < t;
}
