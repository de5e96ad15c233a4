#include "detect/shapemodel.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>

#include <QtGlobal>
#include <cmath>

int shapeLevelCount(int smallerSide)
{
    int m = 15;
    int levels = 0;
    do {
        ++levels;
        m *= 2;
    } while (m <= smallerSide);
    return levels;
}

void halfSizeMean(const cv::Mat &src, cv::Mat &dst)
{
    CV_Assert(src.type() == CV_8UC1);
    dst.create(src.rows / 2, src.cols / 2, CV_8UC1);
    const int width = dst.cols;
    cv::parallel_for_(cv::Range(0, dst.rows), [&](const cv::Range &rows) {
        for (int y = rows.start; y < rows.end; ++y) {
            const uchar *a = src.ptr<uchar>(2 * y);
            const uchar *b = src.ptr<uchar>(2 * y + 1);
            uchar *out = dst.ptr<uchar>(y);
            int x = 0;
#if CV_SIMD128
            // (p + q + r + s) * 0.25 truncated is the integer sum shifted by 2.
            for (; x + 16 <= width; x += 16) {
                cv::v_uint8x16 a0, a1, b0, b1;
                cv::v_load_deinterleave(a + 2 * x, a0, a1);
                cv::v_load_deinterleave(b + 2 * x, b0, b1);
                cv::v_uint16x8 a0l, a0h, a1l, a1h, b0l, b0h, b1l, b1h;
                cv::v_expand(a0, a0l, a0h);
                cv::v_expand(a1, a1l, a1h);
                cv::v_expand(b0, b0l, b0h);
                cv::v_expand(b1, b1l, b1h);
                const cv::v_uint16x8 lo = (a0l + a1l + b0l + b1l) >> 2;
                const cv::v_uint16x8 hi = (a0h + a1h + b0h + b1h) >> 2;
                cv::v_store(out + x, cv::v_pack(lo, hi));
            }
#endif
            for (; x < width; ++x) {
                const float sum = float(a[2 * x]) + float(a[2 * x + 1]) + float(b[2 * x]) + float(b[2 * x + 1]);
                out[x] = uchar(int(sum * 0.25f));
            }
        }
    }, dst.rows / 64.0 + 1);
}

namespace {

inline void unitFromComponents(float gx, float gy, float *ux, float *uy, float *mag)
{
    const float m2 = gx * gx + gy * gy;
    if (m2 == 0.0f) {
        *ux = *uy = *mag = 0.0f;
        return;
    }
    const float m = std::sqrt(m2);
    const float inv = 1.0f / m;
    *ux = inv * gx;
    *uy = inv * gy;
    *mag = m;
}

} // namespace

void gradientRow(const cv::Mat &src, int row, int c0, int c1, float *unitX, float *unitY, float *magnitude)
{
    const int rows = src.rows;
    const int cols = src.cols;
    const uchar *a = src.ptr<uchar>(row == 0 ? 1 : row - 1);
    const uchar *m = src.ptr<uchar>(row);
    const uchar *b = src.ptr<uchar>(row == rows - 1 ? rows - 2 : row + 1);
    auto scalarAt = [&](int c) {
        const int l = c == 0 ? 1 : c - 1;
        const int r = c == cols - 1 ? cols - 2 : c + 1;
        const int gx = (a[r] + 2 * m[r] + b[r]) - (a[l] + 2 * m[l] + b[l]);
        const int gy = (b[l] + 2 * b[c] + b[r]) - (a[l] + 2 * a[c] + a[r]);
        float *mg = magnitude ? magnitude + (c - c0) : nullptr;
        float dummy;
        unitFromComponents(float(gx), float(gy), unitX + (c - c0), unitY + (c - c0), mg ? mg : &dummy);
    };
    int c = c0;
    for (; c < c1 && c < 1; ++c)
        scalarAt(c);
#if CV_SIMD128
    // Interior columns eight at a time; sqrtps and divps round exactly as the
    // scalar sqrt and division, so both paths give the same bits.
    const int interiorEnd = std::min(c1, cols - 1);
    const cv::v_float32x4 one = cv::v_setall_f32(1.0f);
    const cv::v_float32x4 zero = cv::v_setzero_f32();
    for (; c + 8 <= interiorEnd; c += 8) {
        auto ld = [](const uchar *p) { return cv::v_reinterpret_as_s16(cv::v_load_expand(p)); };
        const cv::v_int16x8 al = ld(a + c - 1), ac = ld(a + c), ar = ld(a + c + 1);
        const cv::v_int16x8 ml = ld(m + c - 1), mr = ld(m + c + 1);
        const cv::v_int16x8 bl = ld(b + c - 1), bc = ld(b + c), br = ld(b + c + 1);
        const cv::v_int16x8 gx = (ar + mr + mr + br) - (al + ml + ml + bl);
        const cv::v_int16x8 gy = (bl + bc + bc + br) - (al + ac + ac + ar);
        cv::v_int32x4 gx0, gx1, gy0, gy1;
        cv::v_expand(gx, gx0, gx1);
        cv::v_expand(gy, gy0, gy1);
        const cv::v_float32x4 fx[2] = {cv::v_cvt_f32(gx0), cv::v_cvt_f32(gx1)};
        const cv::v_float32x4 fy[2] = {cv::v_cvt_f32(gy0), cv::v_cvt_f32(gy1)};
        for (int h = 0; h < 2; ++h) {
            const cv::v_float32x4 m2 = fx[h] * fx[h] + fy[h] * fy[h];
            const cv::v_float32x4 mag = cv::v_sqrt(m2);
            const cv::v_float32x4 inv = one / mag;
            const cv::v_float32x4 isZero = m2 == zero;
            const int at = c - c0 + 4 * h;
            cv::v_store(unitX + at, cv::v_select(isZero, zero, inv * fx[h]));
            cv::v_store(unitY + at, cv::v_select(isZero, zero, inv * fy[h]));
            if (magnitude)
                cv::v_store(magnitude + at, cv::v_select(isZero, zero, mag));
        }
    }
#endif
    for (; c < c1; ++c)
        scalarAt(c);
}

void gradientImages(const cv::Mat &src, cv::Mat &unitX, cv::Mat &unitY, cv::Mat &magnitude)
{
    CV_Assert(src.type() == CV_8UC1 && src.rows >= 2 && src.cols >= 2);
    unitX.create(src.size(), CV_32FC1);
    unitY.create(src.size(), CV_32FC1);
    magnitude.create(src.size(), CV_32FC1);
    cv::parallel_for_(cv::Range(0, src.rows), [&](const cv::Range &rows) {
        for (int r = rows.start; r < rows.end; ++r)
            gradientRow(src, r, 0, src.cols, unitX.ptr<float>(r), unitY.ptr<float>(r), magnitude.ptr<float>(r));
    }, src.rows / 32.0 + 1);
}

int edgeDirectionCode(float a)
{
    if (a <= 22.5f || (a >= 157.5f && a <= 202.5f) || a >= 337.5f)
        return 0;
    if ((a > 22.5f && a <= 67.5f) || (a > 202.5f && a <= 247.5f))
        return 45;
    if ((a > 67.5f && a <= 112.5f) || (a > 247.5f && a <= 292.5f))
        return 90;
    return 135;
}

void linkWeakEdges(cv::Mat &marks)
{
    CV_Assert(marks.type() == CV_8UC1);
    const int rows = marks.rows;
    const int cols = marks.cols;
    cv::Mat weak(marks.size(), CV_8UC1, cv::Scalar(0));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            uchar &v = marks.at<uchar>(r, c);
            if (v != 0 && v != 255) {
                weak.at<uchar>(r, c) = 1;
                v = 0;
            }
        }
    std::vector<cv::Point> stack;
    std::vector<cv::Point> component;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (!weak.at<uchar>(r, c))
                continue;
            weak.at<uchar>(r, c) = 0;
            stack.assign(1, cv::Point(c, r));
            component.clear();
            bool touchesStrong = false;
            while (!stack.empty()) {
                const cv::Point p = stack.back();
                stack.pop_back();
                component.push_back(p);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int y = p.y + dy;
                        const int x = p.x + dx;
                        if (y < 0 || y >= rows || x < 0 || x >= cols)
                            continue;
                        if (marks.at<uchar>(y, x) > 0)
                            touchesStrong = true;
                        if (weak.at<uchar>(y, x)) {
                            weak.at<uchar>(y, x) = 0;
                            stack.emplace_back(x, y);
                        }
                    }
            }
            if (touchesStrong)
                for (const cv::Point &p : component)
                    marks.at<uchar>(p) = 255;
        }
}

void hysteresisEdges(const cv::Mat &image, cv::Mat &edges, float high, float low)
{
    CV_Assert(image.type() == CV_8UC1);
    cv::Mat dx, dy;
    cv::Sobel(image, dx, CV_32F, 1, 0, 3, 1.0, 0.0);
    cv::Sobel(image, dy, CV_32F, 0, 1, 3, 1.0, 0.0);
    const int rows = image.rows;
    const int cols = image.cols;
    cv::Mat mag(image.size(), CV_32FC1, cv::Scalar(0));
    cv::Mat code(image.size(), CV_8UC1, cv::Scalar(0));
    for (int r = 1; r < rows - 1; ++r)
        for (int c = 1; c < cols - 1; ++c) {
            const float gx = dx.at<float>(r, c);
            const float gy = dy.at<float>(r, c);
            const float m = std::sqrt(gx * gx + gy * gy);
            mag.at<float>(r, c) = m;
            code.at<uchar>(r, c) = m == 0.0f ? 255 : uchar(edgeDirectionCode(cv::fastAtan2(gy, gx)));
        }
    // 255 strong, 128 weak until the linking pass.
    edges.create(image.size(), CV_8UC1);
    edges.setTo(0);
    for (int r = 1; r < rows - 1; ++r)
        for (int c = 1; c < cols - 1; ++c) {
            const uchar k = code.at<uchar>(r, c);
            if (k == 255)
                continue;
            int dr = 0, dc = 1; // code 0: left and right
            if (k == 45) {
                dr = 1;
                dc = 1; // upper-left and lower-right
            } else if (k == 90) {
                dr = 1;
                dc = 0;
            } else if (k == 135) {
                dr = -1;
                dc = 1; // upper-right and lower-left
            }
            const float m = mag.at<float>(r, c);
            if (m > mag.at<float>(r - dr, c - dc) && m > mag.at<float>(r + dr, c + dc) && m >= low)
                edges.at<uchar>(r, c) = m >= high ? 255 : 128;
        }
    linkWeakEdges(edges);
}

void ShapeModel::clear()
{
    levelCount = 0;
    levelWidth.clear();
    levelHeight.clear();
    pointCount.clear();
    pointX.clear();
    pointY.clear();
    gradientX.clear();
    gradientY.clear();
    prepared.clear();
    preparedFor = ShapeSearchParams();
}

namespace {

// Edge image of a non-coarsest level: Canny from a threshold that falls from
// 200 at level 0, lowered while a sparse level has too few edges.
void cannyLevelEdges(const cv::Mat &level, int index, int levels, cv::Mat &edges)
{
    float h = float(60 + (140 * (levels - 1 - index)) / (levels - 1));
    // L1 gradient norm (|gx| + |gy|): the thresholds are tuned to it.
    cv::Canny(level, edges, double((h + h) / 3.0f), double(h), 3, false);
    int n = cv::countNonZero(edges);
    if (n >= 30)
        return;
    const float required = (float(index) * 0.015f / float(levels) + 0.015f) * float(level.cols) * float(level.rows);
    while (required > float(n) && h > 10.0f) {
        h = h * 0.8f;
        cv::Canny(level, edges, double((h + h) / 3.0f), double(h), 3, false);
        n = cv::countNonZero(edges);
    }
}

} // namespace

bool ShapeModel::build(cv::Mat &templ, const cv::Mat &mask)
{
    clear();
    if (templ.type() != CV_8UC1 || templ.rows < 2 || templ.cols < 2) {
        qWarning("ShapeModel: template of %d x %d pixels cannot be modelled", templ.cols, templ.rows);
        return false;
    }
    if (!mask.empty() && (mask.type() != CV_8UC1 || mask.size() != templ.size())) {
        qWarning("ShapeModel: mask of %d x %d pixels does not fit a %d x %d template", mask.cols, mask.rows,
                 templ.cols, templ.rows);
        return false;
    }
    const int levels = shapeLevelCount(std::min(templ.cols, templ.rows));
    cv::medianBlur(templ, templ, 3);

    std::vector<cv::Mat> images(levels), masks(levels);
    images[0] = templ;
    masks[0] = mask;
    for (int i = 1; i < levels; ++i) {
        halfSizeMean(images[i - 1], images[i]);
        if (!mask.empty())
            halfSizeMean(masks[i - 1], masks[i]);
    }

    levelWidth.assign(levels, 0);
    levelHeight.assign(levels, 0);
    pointCount.assign(levels, 0);
    pointX.assign(levels, {});
    pointY.assign(levels, {});
    gradientX.assign(levels, {});
    gradientY.assign(levels, {});
    cv::Mat unitX, unitY, magnitude, edges;
    for (int level = levels - 1; level >= 0; --level) {
        const cv::Mat &img = images[level];
        gradientImages(img, unitX, unitY, magnitude);
        if (level == levels - 1)
            hysteresisEdges(img, edges, 50.0f, 25.0f);
        else
            cannyLevelEdges(img, level, levels, edges);
        const float halfW = float(img.cols) * 0.5f;
        const float halfH = float(img.rows) * 0.5f;
        for (int r = 0; r < img.rows; ++r)
            for (int c = 0; c < img.cols; ++c) {
                if (!edges.at<uchar>(r, c) || (!masks[level].empty() && !masks[level].at<uchar>(r, c)))
                    continue;
                pointX[level].push_back(float(c) - halfW);
                pointY[level].push_back(float(r) - halfH);
                gradientX[level].push_back(unitX.at<float>(r, c));
                gradientY[level].push_back(unitY.at<float>(r, c));
            }
        levelWidth[level] = img.cols;
        levelHeight[level] = img.rows;
        pointCount[level] = int32_t(pointX[level].size());
    }
    levelCount = levels;
    return true;
}
