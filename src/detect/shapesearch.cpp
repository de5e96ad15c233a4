#include "detect/shapesearch.h"

#include <opencv2/core/utility.hpp>

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Plain reference loops

void shapeScoreMap(const float *pointX, const float *pointY, const float *gradX, const float *gradY, int count,
                   int width, int height, const float *imageUnitX, const float *imageUnitY, int xStart, int yStart,
                   int xEnd, int yEnd, int *bestX, int *bestY, float *bestScore)
{
    *bestX = 0;
    *bestY = 0;
    *bestScore = 0.0f;
    if (count <= 0)
        return;
    for (int y = yStart; y <= yEnd; ++y)
        for (int x = xStart; x <= xEnd; ++x) {
            float sum = 0.0f;
            for (int k = 0; k < count; ++k) {
                const int c = int(std::round(float(x) + pointX[k]));
                const int r = int(std::round(float(y) + pointY[k]));
                if (c < 0 || c >= width || r < 0 || r >= height)
                    continue;
                const size_t at = size_t(r) * size_t(width) + size_t(c);
                sum += gradY[k] * imageUnitY[at] + gradX[k] * imageUnitX[at];
            }
            const float score = sum / float(count);
            if (score > *bestScore) {
                *bestScore = score;
                *bestX = x;
                *bestY = y;
            }
        }
}

void shapeScoreMapRotated(const int *offsetX, const int *offsetY, const float *gradX, const float *gradY,
                          int count, int width, int height, const float *imageUnitX, const float *imageUnitY,
                          int xStart, int yStart, int xEnd, int yEnd, float threshold, bool prune, int *bestX,
                          int *bestY, float *bestScore)
{
    *bestX = 0;
    *bestY = 0;
    *bestScore = 0.0f;
    if (count <= 0)
        return;
    const float n = float(count);
    const float needed = n * threshold;
    for (int y = yStart; y <= yEnd; ++y)
        for (int x = xStart; x <= xEnd; ++x) {
            float sum = 0.0f;
            bool abandoned = false;
            for (int k = 0; k < count; ++k) {
                const int c = x + offsetX[k];
                const int r = y + offsetY[k];
                if (c < 0 || c >= width || r < 0 || r >= height)
                    continue;
                const size_t at = size_t(r) * size_t(width) + size_t(c);
                sum += gradY[k] * imageUnitY[at] + gradX[k] * imageUnitX[at];
                if (prune && needed > float(count - k) + sum) {
                    abandoned = true;
                    break;
                }
            }
            const float score = abandoned ? 0.0f : sum / n;
            if (score > *bestScore) {
                *bestScore = score;
                *bestX = x;
                *bestY = y;
            }
        }
}

std::vector<float> shapeSearchAngles(float from, float to, float step)
{
    std::vector<float> angles;
    if (!(step > 0.0f))
        return angles;
    const float span = (to - from) / step;
    // A range of more than a million steps is no search the locator asks for.
    const int count = std::max(1, int(std::min(span, 1.0e6f)) + 1);
    angles.reserve(size_t(count));
    for (int k = 0; k < count; ++k)
        angles.push_back(float(k) * step + from);
    return angles;
}

RotatedPoints rotateShapeLevel(const ShapeModel &model, int level, float angle)
{
    RotatedPoints out;
    out.angle = angle;
    const double radians = double(angle) * CV_PI / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    const size_t n = size_t(model.pointCount[size_t(level)]);
    const std::vector<float> &px = model.pointX[size_t(level)];
    const std::vector<float> &py = model.pointY[size_t(level)];
    const std::vector<float> &gx = model.gradientX[size_t(level)];
    const std::vector<float> &gy = model.gradientY[size_t(level)];
    // On a level of odd width (height) every offset ends in .5; turning those
    // about the half-pixel corner and rounding half away from zero splits the
    // model at 0 degrees into two halves a pixel apart. Shifted by the half
    // pixel they turn about the true centre pixel, where the plain search
    // (round(x + offset)) puts them too.
    const float shiftX = model.levelWidth[size_t(level)] % 2 != 0 ? 0.5f : 0.0f;
    const float shiftY = model.levelHeight[size_t(level)] % 2 != 0 ? 0.5f : 0.0f;
    out.offsetX.resize(n);
    out.offsetY.resize(n);
    out.gradientX.resize(n);
    out.gradientY.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const float x = px[k] + shiftX;
        const float y = py[k] + shiftY;
        const float rx = x * c - y * s;
        const float ry = x * s + y * c;
        out.offsetX[k] = int(std::round(rx));
        out.offsetY[k] = int(std::round(ry));
        out.gradientX[k] = gx[k] * c - gy[k] * s;
        out.gradientY[k] = gx[k] * s + gy[k] * c;
    }
    return out;
}

void ShapeModel::prepareAngles(const ShapeSearchParams &params)
{
    prepared.clear();
    preparedFor = params;
    if (levelCount == 0)
        return;
    float step = params.angleStep;
    for (int i = 0; i < levelCount - 1; ++i)
        step = step * 2.0f;
    for (float angle : shapeSearchAngles(params.angleFrom, params.angleTo, step))
        prepared.push_back(rotateShapeLevel(*this, levelCount - 1, angle));
}

namespace {

float levelStep(float step, int level)
{
    for (int i = 0; i < level; ++i)
        step = step * 2.0f;
    return step;
}

struct Candidate
{
    float score = 0.0f;
    int x = 0;
    int y = 0;
};

// Strictly greater wins, so the first of equal scores stays.
void keepBetter(Candidate &best, const Candidate &next)
{
    if (next.score > best.score)
        best = next;
}

bool makePyramid(const cv::Mat &image, int levels, std::vector<cv::Mat> &pyramid)
{
    pyramid.assign(size_t(levels), cv::Mat());
    pyramid[0] = image.isContinuous() ? image : image.clone();
    for (int i = 1; i < levels; ++i)
        halfSizeMean(pyramid[size_t(i) - 1], pyramid[size_t(i)]);
    return true;
}

void referenceSearch(const ShapeModel &model, const std::vector<cv::Mat> &pyramid, const ShapeSearchParams &params,
                     bool rotate, bool prune, ShapeMatch *match)
{
    const int top = model.levelCount - 1;
    cv::Mat ux, uy, magnitude;
    int bx = 0, by = 0;
    float bestAngle = 0.0f, bestScore = 0.0f;
    for (int level = top; level >= 0; --level) {
        const cv::Mat &img = pyramid[size_t(level)];
        gradientImages(img, ux, uy, magnitude);
        int xs, ys, xe, ye;
        if (level == top) {
            xs = model.levelWidth[size_t(level)] / 2;
            ys = model.levelHeight[size_t(level)] / 2;
            xe = img.cols - xs;
            ye = img.rows - ys;
        } else {
            xs = 2 * bx - 2;
            xe = 2 * bx + 2;
            ys = 2 * by - 2;
            ye = 2 * by + 2;
        }
        const int n = model.pointCount[size_t(level)];
        if (!rotate) {
            shapeScoreMap(model.pointX[size_t(level)].data(), model.pointY[size_t(level)].data(),
                          model.gradientX[size_t(level)].data(), model.gradientY[size_t(level)].data(), n, img.cols,
                          img.rows, ux.ptr<float>(), uy.ptr<float>(), xs, ys, xe, ye, &bx, &by, &bestScore);
            continue;
        }
        std::vector<float> angles;
        if (level == top) {
            angles = shapeSearchAngles(params.angleFrom, params.angleTo, levelStep(params.angleStep, level));
        } else {
            const float up = levelStep(params.angleStep, level + 1);
            angles = shapeSearchAngles(bestAngle - 2.0f * up, bestAngle + 2.0f * up, levelStep(params.angleStep, level));
        }
        Candidate levelBest;
        float levelAngle = 0.0f;
        for (float angle : angles) {
            const RotatedPoints rp = rotateShapeLevel(model, level, angle);
            Candidate c;
            shapeScoreMapRotated(rp.offsetX.data(), rp.offsetY.data(), rp.gradientX.data(), rp.gradientY.data(), n,
                                 img.cols, img.rows, ux.ptr<float>(), uy.ptr<float>(), xs, ys, xe, ye,
                                 levelBest.score, prune && level == top, &c.x, &c.y, &c.score);
            if (c.score > levelBest.score) {
                levelBest = c;
                levelAngle = angle;
            }
        }
        bx = levelBest.x;
        by = levelBest.y;
        bestScore = levelBest.score;
        bestAngle = levelAngle;
    }
    match->position = cv::Point2f(float(bx), float(by));
    match->angle = rotate ? bestAngle : 0.0f;
    match->score = bestScore;
}

// ---------------------------------------------------------------------------
// Fast search

// Unit gradients of a rectangle of a level image, zero outside the image, so
// that the scoring loops need no bounds tests.
struct GradientPatch
{
    int x0 = 0; // level coordinates of element 0
    int y0 = 0;
    int cols = 0;
    int rows = 0;
    std::vector<float> unitX, unitY;
};

// For the plain model of an odd-sized level: the rounding of centre + offset
// sends a point that would land on the first column (row) just outside the
// image, so that column (row) must read as zero.
void fillPatch(const cv::Mat &level, int x0, int y0, int x1, int y1, bool skipFirstColumn, bool skipFirstRow,
               bool parallel, GradientPatch &patch)
{
    patch.x0 = x0;
    patch.y0 = y0;
    patch.cols = x1 - x0 + 1;
    patch.rows = y1 - y0 + 1;
    const size_t total = size_t(patch.cols) * size_t(patch.rows);
    patch.unitX.assign(total, 0.0f);
    patch.unitY.assign(total, 0.0f);
    const int c0 = std::max(x0, skipFirstColumn ? 1 : 0);
    const int c1 = std::min(x1 + 1, level.cols);
    const int r0 = std::max(y0, skipFirstRow ? 1 : 0);
    const int r1 = std::min(y1 + 1, level.rows);
    if (c0 >= c1 || r0 >= r1)
        return;
    auto body = [&](const cv::Range &range) {
        for (int r = range.start; r < range.end; ++r) {
            const size_t at = size_t(r - y0) * size_t(patch.cols) + size_t(c0 - x0);
            gradientRow(level, r, c0, c1, patch.unitX.data() + at, patch.unitY.data() + at, nullptr);
        }
    };
    const cv::Range rows(r0, r1);
    if (parallel && size_t(r1 - r0) * size_t(c1 - c0) > 65536)
        cv::parallel_for_(rows, body, (r1 - r0) / 16.0 + 1);
    else
        body(rows);
}

// One level's points ready for the scoring loops.
struct PointSet
{
    float angle = 0.0f;
    std::vector<int> offsetX, offsetY;
    std::vector<ptrdiff_t> linear; // offsetY * patch columns + offsetX
    std::vector<float> gradientX, gradientY;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;

    void finish()
    {
        if (offsetX.empty())
            return;
        minX = *std::min_element(offsetX.begin(), offsetX.end());
        maxX = *std::max_element(offsetX.begin(), offsetX.end());
        minY = *std::min_element(offsetY.begin(), offsetY.end());
        maxY = *std::max_element(offsetY.begin(), offsetY.end());
    }
    void link(int patchColumns)
    {
        linear.resize(offsetX.size());
        for (size_t k = 0; k < offsetX.size(); ++k)
            linear[k] = ptrdiff_t(offsetY[k]) * patchColumns + offsetX[k];
    }
};

PointSet fromRotated(const RotatedPoints &rp)
{
    PointSet set;
    set.angle = rp.angle;
    set.offsetX = rp.offsetX;
    set.offsetY = rp.offsetY;
    set.gradientX = rp.gradientX;
    set.gradientY = rp.gradientY;
    set.finish();
    return set;
}

// Plain model: round(x + m + 0.5) = x + m + 1 for every position inside the
// image, so the offset is floor(pointX + 0.5) (see fillPatch for the edge).
PointSet fromPlain(const ShapeModel &model, int level)
{
    PointSet set;
    const size_t n = size_t(model.pointCount[size_t(level)]);
    set.offsetX.resize(n);
    set.offsetY.resize(n);
    for (size_t k = 0; k < n; ++k) {
        set.offsetX[k] = int(std::floor(model.pointX[size_t(level)][k] + 0.5f));
        set.offsetY[k] = int(std::floor(model.pointY[size_t(level)][k] + 0.5f));
    }
    set.gradientX = model.gradientX[size_t(level)];
    set.gradientY = model.gradientY[size_t(level)];
    set.finish();
    return set;
}

constexpr int kMaxTileWidth = 32;
constexpr int kPruneChunk = 8;

struct RowJob
{
    const GradientPatch *patch = nullptr;
    const PointSet *points = nullptr;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
    bool prune = false;
    std::atomic<float> *threshold = nullptr; // best score found so far at the level
};

void raiseThreshold(std::atomic<float> *threshold, float score)
{
    float current = threshold->load(std::memory_order_relaxed);
    while (score > current && !threshold->compare_exchange_weak(current, score, std::memory_order_relaxed)) {
    }
}

#if defined(__GNUC__) && !defined(__clang__)
// The wide vectors only ever live inside the AVX2 functions they are inlined into.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

template <typename V>
inline __attribute__((always_inline)) V loadVector(const float *p)
{
    V v;
    std::memcpy(&v, p, sizeof(V));
    return v;
}

// Scores tiles of NV * lanes neighbouring candidates per point. Each lane adds
// its terms in point order exactly as the plain loop does, so every score is
// the same float. A tile is abandoned when no lane can still reach the level's
// best score: the terms still to come add at most 1 each, and the slack
// covers float rounding of the sums.
template <typename V, int NV>
inline __attribute__((always_inline)) Candidate scoreRowsImpl(const RowJob &job)
{
    constexpr int lanes = int(sizeof(V) / sizeof(float));
    constexpr int tileWidth = lanes * NV;
    static_assert(tileWidth <= kMaxTileWidth, "patch margin too small for the tile");
    Candidate best;
    const PointSet &ps = *job.points;
    const int count = int(ps.gradientX.size());
    if (count == 0)
        return best;
    const GradientPatch &patch = *job.patch;
    const float n = float(count);
    const float slack = 1.0f + n * n * 1.2e-7f;
    const ptrdiff_t *linear = ps.linear.data();
    const float *gx = ps.gradientX.data();
    const float *gy = ps.gradientY.data();
    for (int y = job.yStart; y <= job.yEnd; ++y) {
        const ptrdiff_t rowBase = ptrdiff_t(y - patch.y0) * patch.cols - patch.x0;
        for (int x = job.xStart; x <= job.xEnd; x += tileWidth) {
            const float *ux = patch.unitX.data() + rowBase + x;
            const float *uy = patch.unitY.data() + rowBase + x;
            V acc[NV];
            for (int v = 0; v < NV; ++v)
                acc[v] = V{};
            const float threshold = job.prune ? job.threshold->load(std::memory_order_relaxed) : 0.0f;
            const float target = n * threshold - slack;
            bool abandoned = false;
            int k = 0;
            while (k < count) {
                const int end = std::min(count, k + kPruneChunk);
                for (; k < end; ++k) {
                    const float *px = ux + linear[k];
                    const float *py = uy + linear[k];
                    const V mx = V{} + gx[k];
                    const V my = V{} + gy[k];
                    for (int v = 0; v < NV; ++v) {
                        const V iy = loadVector<V>(py + v * lanes);
                        const V ix = loadVector<V>(px + v * lanes);
                        acc[v] = acc[v] + (my * iy + mx * ix);
                    }
                }
                if (job.prune && k < count) {
                    const float need = target - float(count - k) * 1.00001f;
                    bool alive = false;
                    for (int v = 0; v < NV && !alive; ++v)
                        for (int i = 0; i < lanes; ++i)
                            alive = alive || acc[v][i] >= need;
                    if (!alive) {
                        abandoned = true;
                        break;
                    }
                }
            }
            if (abandoned)
                continue;
            const int valid = std::min(tileWidth, job.xEnd - x + 1);
            const float before = best.score;
            for (int i = 0; i < valid; ++i) {
                const float score = acc[i / lanes][i % lanes] / n;
                if (score > best.score) {
                    best.score = score;
                    best.x = x + i;
                    best.y = y;
                }
            }
            if (job.prune && best.score > before)
                raiseThreshold(job.threshold, best.score);
        }
    }
    return best;
}

typedef float Float4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));

Candidate scoreRowsWide128(const RowJob &job) { return scoreRowsImpl<Float4, 4>(job); }
Candidate scoreRowsNarrow128(const RowJob &job) { return scoreRowsImpl<Float4, 2>(job); }

#if defined(__x86_64__) || defined(__i386__)
// AVX2 without FMA: the same separate multiplies and adds, twice as wide.
__attribute__((target("avx2"))) Candidate scoreRowsWide256(const RowJob &job)
{
    return scoreRowsImpl<Float8, 4>(job);
}
__attribute__((target("avx2"))) Candidate scoreRowsNarrow256(const RowJob &job)
{
    return scoreRowsImpl<Float8, 1>(job);
}
#endif

// wide: tiles of 16 or 32 candidates for the coarsest level; otherwise 8 for
// the 5 x 5 windows of the finer levels.
Candidate scoreRows(const RowJob &job, bool wide, int vectorBits)
{
#if defined(__x86_64__) || defined(__i386__)
    if (vectorBits != 128 && shapeSearchHasAvx2())
        return wide ? scoreRowsWide256(job) : scoreRowsNarrow256(job);
#else
    (void)vectorBits;
#endif
    return wide ? scoreRowsWide128(job) : scoreRowsNarrow128(job);
}

struct LevelSearch
{
    const cv::Mat *image = nullptr;
    std::vector<PointSet *> sets;
    int xStart = 0, xEnd = 0, yStart = 0, yEnd = 0;
    bool skipFirstColumn = false, skipFirstRow = false;
    bool coarsest = false;
};

// Scores every set over the window; returns the winning set's index (-1 when
// no candidate scored above 0) and its best candidate.
int runLevel(const LevelSearch &ls, const ShapeSearchOptions &options, Candidate *winner)
{
    *winner = Candidate();
    if (ls.sets.empty())
        return -1;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const PointSet *s : ls.sets) {
        if (s->offsetX.empty())
            continue;
        minX = first ? s->minX : std::min(minX, s->minX);
        maxX = first ? s->maxX : std::max(maxX, s->maxX);
        minY = first ? s->minY : std::min(minY, s->minY);
        maxY = first ? s->maxY : std::max(maxY, s->maxY);
        first = false;
    }
    GradientPatch patch;
    fillPatch(*ls.image, ls.xStart + minX, ls.yStart + minY, ls.xEnd + maxX + kMaxTileWidth, ls.yEnd + maxY,
              ls.skipFirstColumn, ls.skipFirstRow, options.parallel, patch);
    for (PointSet *s : ls.sets)
        s->link(patch.cols);

    // Bands of rows per set; the coarsest level is split finely enough to keep
    // every thread busy, a 5 x 5 window is one job per set.
    const int rows = ls.yEnd - ls.yStart + 1;
    const int bandRows = ls.coarsest ? std::max(1, std::min(8, rows / 4)) : rows;
    const int bands = rows > 0 ? (rows + bandRows - 1) / bandRows : 0;
    const size_t jobCount = ls.sets.size() * size_t(bands);
    std::vector<Candidate> results(jobCount);
    std::atomic<float> threshold(0.0f);
    auto runJob = [&](size_t j) {
        const size_t set = j / size_t(bands);
        const int band = int(j % size_t(bands));
        RowJob job;
        job.patch = &patch;
        job.points = ls.sets[set];
        job.xStart = ls.xStart;
        job.xEnd = ls.xEnd;
        job.yStart = ls.yStart + band * bandRows;
        job.yEnd = std::min(ls.yEnd, job.yStart + bandRows - 1);
        job.prune = options.prune && ls.coarsest;
        job.threshold = &threshold;
        results[j] = scoreRows(job, ls.coarsest, options.vectorBits);
    };
    if (options.parallel && jobCount > 1) {
        cv::parallel_for_(cv::Range(0, int(jobCount)), [&](const cv::Range &r) {
            for (int j = r.start; j < r.end; ++j)
                runJob(size_t(j));
        });
    } else {
        for (size_t j = 0; j < jobCount; ++j)
            runJob(j);
    }

    // The serial order: sets in order, each set's bands top to bottom, a
    // strictly better score replacing the one before.
    int winnerSet = -1;
    for (size_t i = 0; i < ls.sets.size(); ++i) {
        Candidate setBest;
        for (int b = 0; b < bands; ++b)
            keepBetter(setBest, results[i * size_t(bands) + size_t(b)]);
        if (setBest.score > winner->score) {
            *winner = setBest;
            winnerSet = int(i);
        }
    }
    return winnerSet;
}

void fastSearch(const ShapeModel &model, const std::vector<cv::Mat> &pyramid, const ShapeSearchParams &params,
                bool rotate, const std::vector<RotatedPoints> &prepared, const ShapeSearchOptions &options,
                ShapeMatch *match)
{
    const int top = model.levelCount - 1;
    Candidate best;
    float bestAngle = 0.0f;
    for (int level = top; level >= 0; --level) {
        LevelSearch ls;
        ls.image = &pyramid[size_t(level)];
        ls.coarsest = level == top;
        if (ls.coarsest) {
            ls.xStart = model.levelWidth[size_t(level)] / 2;
            ls.yStart = model.levelHeight[size_t(level)] / 2;
            ls.xEnd = ls.image->cols - ls.xStart;
            ls.yEnd = ls.image->rows - ls.yStart;
        } else {
            ls.xStart = 2 * best.x - 2;
            ls.xEnd = 2 * best.x + 2;
            ls.yStart = 2 * best.y - 2;
            ls.yEnd = 2 * best.y + 2;
        }
        std::vector<PointSet> owned;
        if (!rotate) {
            owned.push_back(fromPlain(model, level));
            ls.skipFirstColumn = model.levelWidth[size_t(level)] % 2 != 0;
            ls.skipFirstRow = model.levelHeight[size_t(level)] % 2 != 0;
        } else {
            std::vector<float> angles;
            if (ls.coarsest) {
                angles = shapeSearchAngles(params.angleFrom, params.angleTo, levelStep(params.angleStep, level));
            } else {
                const float up = levelStep(params.angleStep, level + 1);
                angles = shapeSearchAngles(bestAngle - 2.0f * up, bestAngle + 2.0f * up,
                                           levelStep(params.angleStep, level));
            }
            const bool cached = ls.coarsest && prepared.size() == angles.size() &&
                                std::equal(angles.begin(), angles.end(), prepared.begin(),
                                           [](float a, const RotatedPoints &rp) { return a == rp.angle; });
            owned.resize(angles.size());
            auto makeSet = [&](int i) {
                owned[size_t(i)] = cached ? fromRotated(prepared[size_t(i)])
                                          : fromRotated(rotateShapeLevel(model, level, angles[size_t(i)]));
            };
            if (options.parallel && angles.size() > 1)
                cv::parallel_for_(cv::Range(0, int(angles.size())), [&](const cv::Range &r) {
                    for (int i = r.start; i < r.end; ++i)
                        makeSet(i);
                });
            else
                for (int i = 0; i < int(angles.size()); ++i)
                    makeSet(i);
        }
        for (PointSet &s : owned)
            ls.sets.push_back(&s);
        Candidate levelBest;
        const int set = (ls.xStart <= ls.xEnd && ls.yStart <= ls.yEnd) ? runLevel(ls, options, &levelBest) : -1;
        best = levelBest;
        bestAngle = set >= 0 ? owned[size_t(set)].angle : 0.0f;
    }
    match->position = cv::Point2f(float(best.x), float(best.y));
    match->angle = rotate ? bestAngle : 0.0f;
    match->score = best.score;
}

} // namespace

namespace {

bool searchable(const ShapeModel &model, const cv::Mat &image)
{
    if (model.levelCount <= 0) {
        qWarning("ShapeModel: search without a model");
        return false;
    }
    if (image.type() != CV_8UC1 || image.cols < model.levelWidth[0] || image.rows < model.levelHeight[0]) {
        qWarning("ShapeModel: search image of %d x %d pixels (type %d) cannot hold the %d x %d template", image.cols,
                 image.rows, image.type(), model.levelWidth[0], model.levelHeight[0]);
        return false;
    }
    for (int level = 0; level < model.levelCount; ++level)
        if (model.pointCount[size_t(level)] <= 0) {
            qWarning("ShapeModel: level %d of the model has no edge points", level);
            return false;
        }
    return true;
}

} // namespace

bool ShapeModel::searchTranslation(const cv::Mat &image, const ShapeSearchParams &params, ShapeMatch *match,
                                   const ShapeSearchOptions &options) const
{
    *match = ShapeMatch();
    if (!searchable(*this, image))
        return false;
    std::vector<cv::Mat> pyramid;
    makePyramid(image, levelCount, pyramid);
    if (options.reference)
        referenceSearch(*this, pyramid, params, false, false, match);
    else
        fastSearch(*this, pyramid, params, false, {}, options, match);
    return true;
}

bool ShapeModel::searchRotation(const cv::Mat &image, const ShapeSearchParams &params, ShapeMatch *match,
                                const ShapeSearchOptions &options) const
{
    *match = ShapeMatch();
    if (!searchable(*this, image))
        return false;
    if (!(params.angleStep > 0.0f)) {
        qWarning("ShapeModel: angle step %g is not above 0", double(params.angleStep));
        return false;
    }
    std::vector<cv::Mat> pyramid;
    makePyramid(image, levelCount, pyramid);
    const bool usePrepared = preparedFor.angleFrom == params.angleFrom && preparedFor.angleTo == params.angleTo &&
                             preparedFor.angleStep == params.angleStep;
    static const std::vector<RotatedPoints> none;
    if (options.reference)
        referenceSearch(*this, pyramid, params, true, options.prune, match);
    else
        fastSearch(*this, pyramid, params, true, usePrepared ? prepared : none, options, match);
    return true;
}

bool ShapeModel::search(const cv::Mat &image, const ShapeSearchParams &params, bool rotate, ShapeMatch *match,
                        const ShapeSearchOptions &options) const
{
    const bool searched = rotate ? searchRotation(image, params, match, options)
                                 : searchTranslation(image, params, match, options);
    // A best score of 0 means no candidate matched at all, whatever the
    // minimum score says.
    if (!searched || params.minScore > match->score || !(match->score > 0.0f)) {
        match->position = cv::Point2f(0.0f, 0.0f);
        match->angle = 0.0f;
        return false;
    }
    return true;
}

bool shapeSearchHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}
