#pragma once
// Synthetic grey scenes for the aligner and the region models, shared by the
// tests and the benchmarks so that both work on the same pictures. Each is the
// same for the same arguments.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>

namespace testscene {

// Dense texture: blobs and boxes at every scale, rich in corners; many
// keypoints.
inline cv::Mat textured(cv::Size size, uint64_t seed = 7)
{
    cv::RNG rng(seed);
    cv::Mat scene(size, CV_8UC1, cv::Scalar(90));
    const int shapes = size.area() / 1500;
    for (int i = 0; i < shapes; ++i) {
        const cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int extent = rng.uniform(4, 40);
        const cv::Scalar grey(rng.uniform(0, 256));
        if (i % 2)
            cv::circle(scene, p, extent / 2, grey, cv::FILLED, cv::LINE_AA);
        else
            cv::rectangle(scene, cv::Rect(p, cv::Size(extent, rng.uniform(4, 40))), grey, cv::FILLED);
    }
    cv::GaussianBlur(scene, scene, cv::Size(3, 3), 0.8);
    return scene;
}

// Sparse: a hundred flat shapes on faint noise, all moved by shift; a few
// hundred keypoints, so feature detection is nearly all of an alignment.
inline cv::Mat sparse(cv::Size size, cv::Point shift)
{
    cv::Mat img(size, CV_8UC1, cv::Scalar(90));
    cv::RNG rng(5);
    for (int n = 0; n < 120; ++n) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const int grey = rng.uniform(0, 256);
        if (n % 3 == 0)
            cv::circle(img, c + shift, rng.uniform(8, 40), cv::Scalar(grey), cv::FILLED);
        else
            cv::rectangle(img, cv::Rect(c + shift, cv::Size(rng.uniform(10, 80), rng.uniform(10, 60))),
                          cv::Scalar(grey), cv::FILLED);
    }
    cv::Mat noise(img.size(), CV_8UC1);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 6);
    img += noise;
    return img;
}

// Uniform noise in [low, high).
inline cv::Mat noise(cv::Size size, uint64_t seed, int low = 0, int high = 256)
{
    cv::Mat m(size, CV_8UC1);
    cv::RNG(seed).fill(m, cv::RNG::UNIFORM, low, high);
    return m;
}

// One detection position full of model regions: 50 of 180 x 200 pixels, each
// masked by the ellipse that fills it.
constexpr int kRegions = 50;
const cv::Size kRegion(180, 200);

inline cv::Mat regionMask()
{
    cv::Mat mask(kRegion, CV_8UC1, cv::Scalar(0));
    cv::ellipse(mask, cv::Point(90, 100), cv::Size(88, 98), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    return mask;
}

} // namespace testscene
