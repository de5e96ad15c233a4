// Alignment of one 1920 x 1080 frame against a reference trained once, with
// the feature area the detection object uses when no AngleCorrection region
// exists (x >= W/4, y >= H/4), and without restriction; and the frame's
// feature detection alone, the part of an alignment that cannot be split.
#include "imagealigner.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

namespace {

cv::Mat texturedScene(cv::Size size)
{
    cv::RNG rng(7);
    cv::Mat scene(size, CV_8UC1, cv::Scalar(90));
    for (int i = 0; i < size.area() / 1500; ++i) {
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

// A hundred flat shapes on faint noise (the detection-run benchmark's scene):
// a few hundred keypoints, so feature detection is nearly all of the cost.
cv::Mat sparseScene(cv::Size size, cv::Point shift)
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

void alignFullHd(benchmark::State &state)
{
    const cv::Size size(1920, 1080);
    const bool sparse = state.range(1) != 0;
    const cv::Mat reference = sparse ? sparseScene(size, cv::Point()) : texturedScene(size);
    cv::Mat featureMask;
    if (state.range(0)) {
        featureMask = cv::Mat::zeros(size, CV_8UC1);
        featureMask(cv::Rect(size.width / 4, size.height / 4, size.width - size.width / 4,
                             size.height - size.height / 4))
            .setTo(255);
    }
    ImageAligner aligner;
    aligner.setReference(reference, featureMask, 300);

    cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(960, 540), 2.0, 1.0);
    motion.at<double>(0, 2) += 6;
    motion.at<double>(1, 2) -= 4;
    cv::Mat frame;
    if (sparse)
        frame = sparseScene(size, cv::Point(6, -4));
    else
        cv::warpAffine(reference, frame, motion, size);
    cv::Mat aligned(size, CV_8UC1);
    for (auto _ : state) {
        const bool ok = aligner.align(frame, aligned, 0.4);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("alignment failed");
    }
}

void frameFeaturesFullHd(benchmark::State &state)
{
    const cv::Size size(1920, 1080);
    const cv::Mat reference = texturedScene(size);
    ImageAligner aligner;
    aligner.setReference(reference, cv::Mat(), 300);
    cv::detail::ImageFeatures features;
    for (auto _ : state) {
        aligner.computeFeatures(reference, features, 0);
        benchmark::DoNotOptimize(features.keypoints.data());
    }
}

} // namespace

BENCHMARK(frameFeaturesFullHd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(alignFullHd)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->ArgNames({"featureArea", "sparse"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
