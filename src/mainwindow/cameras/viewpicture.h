#pragma once
// The picture a camera view shows, made at the view's size: the frame as
// opaque 32-bit pixels with the NG, ignore and preview overlays, sampled
// exactly where Qt's fast scaling of the whole picture samples. Only the
// view's pixels are read and written, so a 1920 x 1080 frame in a 600 x 300
// view touches a tenth of what converting it whole and scaling it touches.
// Any thread: nothing here touches a QObject.
#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <memory>
#include <vector>

// One overlay: every pixel inside a box (edges included, clipped to the
// frame) whose mask byte is not 0 takes the colour. Later overlays win.
struct PictureOverlay
{
    uint32_t colour = 0;
    // Width x height bytes, borrowed; a mask smaller than the frame marks nothing.
    const std::vector<uint8_t> *mask = nullptr;
    std::vector<QRect> boxes;
};

// What a view picture is made of; every pointer is borrowed for the call.
struct PictureSource
{
    const uint8_t *frame = nullptr;
    size_t frameBytes = 0;
    // 4 bytes a pixel (BGRA, the fourth byte ignored) instead of one grey byte.
    bool color = false;
    int width = 0;
    int height = 0;
    std::vector<PictureOverlay> overlays;
};

namespace ViewPicture {

// The frame column of every view column and the frame row of every view
// row that QImage::scaled(view, Qt::IgnoreAspectRatio, Qt::FastTransformation)
// picks for a 32-bit picture of the frame's size.
struct ScaleMap
{
    std::vector<int> columns;
    std::vector<int> rows;
};

// Learned from Qt itself once per pair of sizes and kept; null when Qt's
// fast scaling of these sizes is not one pick per column and per row.
std::shared_ptr<const ScaleMap> fastScaleMap(QSize frame, QSize view);

// The overlays written into width x height 32-bit pixels.
void applyOverlays(uint32_t *pixels, int width, int height, const std::vector<PictureOverlay> &overlays);

// The picture at view size, pixel for pixel what composeFullSize gives.
// Null when the frame does not hold width x height pixels or view is empty.
QImage compose(const PictureSource &source, QSize view);
// The same the long way: the whole frame converted, the overlays written
// into it, then scaled by Qt. What compose falls back on; the reference of
// its tests.
QImage composeFullSize(const PictureSource &source, QSize view);

} // namespace ViewPicture
