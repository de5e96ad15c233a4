#pragma once
// Planar YUV 4:2:0 frames in YV12 plane order (Y, then V, then U, no row
// padding) into the drivers' output formats: one grey byte per pixel, or four
// bytes per pixel in the order blue, green, red, 0. The coefficients are the
// network thermal camera's own (not a video standard's), in double precision.
//
// Both return false and write nothing for a null buffer, an empty frame,
// a width below 2 or an odd width or height (whose chroma rows would be read
// past their end). bottomUp writes source row i as destination row h-1-i.
// Stateless; safe on any thread.
#include <cstdint>

bool yuv420ToGray(const uint8_t *source, uint8_t *destination, int32_t width, int32_t height, bool bottomUp);
bool yuv420ToBgra(const uint8_t *source, uint8_t *destination, int32_t width, int32_t height, bool bottomUp);

// Bytes of one YV12 frame of width x height (0 for sizes the converters refuse).
int64_t yv12FrameBytes(int32_t width, int32_t height);
