#pragma once
// Region shapes: the geometry of one inspected region. The bounding rectangle
// is the QRect base; the detection engine works on that window and the mask.
#include <opencv2/core.hpp>

#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QTextStream;

// Shape type codes as stored with a region.
enum RoiShapeType { kShapeRectangle = 1, kShapePolygon = 2, kShapeCircle = 4 };

constexpr int kMaxPolygonVertices = 8096;
// Distance within which a press grabs a handle or selects a shape.
constexpr int kHandleReach = 20;

class ROIInterface : public QRect
{
public:
    ROIInterface() : QRect(0, 0, 0, 0) {}
    virtual ~ROIInterface() = default;

    virtual void fromJson(const QJsonObject &json) = 0;
    // Reads the geometry of a stored row, the stream positioned after the point
    // count; coordinates are clamped into the image {"width", "height"}.
    virtual void fromLegacyText(QTextStream &stream, const QJsonObject &info) = 0;
    virtual void toJson(QJsonObject &json) const = 0;
    virtual QString toText() const = 0;
    virtual void draw(QPainter &painter) const = 0;
    virtual void drawScaled(QPainter &painter, float sx, float sy) const = 0;
    virtual bool equals(const ROIInterface &other) const = 0;
    // handle is set to the handle under the point, or -1 (and false).
    virtual bool hitHandle(const QPoint &point, int &handle) const = 0;
    virtual void setSelected(bool on) = 0;
    virtual bool isSelected() const = 0;
    virtual void normalise() = 0;
    virtual bool containsPoint(const QPoint &point) const = 0;
    // Bounding-rectangle sized, 255 inside the shape; empty for a degenerate shape.
    virtual cv::Mat mask() const = 0;
    virtual void dragHandle(int handle, const QPoint &from, const QPoint &to) = 0;
    virtual void nudge(int part, int step, int width, int height) = 0;
    virtual void moveBy(int dx, int dy, int width, int height) = 0;
    virtual QPoint anchor() const = 0;
    virtual int shapeType() const = 0;
    virtual QString displayName() const = 0;
    virtual int definingPointCount() const = 0;

protected:
    bool jsonEquals(const ROIInterface &other) const;
};

class ClustomRect : public ROIInterface
{
public:
    void fromJson(const QJsonObject &json) override;
    void fromLegacyText(QTextStream &stream, const QJsonObject &info) override;
    void toJson(QJsonObject &json) const override;
    QString toText() const override;
    void draw(QPainter &painter) const override;
    void drawScaled(QPainter &painter, float sx, float sy) const override;
    bool equals(const ROIInterface &other) const override { return jsonEquals(other); }
    bool hitHandle(const QPoint &point, int &handle) const override;
    void setSelected(bool on) override { selected = on; }
    bool isSelected() const override { return selected; }
    void normalise() override {}
    bool containsPoint(const QPoint &point) const override;
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int step, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchor() const override { return topLeft(); }
    int shapeType() const override { return kShapeRectangle; }
    QString displayName() const override;
    int definingPointCount() const override { return 2; }

    bool selected = false;
};

class Circle : public ROIInterface
{
public:
    void fromJson(const QJsonObject &json) override;
    void fromLegacyText(QTextStream &stream, const QJsonObject &info) override;
    void toJson(QJsonObject &json) const override;
    QString toText() const override;
    void draw(QPainter &painter) const override;
    void drawScaled(QPainter &painter, float sx, float sy) const override;
    bool equals(const ROIInterface &other) const override { return jsonEquals(other); }
    bool hitHandle(const QPoint &point, int &handle) const override;
    void setSelected(bool on) override { selected = on; }
    bool isSelected() const override { return selected; }
    void normalise() override;
    bool containsPoint(const QPoint &point) const override;
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int step, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchor() const override { return topLeft(); }
    int shapeType() const override { return kShapeCircle; }
    QString displayName() const override;
    int definingPointCount() const override { return 3; }

    // Keeps 0 <= innerRadius <= radius and rebuilds the bounding square.
    void applyCircleRule();

    int centreX = 0;
    int centreY = 0;
    int radius = 0;
    int innerRadius = 0;
    bool selected = false;
};

class RePolygon : public ROIInterface
{
public:
    RePolygon() = default;
    // Copies at most kMaxPolygonVertices points.
    RePolygon(int count, const QPoint *points);

    void fromJson(const QJsonObject &json) override;
    void fromLegacyText(QTextStream &stream, const QJsonObject &info) override;
    void toJson(QJsonObject &json) const override;
    QString toText() const override;
    void draw(QPainter &painter) const override;
    void drawScaled(QPainter &painter, float sx, float sy) const override;
    bool equals(const ROIInterface &other) const override { return jsonEquals(other); }
    bool hitHandle(const QPoint &point, int &handle) const override;
    void setSelected(bool on) override { selected = on; }
    bool isSelected() const override { return selected; }
    void normalise() override;
    bool containsPoint(const QPoint &point) const override;
    cv::Mat mask() const override;
    void dragHandle(int handle, const QPoint &from, const QPoint &to) override;
    void nudge(int part, int step, int width, int height) override;
    void moveBy(int dx, int dy, int width, int height) override;
    QPoint anchor() const override;
    int shapeType() const override { return kShapePolygon; }
    QString displayName() const override;
    int definingPointCount() const override { return vertexCount(); }

    int vertexCount() const { return static_cast<int>(vertices.size()); }

    // At most kMaxPolygonVertices, in drawing order.
    std::vector<QPoint> vertices;
    bool selected = false;
};

// 2 polygon, 4 circle, anything else a rectangle.
std::unique_ptr<ROIInterface> createROI(int shapeType);
