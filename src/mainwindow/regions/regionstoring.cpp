// Changes to the region set of the edited position: storing a drawn shape
// or polygon, copying a region and deleting regions; apart from the
// gestures that lead to them.
#include "mainwindow/regions/regionedits.h"

#include "detect/cameraview.h"

#include <QJsonObject>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <memory>

EditOutcome RegionEditor::saveNewShape()
{
    if (!newShape || (drawTool != kToolRectangle && drawTool != kToolCircle))
        return EditOutcome::Nothing;
    const QRect r = dragRect.normalized();
    if (r.width() < kMinShapeSize || r.height() < kMinShapeSize)
        return EditOutcome::Nothing;
    if (regionTotal() >= kRegionsPerPosition)
        return EditOutcome::RegionLimit;
    static_cast<QRect &>(*newShape) = r;
    newShape->normalise();
    setNewRegionParams(regionTotal());
    if (ROIInterface *old = selectedShape())
        old->setSelected(false);
    newShape->setSelected(true);
    const int index = editSet.addRegion(editDetect, std::move(newShape));
    if (index >= 0) {
        selected = index;
        storeMask(index);
    }
    endDrawing();
    return EditOutcome::Stored;
}

EditOutcome RegionEditor::savePolygon()
{
    if (editAction != 1 || drawTool != kToolPolygon)
        return EditOutcome::Nothing;
    if (regionTotal() >= kRegionsPerPosition)
        return EditOutcome::RegionLimit;
    if (int(drawPoints.size()) < kMinPolygonPoints)
        return EditOutcome::Nothing;
    if (int(drawPoints.size()) > kMaxPolygonPoints)
        drawPoints.resize(kMaxPolygonPoints);
    // Its mask would be empty or a bare line, and the detection would fail
    // on it at every cycle.
    if (!enclosesArea(drawPoints))
        return EditOutcome::NoArea;
    const int n = regionTotal();
    setNewRegionParams(n);
    auto polygon = std::make_unique<RePolygon>(int(drawPoints.size()), drawPoints.data());
    if (ROIInterface *old = selectedShape())
        old->setSelected(false);
    polygon->setSelected(true);
    polygon->normalise();
    const int index = editSet.addRegion(editDetect, std::move(polygon));
    if (index >= 0) {
        selected = index;
        storeMask(index);
    }
    endDrawing();
    return EditOutcome::Stored;
}

bool RegionEditor::enclosesArea(const std::vector<QPoint> &points)
{
    if (points.size() < 3)
        return false;
    int minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPoint &p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    if (maxX - minX < 2 || maxY - minY < 2)
        return false;
    // A pixel filled but not on the outline: the signed (shoelace) area
    // would call a stroke that crosses itself empty, its mask is not.
    std::vector<cv::Point> shifted;
    shifted.reserve(points.size());
    for (const QPoint &p : points)
        shifted.emplace_back(p.x() - minX, p.y() - minY);
    const cv::Size size(maxX - minX + 1, maxY - minY + 1);
    cv::Mat filled = cv::Mat::zeros(size, CV_8UC1);
    cv::Mat outline = cv::Mat::zeros(size, CV_8UC1);
    const cv::Point *pts = shifted.data();
    const int n = int(shifted.size());
    cv::fillPoly(filled, &pts, &n, 1, cv::Scalar(255), cv::LINE_8);
    cv::polylines(outline, &pts, &n, 1, true, cv::Scalar(255), 1, cv::LINE_8);
    cv::Mat inside;
    cv::subtract(filled, outline, inside);
    return cv::countNonZero(inside) > 0;
}

EditOutcome RegionEditor::copySelectedTo(QPoint point)
{
    const int count = regionTotal();
    if (count == 0)
        return EditOutcome::Nothing;
    if (count >= kRegionsPerPosition)
        return EditOutcome::RegionLimit;
    int source = selected;
    if (source < 0 || source >= count)
        source = (previousSelected >= 0 && previousSelected < count) ? previousSelected : count - 1;
    ROIInterface *from = editSet.region(editDetect, source);
    if (!from)
        return EditOutcome::Nothing;

    auto copy = createROI(from->shapeType());
    QJsonObject json;
    from->toJson(json);
    copy->fromJson(json);
    const QPoint p = clamped(point);
    const QPoint delta = p - from->center();
    copy->moveBy(delta.x(), delta.y(), view.imageWidth, view.imageHeight);
    keepInside(*copy, true);
    from->setSelected(false);
    copy->setSelected(true);

    const int e = editDetect;
    const int n = editSet.addRegion(e, std::move(copy));
    if (n < 0)
        return EditOutcome::Nothing;
    editSet.para1[e][n] = editSet.para1[e][source];
    editSet.para2[e][n] = editSet.para2[e][source];
    editSet.para3[e][n] = editSet.para3[e][source];
    editSet.func[e][n] = editSet.func[e][source];
    view.regionValue[regionSlot(e, n)] = 0;
    if (e == 0)
        editSet.output[n] = editSet.output[source];
    storeMask(n);
    selected = n;
    return EditOutcome::Stored;
}

bool RegionEditor::deleteRegion(int index)
{
    const ROIInterface *shape = editSet.region(editDetect, index);
    if (!shape)
        return false;
    const QRect bounds = *shape;
    if (!editSet.removeRegion(editDetect, index, &view.editRegionMasks))
        return false;
    ignoreClears.push_back({editDetect, bounds});
    auto shift = [index](int &i) {
        if (i == index)
            i = -1;
        else if (i > index)
            --i;
    };
    shift(selected);
    shift(previousSelected);
    return true;
}

void RegionEditor::deleteAll()
{
    clearSelection();
    editSet.clearRegionList(editDetect);
    ignoreClears.push_back({editDetect, QRect(0, 0, view.imageWidth, view.imageHeight)});
}
