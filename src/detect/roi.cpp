#include "detect/roi.h"

#include "foundation/imageconvert.h"
#include "detect/roitext.h"
#include "foundation/texttable.h"

#include <opencv2/imgproc.hpp>

#include <QJsonArray>
#include <QPainter>
#include <QPolygon>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace {

// Text table entries of the shape names.
constexpr int kTextRectangle = 74;
constexpr int kTextCircle = 75;
constexpr int kTextPolygon = 76;
// A polygon whose grown rectangle is smaller than this is picked by its
// rectangle: thin shapes would be too hard to hit exactly.
constexpr int kPolygonExactPickSize = 80;

void applyOutlinePen(QPainter &painter, bool selected)
{
    QPen pen = painter.pen();
    pen.setWidth(3);
    if (selected)
        pen.setColor(Qt::magenta);
    painter.setPen(pen);
}

int clampedX(int x, int width, int height)
{
    clampToMargin(&x, 1, width, height);
    return x;
}

int clampedY(int y, int width, int height)
{
    clampToMargin(&y, 0, width, height);
    return y;
}

// Shrinks a radius so that the circle stays inside the image; each rule sees
// the result of the one before.
int fitRadius(int r, int cx, int cy, int width, int height)
{
    if (cx + r > width)
        r = width - cx - 1;
    if (cx - r < 0)
        r = cx - 3;
    if (cy + r > height)
        r = height - cy - 1;
    if (cy - r < 0)
        r = cy - 3;
    return r;
}

} // namespace

bool ROIInterface::jsonEquals(const ROIInterface &other) const
{
    if (other.shapeType() != shapeType())
        return false;
    QJsonObject mine, theirs;
    toJson(mine);
    other.toJson(theirs);
    return mine == theirs;
}

std::unique_ptr<ROIInterface> createROI(int shapeType)
{
    switch (shapeType) {
    case kShapePolygon:
        return std::make_unique<RePolygon>();
    case kShapeCircle:
        return std::make_unique<Circle>();
    default:
        return std::make_unique<ClustomRect>();
    }
}

// ---------------------------------------------------------------- rectangle

void ClustomRect::fromJson(const QJsonObject &json)
{
    setLeft(json.value("x").toInt());
    setTop(json.value("y").toInt());
    setRight(json.value("right").toInt());
    setBottom(json.value("bottom").toInt());
}

void ClustomRect::fromLegacyText(QTextStream &stream, const QJsonObject &info)
{
    const int w = info.value("width").toInt();
    const int h = info.value("height").toInt();
    const int x1 = clampedX(readRowInt(stream), w, h);
    const int y1 = clampedY(readRowInt(stream), w, h);
    const int x2 = clampedX(readRowInt(stream), w, h);
    const int y2 = clampedY(readRowInt(stream), w, h);
    setCoords(x1, y1, x2, y2);
}

void ClustomRect::toJson(QJsonObject &json) const
{
    json["x"] = left();
    json["y"] = top();
    json["right"] = right();
    json["bottom"] = bottom();
}

QString ClustomRect::toText() const
{
    return QString("%1 %2 %3 %4 %5").arg(0).arg(left()).arg(top()).arg(right()).arg(bottom());
}

void ClustomRect::draw(QPainter &painter) const
{
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawRect(*this);
    painter.restore();
}

void ClustomRect::drawScaled(QPainter &painter, float sx, float sy) const
{
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawRect(int(left() * sx), int(top() * sy), int(width() * sx), int(height() * sy));
    painter.restore();
}

bool ClustomRect::hitHandle(const QPoint &point, int &handle) const
{
    handle = -1;
    if (!selected)
        return false;
    const int px = point.x(), py = point.y();
    if (isNearPoint(topLeft(), point, kHandleReach))
        handle = 0;
    else if (isNearPoint(topRight(), point, kHandleReach))
        handle = 2;
    else if (isNearPoint(bottomLeft(), point, kHandleReach))
        handle = 5;
    else if (isNearPoint(bottomRight(), point, kHandleReach))
        handle = 7;
    else if (isNearInRange(left(), px, py, top(), bottom(), width() / 4))
        handle = 3;
    else if (isNearInRange(right(), px, py, top(), bottom(), width() / 4))
        handle = 4;
    else if (isNearInRange(top(), py, px, left(), right(), height() / 4))
        handle = 1;
    else if (isNearInRange(bottom(), py, px, left(), right(), height() / 4))
        handle = 6;
    return handle >= 0;
}

bool ClustomRect::containsPoint(const QPoint &point) const
{
    return adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach).contains(point);
}

cv::Mat ClustomRect::mask() const
{
    if (width() <= 0 || height() <= 0)
        return cv::Mat();
    return cv::Mat(height(), width(), CV_8UC1, cv::Scalar(255));
}

void ClustomRect::dragHandle(int handle, const QPoint &from, const QPoint &to)
{
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    switch (handle) {
    case 0:
        setTopLeft(topLeft() + QPoint(dx, dy));
        break;
    case 1:
        setTop(top() + dy);
        break;
    case 2:
        setTop(top() + dy);
        setRight(right() + dx);
        break;
    case 3:
        setLeft(left() + dx);
        break;
    case 4:
        setRight(right() + dx);
        break;
    case 5:
        setLeft(left() + dx);
        setBottom(bottom() + dy);
        break;
    case 6:
        setBottom(bottom() + dy);
        break;
    case 7:
        setBottomRight(bottomRight() + QPoint(dx, dy));
        break;
    default:
        break;
    }
}

void ClustomRect::nudge(int part, int step, int width, int height)
{
    if (part == 0) {
        switch (step) {
        case 0: setTop(top() - 1); break;
        case 1: setLeft(left() - 1); break;
        case 2: setTop(top() + 1); break;
        case 3: setLeft(left() + 1); break;
        default: break;
        }
    } else {
        switch (step) {
        case 0: setBottom(bottom() - 1); break;
        case 1: setRight(right() - 1); break;
        case 2: setBottom(bottom() + 1); break;
        case 3: setRight(right() + 1); break;
        default: break;
        }
    }
    clampRectToImage(this, width, height, false);
}

void ClustomRect::moveBy(int dx, int dy, int width, int height)
{
    translate(dx, dy);
}

QString ClustomRect::displayName() const
{
    return uiText(kTextRectangle);
}

// ---------------------------------------------------------------- circle

void Circle::applyCircleRule()
{
    // A negative radius would give a negative-size bounding square and mask.
    if (radius < 0)
        radius = 0;
    if (innerRadius > radius)
        innerRadius = radius;
    else if (innerRadius < 0)
        innerRadius = 0;
    setRect(centreX - radius, centreY - radius, 2 * radius, 2 * radius);
}

void Circle::fromJson(const QJsonObject &json)
{
    centreX = json.value("xc").toInt();
    centreY = json.value("yc").toInt();
    radius = json.value("r").toInt();
    innerRadius = json.value("rn").toInt();
    applyCircleRule();
}

void Circle::fromLegacyText(QTextStream &stream, const QJsonObject &info)
{
    const int w = info.value("width").toInt();
    const int h = info.value("height").toInt();
    centreX = clampedX(readRowInt(stream), w, h);
    centreY = clampedY(readRowInt(stream), w, h);
    const quint64 code = static_cast<quint64>(readRowInt64(stream));
    radius = static_cast<int>(code & 0xFFFF);
    innerRadius = static_cast<int>((code >> 16) & 0xFFFF);
    radius = fitRadius(radius, centreX, centreY, w, h);
    innerRadius = fitRadius(innerRadius, centreX, centreY, w, h);
    applyCircleRule();
}

void Circle::toJson(QJsonObject &json) const
{
    json["xc"] = centreX;
    json["yc"] = centreY;
    json["r"] = radius;
    json["rn"] = innerRadius;
}

QString Circle::toText() const
{
    const qint64 code = qint64(innerRadius) * 65536 + radius;
    return QString("%1 %2 %3 %4").arg(0).arg(centreX).arg(centreY).arg(code);
}

void Circle::draw(QPainter &painter) const
{
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawEllipse(QRect(*this));
    QPen pen = painter.pen();
    pen.setColor(Qt::yellow);
    painter.setPen(pen);
    painter.drawEllipse(QPoint(centreX, centreY), innerRadius, innerRadius);
    painter.restore();
}

void Circle::drawScaled(QPainter &painter, float sx, float sy) const
{
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawEllipse(int(left() * sx), int(top() * sy), int(width() * sx), int(height() * sy));
    QPen pen = painter.pen();
    pen.setColor(Qt::yellow);
    painter.setPen(pen);
    painter.drawEllipse(int((centreX - innerRadius) * sx), int((centreY - innerRadius) * sy),
                        int(2 * innerRadius * sx), int(2 * innerRadius * sy));
    painter.restore();
}

bool Circle::hitHandle(const QPoint &point, int &handle) const
{
    handle = -1;
    if (!selected)
        return false;
    const qint64 px = point.x(), py = point.y();
    const qint64 d2 = (px - centreX) * (px - centreX) + (py - centreY) * (py - centreY);
    const qint64 inner = qint64(radius) - kHandleReach;
    const qint64 outer = qint64(radius) + kHandleReach;
    if (d2 < inner * inner || d2 > outer * outer)
        return false;
    if (isNear(centreX, point.x(), kHandleReach))
        handle = py > centreY ? 1 : 6;
    else if (isNear(centreY, point.y(), kHandleReach))
        handle = px < centreX ? 3 : 4;
    else if (px < centreX && py > centreY)
        handle = 0;
    else if (px > centreX && py > centreY)
        handle = 2;
    else if (px < centreX && py < centreY)
        handle = 5;
    else
        handle = 7;
    return true;
}

void Circle::normalise()
{
    radius = std::min(width() / 2, height() / 2);
    centreX = left() + radius;
    centreY = top() + radius;
    applyCircleRule();
}

bool Circle::containsPoint(const QPoint &point) const
{
    return adjusted(-kHandleReach, -kHandleReach, kHandleReach, kHandleReach).contains(point);
}

cv::Mat Circle::mask() const
{
    if (radius <= 0)
        return cv::Mat();
    cv::Mat m = cv::Mat::zeros(2 * radius, 2 * radius, CV_8UC1);
    const cv::Point centre(radius, radius);
    cv::circle(m, centre, radius, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    // OpenCV clears the centre pixel for a radius of 0; a full disc must stay full.
    if (innerRadius > 0)
        cv::circle(m, centre, innerRadius, cv::Scalar(0), cv::FILLED, cv::LINE_8);
    return m;
}

void Circle::dragHandle(int handle, const QPoint &from, const QPoint &to)
{
    const double dx = double(to.x()) - centreX;
    const double dy = double(to.y()) - centreY;
    radius = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    applyCircleRule();
}

void Circle::nudge(int part, int step, int width, int height)
{
    static const int kRadiusSteps[4] = {10, 1, -1, -10};
    if (step < 0 || step > 3)
        return;
    if (part == 0) {
        innerRadius += kRadiusSteps[step];
    } else if (part == 1) {
        radius += kRadiusSteps[step];
    } else if (part >= 2) {
        switch (step) {
        case 0: --centreY; break;
        case 1: --centreX; break;
        case 2: ++centreY; break;
        default: ++centreX; break;
        }
    }
    applyCircleRule();
    clampRectToImage(this, width, height, false);
}

void Circle::moveBy(int dx, int dy, int width, int height)
{
    translate(dx, dy);
}

QString Circle::displayName() const
{
    return uiText(kTextCircle);
}

// ---------------------------------------------------------------- polygon

RePolygon::RePolygon(int count, const QPoint *points)
{
    if (points && count > 0)
        vertices.assign(points, points + std::min(count, kMaxPolygonVertices));
}

void RePolygon::fromJson(const QJsonObject &json)
{
    vertices.clear();
    const QJsonArray points = json.value("points").toArray();
    for (const QJsonValue &p : points) {
        if (vertexCount() >= kMaxPolygonVertices)
            break;
        const QJsonObject o = p.toObject();
        vertices.emplace_back(o.value("x").toInt(), o.value("y").toInt());
    }
    normalise();
}

void RePolygon::fromLegacyText(QTextStream &stream, const QJsonObject &info)
{
    const int w = info.value("width").toInt();
    const int h = info.value("height").toInt();
    const int n = std::clamp(info.value("pointCount").toInt(), 0, kMaxPolygonVertices);
    vertices.clear();
    vertices.reserve(n);
    for (int i = 0; i < n; ++i) {
        const int x = clampedX(readRowInt(stream), w, h);
        const int y = clampedY(readRowInt(stream), w, h);
        vertices.emplace_back(x, y);
    }
    normalise();
}

void RePolygon::toJson(QJsonObject &json) const
{
    QJsonArray points;
    for (const QPoint &v : vertices)
        points.append(QJsonObject{{"x", v.x()}, {"y", v.y()}});
    json["points"] = points;
}

QString RePolygon::toText() const
{
    QString text = QString("%1 ").arg(vertexCount());
    for (const QPoint &v : vertices)
        text += QString("%1 %2 ").arg(v.x()).arg(v.y());
    return text;
}

void RePolygon::draw(QPainter &painter) const
{
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawPolygon(vertices.data(), vertexCount(), Qt::OddEvenFill);
    painter.restore();
}

void RePolygon::drawScaled(QPainter &painter, float sx, float sy) const
{
    QPolygon scaled;
    scaled.reserve(vertexCount());
    for (const QPoint &v : vertices)
        scaled.append(QPoint(int(v.x() * sx), int(v.y() * sy)));
    painter.save();
    applyOutlinePen(painter, selected);
    painter.drawPolygon(scaled, Qt::OddEvenFill);
    painter.restore();
}

bool RePolygon::hitHandle(const QPoint &point, int &handle) const
{
    handle = -1;
    if (!selected)
        return false;
    for (int i = 0; i < vertexCount(); ++i) {
        if (isNearPoint(vertices[i], point, kHandleReach)) {
            handle = i;
            return true;
        }
    }
    return false;
}

void RePolygon::normalise()
{
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!vertices.empty()) {
        minX = maxX = vertices[0].x();
        minY = maxY = vertices[0].y();
    }
    for (const QPoint &v : vertices) {
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minY = std::min(minY, v.y());
        maxY = std::max(maxY, v.y());
    }
    setRect(minX, minY, maxX - minX, maxY - minY);
}

bool RePolygon::containsPoint(const QPoint &point) const
{
    const QRect grown(left() - kHandleReach, top() - kHandleReach, width() + kHandleReach,
                      height() + kHandleReach);
    if (grown.width() < kPolygonExactPickSize || grown.height() < kPolygonExactPickSize
        || vertices.empty())
        return grown.contains(point);
    std::vector<cv::Point> contour;
    contour.reserve(vertices.size());
    for (const QPoint &v : vertices)
        contour.emplace_back(v.x(), v.y());
    return cv::pointPolygonTest(contour, cv::Point2f(point.x(), point.y()), false) > 0;
}

cv::Mat RePolygon::mask() const
{
    if (vertices.empty() || width() <= 0 || height() <= 0)
        return cv::Mat();
    cv::Mat m = cv::Mat::zeros(height(), width(), CV_8UC1);
    std::vector<cv::Point> shifted;
    shifted.reserve(vertices.size());
    for (const QPoint &v : vertices)
        shifted.emplace_back(v.x() - left(), v.y() - top());
    const cv::Point *pts = shifted.data();
    const int n = static_cast<int>(shifted.size());
    cv::fillPoly(m, &pts, &n, 1, cv::Scalar(255), cv::LINE_8);
    return m;
}

void RePolygon::dragHandle(int handle, const QPoint &from, const QPoint &to)
{
    if (handle < 0 || handle >= vertexCount())
        return;
    vertices[handle] += to - from;
}

void RePolygon::nudge(int part, int step, int width, int height)
{
    if (part < 0 || part >= vertexCount())
        return;
    QPoint &v = vertices[part];
    switch (step) {
    case 0: v.ry() -= 1; break;
    case 1: v.rx() -= 1; break;
    case 2: v.ry() += 1; break;
    case 3: v.rx() += 1; break;
    default: break;
    }
    int x = v.x(), y = v.y();
    clampToMargin(&x, 1, width, height);
    clampToMargin(&y, 0, width, height);
    v = QPoint(x, y);
}

void RePolygon::moveBy(int dx, int dy, int width, int height)
{
    if (left() + dx < 0)
        dx = -left();
    if (top() + dy < 0)
        dy = -top();
    if (right() + dx >= width)
        dx = width - right() - 1;
    if (bottom() + dy >= height)
        dy = height - bottom() - 1;
    for (QPoint &v : vertices)
        v += QPoint(dx, dy);
    normalise();
}

QPoint RePolygon::anchor() const
{
    return vertices.empty() ? topLeft() : vertices.front();
}

QString RePolygon::displayName() const
{
    return uiText(kTextPolygon);
}
