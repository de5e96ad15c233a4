#pragma once
// Pixel-format conversions over caller-owned contiguous buffers and the small
// geometry helpers that keep coordinates 3 pixels inside an image. No state,
// no allocation: safe from any thread.
#include <QPoint>
#include <QRect>
#include <cstdint>

constexpr int kImageMargin = 3;

// Grey byte g -> 32-bit g * 0x010101 (byte 3 zero). Source first, unlike the rest.
void grayToRgb32(const uint8_t source[], uint32_t destination[], int width, int rows);
// 3-byte pixel (s0, s1, s2) -> 4 bytes (s2, s1, s0, 0).
void rgb24ToRgb32(uint8_t destination[], const uint8_t source[], int width, int rows);
// BT.601 luma with red expected in byte 0; fixed point, never above 254.
void rgb32ToGray(uint8_t destination[], const uint32_t source[], int width, int rows);
// Hue at 42.5 steps per sixth of the colour circle (0 to 254); grey and black give 0.
void rgb32ToHue(uint8_t destination[], const uint32_t source[], int width, int rows);

// Keeps *v at least 3 and at most (useFirst ? first : second) - 3. On an axis
// too short for both margins it keeps *v inside the axis instead, never negative.
void clampToMargin(int *v, int useFirst, int first, int second);
// Keeps rect 3 pixels inside a width x height image, either moving it with its
// size (keepSize) or clipping each edge on its own. A rectangle too large for
// the image is cut to the image in both modes.
void clampRectToImage(QRect *rect, int width, int height, bool keepSize);

// Tolerances are clamped to [3, 50].
bool isNear(int a, int b, int tolerance);
bool isNearInRange(int a, int b, int c, int low, int high, int tolerance);
bool isNearPoint(QPoint p, QPoint q, int tolerance);
