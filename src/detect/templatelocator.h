#pragma once
// Position correction of one detection position: finds where the reference
// target has moved to (and how far it has turned) with a gradient shape
// model, and moves a frame back with translateImage or shiftRotateImage.
#include "detect/shapemodel.h"

#include <opencv2/core.hpp>

#include <cstdint>

class TemplateLocator
{
public:
    static constexpr int32_t kModeTranslation = 3;
    static constexpr int32_t kModeRotation = 4;

    TemplateLocator() = default;

    // Copies template and mask (an empty mask keeps every edge point; else it
    // must have the template's size) and builds the model. maxAngle 0 searches
    // without rotation, above 0 over -maxAngle..+maxAngle degrees, below 0
    // leaves the locator not ready. False, and not ready, for a negative angle,
    // a mask of another size or a template the model cannot use.
    bool setup(const cv::Mat &templ, const cv::Mat &mask, int centreX, int centreY, int maxAngle);

    // The same from the Position region of a reference frame: its bounding
    // rectangle within the frame and its mask (one region gives both; a mask
    // of another size than the rectangle is refused). The centre is the
    // rectangle's x + width / 2, y + height / 2.
    bool setupFromRegion(const cv::Mat &reference, const cv::Rect &rect, const cv::Mat &mask, int maxAngle);

    bool isReady() const { return ready; }

    // Finds the target in image (8-bit grey, at least the template's size).
    // dx, dy: centre as set up minus the found centre, truncated toward zero;
    // angle: degrees, positive for a target turned clockwise on screen. The
    // outputs are written also on failure (found centre (0, 0), angle 0).
    bool locate(const cv::Mat &image, int *dx, int *dy, double *angle) const;

    void setSearchOptions(const ShapeSearchOptions &options) { searchOptions = options; }

    bool ready = false;
    int32_t maxAngle = 0;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t mode = 0;
    ShapeModel model;

private:
    ShapeSearchParams searchParams() const;
    ShapeSearchOptions searchOptions;
};

// destination(r, c) = source(r - dy, c - dx), 0 where that lies outside.
// Both 8-bit one-channel of the same size; false (destination untouched) otherwise.
bool translateImage(const cv::Mat &source, cv::Mat &destination, int dx, int dy);

// Shifts source by shift, then turns it by angle degrees (counter-clockwise
// on screen for a positive angle, undoing what locate reports) about centre,
// on a zero border large enough to keep what the shift moves out. destination
// gets the source's size and type.
bool shiftRotateImage(const cv::Mat &source, cv::Mat &destination, cv::Point shift, cv::Point centre, double angle);
