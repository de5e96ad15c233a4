// Alignment of one 1920 x 1080 frame against a reference trained once, with
// the feature area the detection object uses when no AngleCorrection region
// exists (x >= W/4, y >= H/4), with an operator's feature region over the
// middle 80 % (featureArea 2), and without restriction; and the frame's
// feature detection alone, the part of an alignment that cannot be split.
#include "detect/imagealigner.h"

#include "../tests/detect/test_scenes.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

namespace {

void alignFullHd(benchmark::State &state)
{
    const cv::Size size(1920, 1080);
    const bool sparse = state.range(1) != 0;
    const cv::Mat reference = sparse ? testscene::sparse(size, cv::Point()) : testscene::textured(size);
    cv::Mat featureMask;
    if (state.range(0) == 1) {
        featureMask = cv::Mat::zeros(size, CV_8UC1);
        featureMask(cv::Rect(size.width / 4, size.height / 4, size.width - size.width / 4,
                             size.height - size.height / 4))
            .setTo(255);
    } else if (state.range(0) == 2) {
        featureMask = cv::Mat::zeros(size, CV_8UC1);
        featureMask(cv::Rect(size.width / 10, size.height / 10, size.width * 8 / 10, size.height * 8 / 10)).setTo(255);
    }
    ImageAligner aligner;
    aligner.setReference(reference, featureMask, 300);

    cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(960, 540), 2.0, 1.0);
    motion.at<double>(0, 2) += 6;
    motion.at<double>(1, 2) -= 4;
    cv::Mat frame;
    if (sparse)
        frame = testscene::sparse(size, cv::Point(6, -4));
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
    const cv::Mat reference = testscene::textured(size);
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
    ->Args({2, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->ArgNames({"featureArea", "sparse"})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
