// The detection run of an operator's aligned set-up on full-size frames: a
// feature region over the middle 80 % (aligned coarse-to-fine), a Position
// region of 1/6 x 1/6 and Defect regions. The verdicts are those of the plain
// alignment of the same frames.
#include "test_detectrun_fixture.h"

#include "test_scenes.h"

namespace {

constexpr int kFullWidth = 1920;
constexpr int kFullHeight = 1080;
const cv::Rect kDefectRegions[] = {{300, 200, 200, 150}, {1300, 250, 220, 160}, {400, 750, 240, 140}, {1200, 700, 200, 180}};
// A left-over part inside the first Defect region, in reference geometry.
const cv::Rect kPart(360, 240, 50, 40);

class AlignedRun : public DetectScene
{
public:
    void buildOperatorSetUp(int rotationCorrection)
    {
        makeView(kFullWidth, kFullHeight, false);
        settings->angleCorrection = 1;
        settings->motionCorrection = 0;
        settings->rotationCorrection = rotationCorrection;
        settings->maxOffset = 40;
        settings->filterSize = 3;
        settings->minSpot = 3;
        settings->alarmArea = 50;
        setTemplate(0, 0, reference);
        addRect(0, cv::Rect(kFullWidth / 10, kFullHeight / 10, kFullWidth * 8 / 10, kFullHeight * 8 / 10),
                RegionFunction::AngleCorrection);
        addRect(0, cv::Rect(kFullWidth * 5 / 12, kFullHeight * 5 / 12, kFullWidth / 6, kFullHeight / 6),
                RegionFunction::Position);
        for (const cv::Rect &r : kDefectRegions)
            addRect(0, r, RegionFunction::Defect, 3, 40, 0);
        build();
    }

    // The reference (with the part when dirty) turned by 1 degree about the
    // middle and moved by (6, -4).
    cv::Mat movedFrame(bool dirty) const
    {
        cv::Mat scene = reference.clone();
        if (dirty)
            cv::ellipse(scene, (kPart.tl() + kPart.br()) / 2, kPart.size() / 2, 0, 0, 360, cv::Scalar(250), cv::FILLED);
        cv::Mat motion = cv::getRotationMatrix2D(cv::Point2f(kFullWidth / 2.0f, kFullHeight / 2.0f), 1.0, 1.0);
        motion.at<double>(0, 2) += 6;
        motion.at<double>(1, 2) -= 4;
        cv::Mat moved;
        cv::warpAffine(scene, moved, motion, scene.size());
        return moved;
    }

    struct Verdict
    {
        int cameraOk = -1;
        std::vector<int> regionOk;
    };

    Verdict runOn(const cv::Mat &picture)
    {
        picture.copyTo(frame());
        cv::theRNG().state = 0xffffffff;
        run(0);
        Verdict v;
        v.cameraOk = view.cameraOk;
        for (int i = 0; i < params.regionCount[0]; ++i)
            v.regionOk.push_back(view.regionOk[slot(0, i)]);
        return v;
    }

    const cv::Mat reference = testscene::textured(cv::Size(kFullWidth, kFullHeight));
};

TEST_F(AlignedRun, CoarseToFineGivesThePlainVerdicts)
{
    const struct {
        int rotationCorrection;
        bool dirty;
        int cameraOk;
    } cases[] = {{10, false, 1}, {10, true, 0}, {0, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotationCorrection << (c.dirty ? ", dirty" : ", clean"));
        buildOperatorSetUp(c.rotationCorrection);
        ASSERT_TRUE(algorithm->aligners[0].coarseToFine());
        const cv::Mat picture = movedFrame(c.dirty);
        const Verdict fast = runOn(picture);
        algorithm->aligners[0].setCoarseToFine(false);
        const Verdict plain = runOn(picture);
        EXPECT_EQ(fast.cameraOk, c.cameraOk);
        EXPECT_EQ(fast.cameraOk, plain.cameraOk);
        EXPECT_EQ(fast.regionOk, plain.regionOk);
        if (c.dirty) {
            EXPECT_EQ(fast.regionOk[2], 0) << "the region with the part";
        }
    }
}

} // namespace
