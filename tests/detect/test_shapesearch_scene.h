#pragma once
// Synthetic scenes for the shape search and the locator: a part (an irregular
// bright plate with a dark triangle and a dark hole; no two straight edges
// parallel, so a contrast-inverted part matches nowhere) on a grey background
// with a few distractors. The part can be moved and turned about its centre;
// a positive angle turns it clockwise on screen.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace scene {

constexpr int kSubPixelBits = 4;
constexpr double kSubPixel = 1 << kSubPixelBits;

inline cv::Point2d turn(cv::Point2d p, double degrees)
{
    const double a = degrees * CV_PI / 180.0;
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

inline void fillPolygon(cv::Mat &img, const std::vector<cv::Point2d> &local, cv::Point2d centre, double degrees,
                        int value, double scale)
{
    std::vector<cv::Point> pts;
    for (const cv::Point2d &p : local) {
        const cv::Point2d q = centre + turn(p * scale, degrees);
        pts.emplace_back(int(std::lround(q.x * kSubPixel)), int(std::lround(q.y * kSubPixel)));
    }
    cv::fillPoly(img, std::vector<std::vector<cv::Point>>{pts}, cv::Scalar(value), cv::LINE_AA, kSubPixelBits);
}

inline void fillDisc(cv::Mat &img, cv::Point2d local, double radius, cv::Point2d centre, double degrees, int value,
                     double scale)
{
    const cv::Point2d q = centre + turn(local * scale, degrees);
    cv::circle(img, cv::Point(int(std::lround(q.x * kSubPixel)), int(std::lround(q.y * kSubPixel))),
               int(std::lround(radius * scale * kSubPixel)), cv::Scalar(value), cv::FILLED, cv::LINE_AA,
               kSubPixelBits);
}

// The part, about 120 x 100 pixels at scale 1: an irregular pentagon (no two
// sides parallel) with three brighter round bosses. Every edge faces toward
// the brighter side of a convex shape, so in the inverted part, whose edges
// all face away, nothing lines up with the model.
inline void drawPart(cv::Mat &img, cv::Point2d centre, double degrees, double scale = 1.0)
{
    const std::vector<cv::Point2d> plate = {{0, -50}, {56, -16}, {36, 44}, {-30, 46}, {-58, -14}};
    fillPolygon(img, plate, centre, degrees, 170, scale);
    fillDisc(img, {-20, 8}, 15, centre, degrees, 235, scale);
    fillDisc(img, {24, -12}, 9, centre, degrees, 225, scale);
    fillDisc(img, {14, 26}, 6, centre, degrees, 215, scale);
}

inline void drawDistractors(cv::Mat &img)
{
    const double w = img.cols;
    const double h = img.rows;
    cv::circle(img, cv::Point(int(w * 0.85), int(h * 0.2)), int(h * 0.06), cv::Scalar(40), cv::FILLED, cv::LINE_AA);
    cv::circle(img, cv::Point(int(w * 0.12), int(h * 0.85)), int(h * 0.03), cv::Scalar(60), cv::FILLED, cv::LINE_AA);
}

// A frame with the part centred at centre (or no part).
inline cv::Mat frame(cv::Size size, cv::Point2d centre, double degrees, bool withPart = true, double scale = 1.0)
{
    cv::Mat img(size, CV_8UC1, cv::Scalar(90));
    drawDistractors(img);
    if (withPart)
        drawPart(img, centre, degrees, scale);
    // A camera never gives perfectly sharp edges.
    cv::GaussianBlur(img, img, cv::Size(0, 0), 1.2);
    return img;
}

} // namespace scene
