#pragma once
// Painting of a camera view, apart from the widget so that tests can paint
// into an image and read pixels back. The overlays belong to the picture
// (ViewPicture makes it at the view's size); the regions, labels and legend
// are drawn over it. GUI thread.
#include "mainwindow/cameras/screentexts.h"
#include "mainwindow/cameras/viewpicture.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

class CameraViewState;
class DetectParam;
class QPainter;
class QPoint;
class ROIInterface;

struct ViewPaintContext
{
    const CameraViewState *view = nullptr;
    // The region set painted and its position (editor's or detection's).
    const DetectParam *regions = nullptr;
    int position = 0;
    int viewMode = 0;
    int imageSource = -1;
    int blinkPhase = 0;
    bool liveRegionDisplay = false;
    // Editing state: selected region (-1 none), move mode, preview.
    int selectedRegion = -1;
    int moveMode = 0;
    bool previewActive = false;
    // The step buttons' defining point of the selected region.
    int objectIndex = 0;
    // What is being drawn: a rectangle or circle, or the polygon's points so far.
    const ROIInterface *drawingShape = nullptr;
    const std::vector<QPoint> *drawingPoints = nullptr;
    int filterSize = 0;
    LabelSettings labels;
};

namespace CameraViewPainter {

// The frame (grey or 32-bit) as opaque 32-bit pixels; false, and nothing
// written, when the frame does not hold width x height pixels.
bool frameToRgb32(const uint8_t *frame, size_t frameBytes, bool color, int width, int height, uint32_t *pixels);
// The NG blink, ignore and preview overlays of this state, in the order
// they are written, over the view's own masks (borrowed): only pixels
// inside region bounding rectangles are marked.
std::vector<PictureOverlay> overlaysFor(const ViewPaintContext &context);
// Those overlays written into the full-size picture (width x height
// pixels); indices are bounded by the picture.
void applyOverlays(uint32_t *pixels, int width, int height, const ViewPaintContext &context);
// Whether regions and labels are drawn in this state.
bool regionsShown(const ViewPaintContext &context);
// Regions, their labels and the editing squares in view coordinates.
void paintRegions(QPainter &painter, const ViewPaintContext &context, float scaleX, float scaleY, QSize viewSize);
// While editing: the handles of the selected region with its step point
// marked, and the shape or polygon being drawn (magenta; the first polygon
// point ringed in cyan).
void paintEditing(QPainter &painter, const ViewPaintContext &context, float scaleX, float scaleY);
// The editor's legend at the lower left.
void paintLegend(QPainter &painter, QSize viewSize);
// What a view whose camera is lost shows over its last picture.
void paintLostState(QPainter &painter, QSize viewSize);

} // namespace CameraViewPainter
