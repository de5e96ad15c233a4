#pragma once
// Gradient shape model of a template: per level of a half-size pyramid, the
// edge points with their offsets from the template centre and the unit
// gradient there. Built once when the locator is set up; the search
// (shapesearch.cpp) only reads it.
#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

struct ShapeSearchParams
{
    float minScore = 0.1f;
    float angleFrom = 0.0f;
    float angleTo = 0.0f;
    float angleStep = 0.1f; // degrees at level 0; doubles per level
};

// How a search is carried out. Every combination gives the same result; the
// fields exist for tests and benchmarks.
struct ShapeSearchOptions
{
    bool parallel = true;   // candidate rows and angles on OpenCV's thread pool
    bool reference = false; // the plain per-candidate loops (slow; for comparison)
    bool prune = true;      // bound-based abandoning of candidates at the coarsest level
    // Vector width of the fast loops: 0 the widest this CPU has (chosen at run
    // time), 128, or 256 (AVX2; taken as 128 on a CPU without it).
    int vectorBits = 0;
};

struct ShapeMatch
{
    cv::Point2f position; // template centre in search-image pixels (whole numbers)
    float angle = 0.0f;   // degrees; positive turns x toward y (clockwise on screen)
    float score = 0.0f;   // level-0 score of the result
};

// The points of one level turned by one angle: whole-pixel offsets and the
// turned unit gradients, in the level's point order.
struct RotatedPoints
{
    float angle = 0.0f;
    std::vector<int> offsetX, offsetY;
    std::vector<float> gradientX, gradientY;
};

class ShapeModel
{
public:
    // Replaces the model. Median-filters templ in place (pass a copy). An empty
    // mask keeps every edge pixel. Returns false, leaving no model, for an
    // 8-bit template under 2 x 2 pixels or a mask of another size.
    bool build(cv::Mat &templ, const cv::Mat &mask);
    void clear();
    bool empty() const { return levelCount == 0; }

    // Fails (false, position (0, 0), angle 0) when the best score is below
    // params.minScore or not above 0, when the image is not 8-bit grey or is
    // smaller than the template, or when a level of the model has no points.
    bool search(const cv::Mat &image, const ShapeSearchParams &params, bool rotate, ShapeMatch *match,
                const ShapeSearchOptions &options = ShapeSearchOptions()) const;
    // The two searches without the minimum-score decision; false only for
    // inputs that cannot be searched.
    bool searchTranslation(const cv::Mat &image, const ShapeSearchParams &params, ShapeMatch *match,
                           const ShapeSearchOptions &options = ShapeSearchOptions()) const;
    bool searchRotation(const cv::Mat &image, const ShapeSearchParams &params, ShapeMatch *match,
                        const ShapeSearchOptions &options = ShapeSearchOptions()) const;

    // Turns the coarsest level once for every angle that a rotation search with
    // these parameters tries first, so that searches need not.
    void prepareAngles(const ShapeSearchParams &params);
    const std::vector<RotatedPoints> &preparedAngles() const { return prepared; }

    int32_t levelCount = 0;
    std::vector<int32_t> levelWidth;
    std::vector<int32_t> levelHeight;
    std::vector<int32_t> pointCount;
    std::vector<std::vector<float>> pointX; // column - width * 0.5
    std::vector<std::vector<float>> pointY; // row - height * 0.5
    std::vector<std::vector<float>> gradientX;
    std::vector<std::vector<float>> gradientY;

private:
    ShapeSearchParams preparedFor;
    std::vector<RotatedPoints> prepared;
};

// Number of pyramid levels for a template whose smaller side is s pixels.
int shapeLevelCount(int smallerSide);

// dst (half the size of src, integer division) = truncated mean of 2 x 2 blocks.
void halfSizeMean(const cv::Mat &src, cv::Mat &dst);

// Sobel gradient with a mirrored border that skips the border pixel, as unit
// vector and magnitude (all 0 where the gradient is 0). src at least 2 x 2.
void gradientImages(const cv::Mat &src, cv::Mat &unitX, cv::Mat &unitY, cv::Mat &magnitude);
// One row's columns [c0, c1) of the same, into plain float arrays.
void gradientRow(const cv::Mat &src, int row, int c0, int c1, float *unitX, float *unitY, float *magnitude);

// Canny-like edges with non-maximum suppression and hysteresis on Sobel
// magnitudes; the edge detector of the coarsest level.
void hysteresisEdges(const cv::Mat &image, cv::Mat &edges, float high, float low);
// Direction sector (0, 45, 90, 135) of a gradient angle in [0, 360).
int edgeDirectionCode(float angleDegrees);
// marks: 255 strong, any other non-zero value weak, 0 none. Weak 8-connected
// components with a strong pixel within one pixel become 255, the rest 0.
void linkWeakEdges(cv::Mat &marks);
