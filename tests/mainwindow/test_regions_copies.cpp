// Region-set copies of saving and of the settings commit: cavity positions
// taking the product positions' regions by machine mode, and the masks
// between the detection and the editor copy.
#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/hosts/mainwindowsettingshost.h"
#include "mainwindow/regions/regioncopies.h"
#include "windowfixture.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr int kW = 320;
constexpr int kH = 240;

class RegionCopiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previousDetectCount = gDetectCount;
        gDetectCount = 4;
        view.allocateBuffers(kW, kH, false);
    }
    void TearDown() override { gDetectCount = previousDetectCount; }

    // Position d gets n regions, alternately rectangles and circles, whose
    // geometry and parameters carry the position's number.
    void fill(int d, int n)
    {
        set.clearRegionList(d);
        for (int i = 0; i < n; ++i) {
            auto shape = createROI(i % 2 ? kShapeCircle : kShapeRectangle);
            shape->setRect(10 + 20 * d, 10 + 30 * i, 16 + i, 16 + i);
            if (auto *circle = dynamic_cast<Circle *>(shape.get())) {
                circle->centreX = 40 + 20 * d;
                circle->centreY = 20 + 30 * i;
                circle->radius = 8;
                circle->applyCircleRule();
            }
            const int index = set.addRegion(d, std::move(shape));
            set.para1[d][index] = 100 * d + i;
            set.para2[d][index] = 200 * d + i;
            set.para3[d][index] = 300 * d + i;
            set.func[d][index] = (d + i) % 8;
            view.regionMasks[size_t(regionSlot(d, index))] = set.region(d, index)->mask();
        }
        set.reserved[d][0] = 900 + d;
    }

    void expectCopied(int from, int to)
    {
        ASSERT_EQ(set.regionCount[to], set.regionCount[from]);
        for (int j = 0; j < set.regionCount[from]; ++j) {
            SCOPED_TRACE(j);
            const ROIInterface *a = set.region(from, j);
            const ROIInterface *b = set.region(to, j);
            ASSERT_NE(b, nullptr);
            EXPECT_NE(a, b) << "a shape of its own";
            EXPECT_TRUE(a->equals(*b));
            EXPECT_EQ(set.shapeType[to][j], set.shapeType[from][j]);
            EXPECT_EQ(set.para1[to][j], set.para1[from][j]);
            EXPECT_EQ(set.para2[to][j], set.para2[from][j]);
            EXPECT_EQ(set.para3[to][j], set.para3[from][j]);
            EXPECT_EQ(set.func[to][j], set.func[from][j]);
            EXPECT_EQ(view.regionMasks[size_t(regionSlot(to, j))].data,
                      view.regionMasks[size_t(regionSlot(from, j))].data)
                << "the mask image is shared";
        }
        for (int j = set.regionCount[from]; j < kRegionsPerPosition; ++j)
            EXPECT_TRUE(view.regionMasks[size_t(regionSlot(to, j))].empty()) << "no mask left of a dropped region";
        EXPECT_EQ(set.reserved[to][0], 900 + to) << "reserved values stay";
    }

    ScopedWorkDir dir;
    CameraViewState view;
    DetectParam set{0};
    int previousDetectCount = 0;
};

class SettingsCommitCopies : public WindowFixture
{
};

} // namespace

TEST_F(RegionCopiesTest, CavityPositionsTakeTheProductPositionsByMachineMode)
{
    struct Case
    {
        const char *name;
        int machineMode;
        std::vector<std::pair<int, int>> copies; // from, to
    };
    const Case cases[] = {
        {"standard: 1 := 0", 0, {{0, 1}}},
        {"two-colour: 3 := 1, 2 := 0", 1, {{1, 3}, {0, 2}}},
        {"turntable: 3 := 1, 2 := 0", 2, {{1, 3}, {0, 2}}},
        {"another mode: nothing", 3, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(0, 3);
        fill(1, 2);
        fill(2, 5);
        fill(3, 1);
        set.output[0] = 4;
        set.output[2] = 6;
        RegionCopies::copyPara(set, view, c.machineMode);
        std::set<int> changed;
        for (const auto &copy : c.copies) {
            expectCopied(copy.first, copy.second);
            changed.insert(copy.second);
        }
        const int counts[] = {3, 2, 5, 1};
        for (int d = 0; d < 4; ++d)
            if (!changed.count(d)) {
                EXPECT_EQ(set.regionCount[d], counts[d]) << d;
            }
        EXPECT_EQ(set.output[0], 4) << "output lines are not copied";
        EXPECT_EQ(set.output[2], 6);
    }
}

TEST_F(RegionCopiesTest, MasksGoToTheEditorForThePositionsInUse)
{
    fill(0, 2);
    fill(3, 1);
    fill(5, 1); // beyond gDetectCount
    RegionCopies::masksToEditor(view);
    EXPECT_EQ(view.editRegionMasks[0].data, view.regionMasks[0].data);
    EXPECT_EQ(view.editRegionMasks[size_t(regionSlot(3, 0))].data, view.regionMasks[size_t(regionSlot(3, 0))].data);
    EXPECT_TRUE(view.editRegionMasks[size_t(regionSlot(5, 0))].empty());
}

TEST_F(RegionCopiesTest, MasksComeBackExceptForPositionsThatFollowAnother)
{
    struct Case
    {
        const char *name;
        int machineMode;
        int sync;
        int detectEnable0;
        std::set<int> kept;
    };
    const Case cases[] = {
        {"no cavity sync", 0, 0, 1, {}},
        {"standard with the product check on: odd positions follow", 0, 1, 1, {1, 3}},
        {"standard with the product check off", 0, 1, 0, {}},
        {"two-colour: 2 and 3 follow", 1, 1, 1, {2, 3}},
        {"turntable: 2 and 3 follow", 2, 1, 0, {2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SysParam param;
        param.machineMode = c.machineMode;
        param.syncCavityToProduct = c.sync;
        param.detectEnable[0] = c.detectEnable0;
        const cv::Mat detection(4, 4, CV_8UC1, cv::Scalar(1));
        for (int d = 0; d < kDetectPositions; ++d) {
            view.regionMasks[size_t(regionSlot(d, 0))] = detection;
            view.editRegionMasks[size_t(regionSlot(d, 0))] = cv::Mat(4, 4, CV_8UC1, cv::Scalar(2));
        }
        RegionCopies::masksFromEditor(view, param);
        for (int d = 0; d < kDetectPositions; ++d) {
            SCOPED_TRACE(d);
            const bool expectKept = c.kept.count(d) || d >= gDetectCount;
            EXPECT_EQ(view.regionMasks[size_t(regionSlot(d, 0))].data == detection.data, expectKept);
            if (d < gDetectCount) {
                EXPECT_EQ(RegionCopies::followsAnotherPosition(param, d), c.kept.count(d) == 1);
            }
        }
    }
}

TEST_F(SettingsCommitCopies, CavityRegionsAreCopiedBeforeTheRegionSetIsSaved)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    ASSERT_TRUE(w.startupComplete());
    CammerWidget *view = w.cameraView(0);
    ASSERT_NE(view, nullptr);
    DetectParam &set = *view->pDetectParam;
    gSysParam->machineMode = 0;
    set.clearRegionList(0);
    set.clearRegionList(1);
    auto shape = createROI(kShapeRectangle);
    shape->setRect(20, 30, 40, 50);
    set.addRegion(0, std::move(shape));
    set.func[0][0] = int(RegionFunction::WhiteArea);
    set.para3[0][0] = 4321;

    MainWindowSettingsHost host(w);
    ASSERT_TRUE(host.copyParaAndSave(0));
    ASSERT_EQ(set.regionCount[1], 1);
    EXPECT_EQ(QRect(*set.region(1, 0)), QRect(20, 30, 40, 50));

    DetectParam stored(0);
    ASSERT_TRUE(stored.load(*view));
    ASSERT_EQ(stored.regionCount[1], 1);
    EXPECT_EQ(stored.func[1][0], int(RegionFunction::WhiteArea));
    EXPECT_EQ(stored.para3[1][0], 4321);
}
