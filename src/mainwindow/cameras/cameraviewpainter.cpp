#include "mainwindow/cameras/cameraviewpainter.h"

#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/imageconvert.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kCyan = 0xFF00FFFFu;
const QColor kAlarmAreaColour(QStringLiteral("#E9967A"));

int regionCountAt(const DetectParam &regions, int d)
{
    return d >= 0 && d < kDetectPositions ? std::clamp(int(regions.regionCount[d]), 0, kRegionsPerPosition) : 0;
}

QFont labelFont()
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(30);
    return font;
}

} // namespace

namespace CameraViewPainter {

bool frameToRgb32(const uint8_t *frame, size_t frameBytes, bool color, int width, int height, uint32_t *pixels)
{
    const size_t count = size_t(std::max(width, 0)) * size_t(std::max(height, 0));
    if (!frame || !pixels || count == 0 || frameBytes != count * (color ? 4 : 1))
        return false;
    if (color)
        std::memcpy(pixels, frame, count * 4);
    else
        grayToRgb32(frame, pixels, width, height);
    // Frames carry 0 in the fourth byte; scaled drawing would pass it on as
    // transparency.
    for (size_t i = 0; i < count; ++i)
        pixels[i] |= 0xFF000000u;
    return true;
}

std::vector<PictureOverlay> overlaysFor(const ViewPaintContext &c)
{
    std::vector<PictureOverlay> overlays;
    if (!c.view || !c.regions)
        return overlays;
    const CameraViewState &view = *c.view;
    const DetectParam &regions = *c.regions;
    const int d = c.position;
    const int count = regionCountAt(regions, d);
    if (count == 0)
        return overlays;
    if (c.viewMode == ViewNgAlarm && c.imageSource == kImageSourceLive && c.blinkPhase == 1) {
        PictureOverlay failed{kRed, &view.defectImage, {}};
        for (int i = 0; i < count; ++i) {
            const ROIInterface *shape = regions.region(d, i);
            if (shape && !view.regionOk[size_t(regionSlot(d, i))])
                failed.boxes.push_back(*shape);
        }
        if (!failed.boxes.empty())
            overlays.push_back(std::move(failed));
    }
    if (c.imageSource == kImageSourceTemplates) {
        PictureOverlay ignored{kCyan, &view.ignoreMask[size_t(d)], {}};
        for (int i = 0; i < count; ++i)
            if (const ROIInterface *shape = regions.region(d, i))
                ignored.boxes.push_back(*shape);
        if (!ignored.boxes.empty())
            overlays.push_back(std::move(ignored));
    }
    if (c.previewActive && c.selectedRegion >= 0 && c.selectedRegion < count)
        if (const ROIInterface *shape = regions.region(d, c.selectedRegion))
            overlays.push_back(PictureOverlay{kCyan, &view.defectImage, {*shape}});
    return overlays;
}

void applyOverlays(uint32_t *pixels, int width, int height, const ViewPaintContext &c)
{
    ViewPicture::applyOverlays(pixels, width, height, overlaysFor(c));
}

bool regionsShown(const ViewPaintContext &c)
{
    return c.viewMode == ViewResult || (c.viewMode == ViewNormal && c.liveRegionDisplay)
        || c.imageSource == kImageSourceTemplates || (c.viewMode == ViewNgAlarm && c.imageSource == kImageSourceLive);
}

void paintRegions(QPainter &painter, const ViewPaintContext &c, float scaleX, float scaleY, QSize viewSize)
{
    if (!c.view || !c.regions || !regionsShown(c))
        return;
    const CameraViewState &view = *c.view;
    const DetectParam &regions = *c.regions;
    const int d = c.position;
    const int count = regionCountAt(regions, d);
    const bool editing = c.imageSource == kImageSourceTemplates;
    const bool selected = editing && c.selectedRegion >= 0 && c.selectedRegion < count;
    painter.setFont(labelFont());
    for (int i = 0; i < count; ++i) {
        const ROIInterface *shape = regions.region(d, i);
        if (!shape)
            continue;
        const int function = regions.func[d][i];
        if (function == int(RegionFunction::Position) && !editing)
            continue;
        if (selected && i != c.selectedRegion && c.moveMode != 2)
            continue;
        const size_t slot = size_t(regionSlot(d, i));
        QColor colour = Qt::red;
        if (c.viewMode == ViewNormal)
            colour = Qt::darkBlue;
        else if (view.regionOk[slot] || (view.cameraOk && function != int(RegionFunction::Temperature)))
            colour = Qt::green;
        painter.setPen(colour);
        shape->drawScaled(painter, scaleX, scaleY);
        if (!selected || i == c.selectedRegion) {
            const QString text = viewLabelText(regions, d, i, view.regionValue[slot], c.labels);
            QPoint at;
            if (selected) {
                at = QPoint(viewSize.width() / 2 - 100, 5);
            } else {
                const QPoint anchor = shape->anchor();
                const int y = int(float(anchor.y()) * scaleY);
                at = QPoint(int(float(anchor.x()) * scaleX) + 10, y < 27 ? y : y - 26);
            }
            painter.drawText(QRect(at, QSize(400, 25)), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        if (editing && function == int(RegionFunction::Defect) && (!selected || i == c.selectedRegion)) {
            const int filter = c.labels.showAllParams ? regions.para1[d][i] : c.filterSize;
            const int area = c.labels.showAllParams ? regions.para3[d][i] : c.labels.alarmArea;
            const int areaSide = int(std::sqrt(double(std::max(area, 0))));
            const int y = int(float(shape->top() + shape->bottom()) / 2.0f * scaleY);
            const int mid = (shape->left() + shape->right()) / 2;
            const int quarter = (shape->right() - shape->left()) / 4;
            painter.setPen(Qt::blue);
            painter.drawRect(int(float(mid - quarter) * scaleX) - filter / 2, y - filter / 2, filter, filter);
            painter.setPen(kAlarmAreaColour);
            painter.drawRect(int(float(mid + quarter) * scaleX) - areaSide / 2, y - areaSide / 2, areaSide, areaSide);
        }
    }
}

namespace {

constexpr int kHandleSide = 10;
// Freehand polygons carry thousands of points; their vertices are not marked.
constexpr int kMarkedVerticesMax = 64;

QPoint scaledPoint(QPoint p, float scaleX, float scaleY)
{
    return QPoint(int(float(p.x()) * scaleX), int(float(p.y()) * scaleY));
}

// Handle positions in image pixels, and the one the step buttons change.
std::vector<QPoint> handlePoints(const ROIInterface &shape, int objectIndex, QPoint *stepPoint)
{
    std::vector<QPoint> points;
    if (shape.shapeType() == kShapePolygon) {
        const auto &polygon = static_cast<const RePolygon &>(shape);
        if (polygon.vertexCount() <= kMarkedVerticesMax)
            points = polygon.vertices;
        if (objectIndex >= 0 && objectIndex < polygon.vertexCount())
            *stepPoint = polygon.vertices[size_t(objectIndex)];
    } else if (shape.shapeType() == kShapeCircle) {
        const auto &circle = static_cast<const Circle &>(shape);
        const int cx = circle.centreX, cy = circle.centreY, r = circle.radius;
        points = {{cx, cy - r}, {cx - r, cy}, {cx + r, cy}, {cx, cy + r}};
        const int inner = circle.innerRadius;
        if (objectIndex == 0)
            *stepPoint = QPoint(cx + inner, cy);
        else
            *stepPoint = objectIndex == 1 ? QPoint(cx + r, cy) : QPoint(cx, cy);
    } else {
        const QRect &r = shape;
        const QPoint c = r.center();
        points = {r.topLeft(), {c.x(), r.top()}, r.topRight(), {r.left(), c.y()},
                  {r.right(), c.y()}, r.bottomLeft(), {c.x(), r.bottom()}, r.bottomRight()};
        *stepPoint = objectIndex == 1 ? r.bottomRight() : r.topLeft();
    }
    return points;
}

} // namespace

void paintEditing(QPainter &painter, const ViewPaintContext &c, float scaleX, float scaleY)
{
    if (c.imageSource != kImageSourceTemplates)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int count = c.regions ? regionCountAt(*c.regions, c.position) : 0;
    if (c.regions && c.selectedRegion >= 0 && c.selectedRegion < count) {
        if (const ROIInterface *shape = c.regions->region(c.position, c.selectedRegion)) {
            QPoint stepPoint(-1, -1);
            const std::vector<QPoint> handles = handlePoints(*shape, c.objectIndex, &stepPoint);
            painter.setPen(QPen(Qt::magenta, 1));
            painter.setBrush(Qt::white);
            const int half = kHandleSide / 2;
            for (const QPoint &h : handles) {
                const QPoint v = scaledPoint(h, scaleX, scaleY);
                painter.drawRect(v.x() - half, v.y() - half, kHandleSide, kHandleSide);
            }
            if (stepPoint.x() >= 0) {
                const QPoint v = scaledPoint(stepPoint, scaleX, scaleY);
                painter.setBrush(Qt::cyan);
                painter.drawEllipse(v, half + 2, half + 2);
            }
            painter.setBrush(Qt::NoBrush);
        }
    }
    if (c.drawingShape) {
        painter.setPen(QPen(Qt::magenta, 2));
        c.drawingShape->drawScaled(painter, scaleX, scaleY);
    }
    if (c.drawingPoints && !c.drawingPoints->empty()) {
        const std::vector<QPoint> &points = *c.drawingPoints;
        painter.setPen(QPen(Qt::magenta, 2));
        QPoint previous = scaledPoint(points[0], scaleX, scaleY);
        for (size_t i = 1; i < points.size(); ++i) {
            const QPoint next = scaledPoint(points[i], scaleX, scaleY);
            painter.drawLine(previous, next);
            previous = next;
        }
        painter.setPen(QPen(Qt::cyan, 2));
        painter.drawEllipse(scaledPoint(points[0], scaleX, scaleY), 5, 5);
    }
    painter.restore();
}

void paintLegend(QPainter &painter, QSize viewSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(30);
    painter.setFont(font);
    const int h = viewSize.height();
    painter.setPen(Qt::blue);
    painter.drawText(QRect(10, h - 80, 150, 25), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 :").arg(uiText(22)));
    painter.fillRect(QRect(160, h - 80, 25, 25), Qt::blue);
    painter.setPen(kAlarmAreaColour);
    painter.drawText(QRect(10, h - 40, 150, 25), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("%1 :").arg(uiText(24)));
    painter.fillRect(QRect(160, h - 40, 25, 25), kAlarmAreaColour);
}

void paintLostState(QPainter &painter, QSize viewSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(30);
    painter.setFont(font);
    painter.setPen(QPen(Qt::red, 4));
    painter.drawRect(QRect(QPoint(2, 2), viewSize - QSize(4, 4)));
    painter.drawText(QRect(QPoint(0, 0), viewSize), Qt::AlignCenter, QStringLiteral("相机断开"));
}

} // namespace CameraViewPainter
