#include "detect/roi.h"
#include "detect/roitext.h"
#include "foundation/texttable.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTextStream>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(RoiText, RowNumbersReadAsZeroWhenMissingUnreadableOrOutOfRange)
{
    QString text = "12 -7 abc 2147483647 -2147483648 2147483648 -2147483649 99999999999999999999";
    QTextStream row(&text);
    const struct
    {
        int asInt;
        qint64 asInt64;
    } words[] = {{12, 12},
                 {-7, -7},
                 {0, 0},
                 {2147483647, 2147483647},
                 {-2147483647 - 1, -2147483648LL},
                 {0, 2147483648LL},
                 {0, -2147483649LL},
                 {0, 0},
                 {0, 0}}; // the row has ended
    for (const auto &w : words) {
        SCOPED_TRACE(testing::Message() << "expected " << w.asInt64);
        const qint64 pos = row.pos();
        EXPECT_EQ(readRowInt(row), w.asInt);
        row.seek(pos);
        EXPECT_EQ(readRowInt64(row), w.asInt64);
    }
}

// Reads a stored shape text the way the region loader does: the first number
// is the point count, the rest goes to the shape.
std::unique_ptr<ROIInterface> readShape(int type, QString text, int width, int height)
{
    QTextStream row(&text);
    int pointCount = 0;
    row >> pointCount;
    std::unique_ptr<ROIInterface> shape(createROI(type));
    shape->fromLegacyText(row, QJsonObject{{"width", width}, {"height", height}, {"pointCount", pointCount}});
    shape->normalise();
    return shape;
}

std::unique_ptr<RePolygon> triangle()
{
    const QPoint points[] = {{10, 10}, {110, 10}, {60, 90}};
    auto poly = std::make_unique<RePolygon>(3, points);
    poly->normalise();
    return poly;
}

Circle makeCircle(int cx, int cy, int r, int rn)
{
    Circle c;
    c.fromJson(QJsonObject{{"xc", cx}, {"yc", cy}, {"r", r}, {"rn", rn}});
    return c;
}

} // namespace

TEST(Roi, FactoryMakesRectangleForUnknownTypes)
{
    const struct { int type; int expected; } cases[] = {{1, 1}, {2, 2}, {4, 4}, {0, 1}, {3, 1}, {99, 1}, {-2, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<ROIInterface> shape(createROI(c.type));
        EXPECT_EQ(shape->shapeType(), c.expected);
    }
}

TEST(Roi, RectangleTextAndJson)
{
    ClustomRect rect;
    rect.setCoords(10, 20, 109, 69);
    EXPECT_EQ(rect.toText(), "0 10 20 109 69");
    QJsonObject json;
    rect.toJson(json);
    EXPECT_EQ(json, (QJsonObject{{"x", 10}, {"y", 20}, {"right", 109}, {"bottom", 69}}));

    auto back = readShape(kShapeRectangle, rect.toText(), 640, 480);
    EXPECT_TRUE(back->equals(rect));
    ClustomRect fromJson;
    fromJson.fromJson(json);
    EXPECT_TRUE(fromJson.equals(rect));
    EXPECT_EQ(rect.mask().size(), cv::Size(100, 50));
    EXPECT_EQ(cv::countNonZero(rect.mask()), 100 * 50);
    EXPECT_EQ(rect.anchor(), QPoint(10, 20));
}

TEST(Roi, CircleTextJsonAndMask)
{
    Circle c = makeCircle(200, 150, 50, 20);
    EXPECT_EQ(c.toText(), "0 200 150 1310770");
    EXPECT_EQ(QRect(c), QRect(150, 100, 100, 100));
    QJsonObject json;
    c.toJson(json);
    EXPECT_EQ(json, (QJsonObject{{"xc", 200}, {"yc", 150}, {"r", 50}, {"rn", 20}}));
    EXPECT_TRUE(readShape(kShapeCircle, c.toText(), 1024, 768)->equals(c));

    const cv::Mat m = c.mask();
    ASSERT_EQ(m.size(), cv::Size(100, 100));
    for (int y = 0; y < m.rows; ++y) {
        for (int x = 0; x < m.cols; ++x) {
            const double d = std::hypot(x - 50.0, y - 50.0);
            if (d < 19 || d > 51) {
                ASSERT_EQ(m.at<uchar>(y, x), 0) << x << "," << y;
            } else if (d > 21 && d < 49) {
                ASSERT_EQ(m.at<uchar>(y, x), 255) << x << "," << y;
            }
        }
    }
    const double ring = M_PI * (50.0 * 50.0 - 20.0 * 20.0);
    EXPECT_NEAR(cv::countNonZero(m), ring, ring * 0.03);

    // Inner radius 0 is a full disc, centre included.
    const cv::Mat disc = makeCircle(200, 150, 50, 0).mask();
    EXPECT_EQ(disc.at<uchar>(50, 50), 255);
}

TEST(Roi, CircleRowIsFittedIntoTheImage)
{
    auto c = readShape(kShapeCircle, "0 1000 500 60", 1024, 768);
    auto *circle = static_cast<Circle *>(c.get());
    EXPECT_EQ(circle->centreX, 1000);
    EXPECT_EQ(circle->centreY, 500);
    EXPECT_EQ(circle->radius, 23);
    EXPECT_EQ(circle->innerRadius, 0);
    EXPECT_EQ(c->definingPointCount(), 3);
}

TEST(Roi, RectangleRowIsClampedToTheMargin)
{
    auto r = readShape(kShapeRectangle, "0 1 1 700 900", 640, 480);
    EXPECT_EQ(r->topLeft(), QPoint(3, 3));
    EXPECT_EQ(r->bottomRight(), QPoint(637, 477));
}

TEST(Roi, PolygonTextJsonAndMask)
{
    auto poly = triangle();
    EXPECT_EQ(QRect(*poly), QRect(10, 10, 100, 80));
    EXPECT_EQ(poly->toText(), "3 10 10 110 10 60 90 ");
    EXPECT_EQ(poly->anchor(), QPoint(10, 10));
    EXPECT_EQ(poly->definingPointCount(), 3);
    EXPECT_TRUE(readShape(kShapePolygon, poly->toText(), 640, 480)->equals(*poly));

    QJsonObject json;
    poly->toJson(json);
    EXPECT_EQ(json.value("points").toArray().size(), 3);
    RePolygon copy;
    copy.fromJson(json);
    EXPECT_TRUE(copy.equals(*poly));
    EXPECT_EQ(QRect(copy), QRect(*poly));

    const cv::Mat m = poly->mask();
    ASSERT_EQ(m.size(), cv::Size(100, 80));
    EXPECT_NEAR(cv::countNonZero(m), 100 * 80 / 2, 150);
    EXPECT_EQ(m.at<uchar>(40, 50), 255);
    EXPECT_EQ(m.at<uchar>(70, 5), 0);

    RePolygon empty;
    EXPECT_EQ(empty.toText(), "0 ");
}

TEST(Roi, MissingJsonKeysReadAsZero)
{
    ClustomRect rect;
    rect.setCoords(5, 6, 7, 8);
    rect.fromJson(QJsonObject{{"right", 40}, {"bottom", 30}});
    EXPECT_EQ(QRect(rect), QRect(QPoint(0, 0), QPoint(40, 30)));

    Circle c = makeCircle(10, 10, 5, 2);
    c.fromJson(QJsonObject{{"xc", 60}, {"r", 25}});
    EXPECT_EQ(QRect(c), QRect(35, -25, 50, 50));
    EXPECT_EQ(c.innerRadius, 0);

    auto poly = triangle();
    poly->fromJson(QJsonObject{{"points", QJsonArray{QJsonObject{{"y", 9}}, QJsonObject{{"x", 4}}}}});
    ASSERT_EQ(poly->vertexCount(), 2);
    EXPECT_EQ(poly->vertices[0], QPoint(0, 9));
    EXPECT_EQ(poly->vertices[1], QPoint(4, 0));
    EXPECT_EQ(QRect(*poly), QRect(0, 0, 4, 9));
}

TEST(Roi, AxisAlignedPolygonMaskIsFull)
{
    // The extreme vertices lie one beyond the bounding rectangle, so a
    // rectangular polygon covers every pixel of its mask.
    const QPoint corners[] = {{30, 40}, {80, 40}, {80, 70}, {30, 70}};
    RePolygon poly(4, corners);
    poly.normalise();
    const cv::Mat m = poly.mask();
    ASSERT_EQ(m.size(), cv::Size(50, 30));
    EXPECT_EQ(cv::countNonZero(m), 50 * 30);
}

TEST(Roi, DrawingColoursAndScale)
{
    auto paint = [](const ROIInterface &shape, bool scaled) {
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 1));
        if (scaled)
            shape.drawScaled(painter, 2.0f, 0.5f);
        else
            shape.draw(painter);
        painter.end();
        return image;
    };
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected);
        const QRgb outline = selected ? QColor(Qt::magenta).rgb() : QColor(Qt::blue).rgb();
        ClustomRect rect;
        rect.setCoords(20, 40, 119, 139);
        rect.setSelected(selected);
        QImage image = paint(rect, false);
        EXPECT_EQ(image.pixel(20, 90), outline);
        EXPECT_EQ(image.pixel(21, 90), outline); // width 3 reaches one pixel inside
        EXPECT_EQ(image.pixel(70, 90), QColor(Qt::white).rgb());
        image = paint(rect, true); // (40, 20) to (240, 70)
        EXPECT_EQ(image.pixel(40, 45), outline);
        EXPECT_EQ(image.pixel(240, 45), outline);
        EXPECT_EQ(image.pixel(140, 70), outline);
        EXPECT_EQ(image.pixel(20, 90), QColor(Qt::white).rgb());

        Circle c = makeCircle(150, 150, 100, 30);
        c.setSelected(selected);
        image = paint(c, false);
        EXPECT_EQ(image.pixel(50, 150), outline);
        EXPECT_EQ(image.pixel(120, 150), QColor(Qt::yellow).rgb());
        EXPECT_EQ(image.pixel(150, 150), QColor(Qt::white).rgb());

        auto poly = triangle();
        poly->setSelected(selected);
        image = paint(*poly, false);
        EXPECT_EQ(image.pixel(60, 10), outline);
    }
}

TEST(Roi, EqualsNeedsTheSameTypeAndGeometry)
{
    ClustomRect rect;
    rect.setCoords(0, 0, 10, 10);
    Circle circle;
    EXPECT_FALSE(rect.equals(circle));
    EXPECT_FALSE(circle.equals(rect));
    ClustomRect other;
    other.setCoords(0, 0, 10, 11);
    EXPECT_FALSE(rect.equals(other));
    auto a = triangle();
    auto b = triangle();
    b->vertices[2].rx() += 1;
    EXPECT_FALSE(a->equals(*b));
}

TEST(Roi, DegenerateShapesGiveEmptyMasks)
{
    ClustomRect inverted;
    inverted.setCoords(50, 50, 20, 20);
    EXPECT_TRUE(inverted.mask().empty());

    Circle negative = makeCircle(100, 100, -5, 3);
    EXPECT_EQ(negative.radius, 0);
    EXPECT_EQ(negative.innerRadius, 0);
    EXPECT_GE(negative.width(), 0);
    EXPECT_TRUE(negative.mask().empty());

    const QPoint line[] = {{10, 10}, {50, 10}};
    RePolygon flat(2, line);
    flat.normalise();
    EXPECT_TRUE(flat.mask().empty());

    const QPoint one[] = {{10, 10}};
    RePolygon negativeCount(-3, one);
    EXPECT_EQ(negativeCount.vertexCount(), 0);
    EXPECT_TRUE(negativeCount.mask().empty());
}

TEST(Roi, PolygonVertexCountIsBounded)
{
    const struct { int count; int expected; } cases[] = {{-1, 0}, {0, 0}, {3, 3}, {9000, kMaxPolygonVertices}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        QString text = QString::number(c.count) + " ";
        for (int i = 0; i < 3; ++i)
            text += QString("%1 %2 ").arg(10 + 10 * i).arg(20 + 7 * i);
        auto poly = readShape(kShapePolygon, text, 640, 480);
        EXPECT_EQ(poly->definingPointCount(), c.expected);
        const cv::Mat m = poly->mask();
        if (!m.empty()) {
            EXPECT_EQ(m.rows, poly->height());
            EXPECT_EQ(m.cols, poly->width());
        }
    }
    std::vector<QPoint> many(kMaxPolygonVertices + 100, QPoint(5, 5));
    RePolygon big(int(many.size()), many.data());
    EXPECT_EQ(big.vertexCount(), kMaxPolygonVertices);
}

TEST(Roi, ContainsPoint)
{
    ClustomRect rect;
    rect.setCoords(100, 100, 199, 149);
    EXPECT_TRUE(rect.containsPoint({80, 80}));
    EXPECT_TRUE(rect.containsPoint({219, 169}));
    EXPECT_FALSE(rect.containsPoint({79, 120}));
    EXPECT_FALSE(rect.containsPoint({220, 120}));

    Circle c = makeCircle(200, 150, 50, 20);
    EXPECT_TRUE(c.containsPoint({130, 150}));
    EXPECT_FALSE(c.containsPoint({129, 150}));

    // Large polygon: the exact outline decides.
    auto poly = triangle();
    EXPECT_FALSE(poly->containsPoint({5, 5}));
    EXPECT_TRUE(poly->containsPoint({60, 40}));
    EXPECT_FALSE(poly->containsPoint({10, 10})); // on the outline

    // Small polygon: the rectangle grown to the left and upward decides.
    const QPoint square[] = {{100, 100}, {150, 100}, {150, 150}, {100, 150}};
    RePolygon small(4, square);
    small.normalise();
    EXPECT_TRUE(small.containsPoint({85, 120}));
    EXPECT_FALSE(small.containsPoint({149 + 15, 120}));
}

TEST(Roi, HitHandleNeedsSelection)
{
    ClustomRect rect;
    rect.setCoords(100, 100, 299, 199);
    int handle = 42;
    EXPECT_FALSE(rect.hitHandle({100, 100}, handle));
    EXPECT_EQ(handle, -1);
    rect.setSelected(true);
    EXPECT_TRUE(rect.isSelected());
    EXPECT_TRUE(rect.hitHandle({100, 100}, handle));
    EXPECT_EQ(handle, 0);
}

struct HandleCase
{
    QPoint p;
    int handle; // -1: no handle there
};

void expectHandles(const ROIInterface &shape, const std::vector<HandleCase> &cases)
{
    for (const HandleCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << "," << c.p.y());
        int handle = 0;
        EXPECT_EQ(shape.hitHandle(c.p, handle), c.handle >= 0);
        EXPECT_EQ(handle, c.handle);
    }
}

TEST(Roi, RectangleHandles)
{
    ClustomRect rect;
    rect.setCoords(100, 100, 299, 199);
    rect.setSelected(true);
    expectHandles(rect, {{{101, 102}, 0}, {{297, 101}, 2}, {{102, 198}, 5}, {{298, 197}, 7}, {{105, 150}, 3},
                         {{295, 150}, 4}, {{200, 104}, 1}, {{200, 196}, 6}, {{200, 150}, -1}, {{400, 400}, -1}});
}

TEST(Roi, CircleHandles)
{
    Circle c = makeCircle(200, 200, 100, 0);
    c.setSelected(true);
    expectHandles(c, {{{200, 300}, 1}, {{200, 100}, 6}, {{100, 200}, 3}, {{300, 200}, 4}, {{130, 270}, 0},
                      {{270, 270}, 2}, {{130, 130}, 5}, {{270, 130}, 7}, {{200, 200}, -1}, {{200, 330}, -1}});
}

TEST(Roi, PolygonHandlesAndDrag)
{
    auto poly = triangle();
    poly->setSelected(true);
    int handle = -1;
    EXPECT_TRUE(poly->hitHandle({108, 12}, handle));
    EXPECT_EQ(handle, 1);
    poly->dragHandle(1, {108, 12}, {118, 17});
    EXPECT_EQ(poly->vertices[1], QPoint(120, 15));
    poly->dragHandle(7, {0, 0}, {5, 5}); // no such vertex
    poly->dragHandle(-1, {0, 0}, {5, 5});
    EXPECT_EQ(poly->vertices[0], QPoint(10, 10));
}

TEST(Roi, RectangleDrag)
{
    const struct { int handle; QRect expected; } cases[] = {
        {0, QRect(QPoint(105, 103), QPoint(199, 149))}, {1, QRect(QPoint(100, 103), QPoint(199, 149))},
        {2, QRect(QPoint(100, 103), QPoint(204, 149))}, {3, QRect(QPoint(105, 100), QPoint(199, 149))},
        {4, QRect(QPoint(100, 100), QPoint(204, 149))}, {5, QRect(QPoint(105, 100), QPoint(199, 152))},
        {6, QRect(QPoint(100, 100), QPoint(199, 152))}, {7, QRect(QPoint(100, 100), QPoint(204, 152))},
        {8, QRect(QPoint(100, 100), QPoint(199, 149))}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.handle);
        ClustomRect rect;
        rect.setCoords(100, 100, 199, 149);
        rect.dragHandle(c.handle, {10, 10}, {15, 13});
        EXPECT_EQ(QRect(rect), c.expected);
    }
}

TEST(Roi, CircleDragSetsRadius)
{
    Circle c = makeCircle(200, 200, 50, 40);
    c.dragHandle(3, {150, 200}, {200, 230});
    EXPECT_EQ(c.radius, 30);
    EXPECT_EQ(c.innerRadius, 30);
    EXPECT_EQ(QRect(c), QRect(170, 170, 60, 60));
}

TEST(Roi, NudgesStayInsideTheMargin)
{
    ClustomRect rect;
    rect.setCoords(4, 4, 635, 476);
    for (int i = 0; i < 5; ++i) {
        rect.nudge(0, 0, 640, 480); // top up
        rect.nudge(0, 1, 640, 480); // left
        rect.nudge(1, 2, 640, 480); // bottom down
        rect.nudge(1, 3, 640, 480); // right
    }
    EXPECT_EQ(QRect(rect), QRect(QPoint(3, 3), QPoint(637, 477)));

    Circle c = makeCircle(320, 240, 30, 5);
    for (int i = 0; i < 10; ++i)
        c.nudge(0, 0, 640, 480);
    EXPECT_EQ(c.innerRadius, 30);
    for (int i = 0; i < 10; ++i)
        c.nudge(1, 3, 640, 480);
    EXPECT_EQ(c.radius, 0);
    EXPECT_EQ(c.innerRadius, 0);

    Circle edge = makeCircle(10, 240, 5, 0);
    for (int i = 0; i < 10; ++i)
        edge.nudge(2, 1, 640, 480); // centre to the left
    EXPECT_GE(edge.left(), 3);

    auto poly = triangle();
    poly->nudge(0, 1, 640, 480);
    EXPECT_EQ(poly->vertices[0], QPoint(9, 10));
    for (int i = 0; i < 20; ++i)
        poly->nudge(0, 0, 640, 480);
    EXPECT_EQ(poly->vertices[0], QPoint(9, 3));
    poly->nudge(3, 0, 640, 480); // beyond the vertex count: nothing
    poly->nudge(-1, 0, 640, 480);
    EXPECT_EQ(poly->vertices[2], QPoint(60, 90));
}

TEST(Roi, MovesAndNormalise)
{
    auto poly = triangle();
    poly->moveBy(-50, -50, 640, 480);
    EXPECT_EQ(poly->topLeft(), QPoint(0, 0));
    poly->moveBy(1000, 1000, 640, 480);
    EXPECT_EQ(poly->right(), 639);
    EXPECT_EQ(poly->bottom(), 479);
    EXPECT_EQ(poly->vertices[1], QPoint(640, 400)); // the extreme vertex lies one beyond

    Circle c = makeCircle(100, 100, 20, 10);
    c.moveBy(7, -4, 640, 480);
    c.normalise();
    EXPECT_EQ(c.centreX, 107);
    EXPECT_EQ(c.centreY, 96);
    EXPECT_EQ(c.radius, 20);
}

TEST(Roi, DisplayNamesFollowTheLanguage)
{
    fillTextTable();
    const int previous = CurrentLanguage;
    CurrentLanguage = 1;
    EXPECT_EQ(ClustomRect().displayName(), "rectangular ");
    EXPECT_EQ(Circle().displayName(), "circle");
    EXPECT_EQ(RePolygon().displayName(), "Polygon");
    CurrentLanguage = previous;
}
