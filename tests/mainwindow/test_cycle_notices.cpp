// Faults the operator must see: a camera that did not open, a camera back
// after a loss, a silent IO board and the simulated camera each hold the
// outputs with a standing notice (the most urgent one) that goes when the
// fault is over, and keep the screens from showing a release.
#include "test_cycle_fixture.h"

#include "mainwindow/cycle/cyclenotices.h"

namespace {

class CycleNotices : public CycleFixture
{
protected:
    void SetUp() override
    {
        CycleFixture::SetUp();
        settings.productCheck = 0;
        settings.detectEnable[0] = 0;
        state.curDetect = 1;
    }
    // The mould closes and opens again: a new cycle.
    void nextCycle()
    {
        port.inputs[0] = false;
        line.advance(300);
        setInput(0, true);
    }
};

TEST_F(CycleNotices, ACameraThatDidNotOpenHoldsAsALostCameraForTheWholeRun)
{
    controller->setMissingCameras(1);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        nextCycle();
        line.advance(1); // the re-run after the held clamp was committed
        EXPECT_EQ(camera(0).runs, 0) << "the cameras left do not decide alone";
        EXPECT_TRUE(port.clamp());
        EXPECT_TRUE(port.committed[1]) << "a camera absent for the run holds the ejector too";
        EXPECT_EQ(host.notice, uiText(39));
        EXPECT_EQ(run.interval, CycleController::kCameraLostTickMs);
        EXPECT_TRUE(state.outputsHeld);
    }
}

TEST_F(CycleNotices, ACameraBackAfterAGoodCheckHoldsWithANoticeUntilANewPictureIsJudged)
{
    nextCycle();
    ASSERT_FALSE(port.clamp()) << "a good cycle released the clamp";
    camera(0).isConnected = false;
    line.advance(600);
    EXPECT_EQ(host.notice, uiText(39));
    camera(0).isConnected = true;
    line.advance(600);
    EXPECT_TRUE(port.clamp());
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::CameraBack)) << "the machine stands; the operator sees why";
    EXPECT_TRUE(state.outputsHeld);
    EXPECT_EQ(host.logLines.count(cameraBackLogText(1)), 1) << "the reconnect is in the operation log once";
    line.advance(5000);
    EXPECT_TRUE(port.clamp()) << "nothing has looked into the mould since";
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::CameraBack));

    nextCycle();
    EXPECT_EQ(camera(0).runs, 2);
    EXPECT_FALSE(port.clamp()) << "the next cycle's good check releases again";
    line.advance(100);
    EXPECT_TRUE(host.notice.isEmpty());
    EXPECT_FALSE(state.outputsHeld);
}

TEST_F(CycleNotices, ACameraBackIsReleasedByAGoodCheckOnANewPictureOnly)
{
    // The countdown that was running through the loss judges a picture
    // taken after the camera came back: that is a new verdict.
    settings.trigInDelay[1] = 30;
    nextCycle();
    camera(0).isConnected = false;
    line.advance(100);
    camera(0).isConnected = true;
    line.advance(600);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::CameraBack));
    EXPECT_TRUE(port.clamp());
    line.advance(3000);
    EXPECT_EQ(camera(0).runs, 1);
    EXPECT_FALSE(port.clamp());
    EXPECT_TRUE(host.notice.isEmpty());

    // Leaving the region editor after sampling judges nothing new.
    camera(0).isConnected = false;
    line.advance(600);
    camera(0).isConnected = true;
    line.advance(600);
    controller->backTrain();
    EXPECT_TRUE(port.clamp());
}

TEST_F(CycleNotices, ASilentBoardStandsOnScreenAndTheMostUrgentNoticeWins)
{
    nextCycle();
    port.link = false;
    line.advance(100);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::IoBoardSilent));
    EXPECT_TRUE(state.outputsHeld);
    EXPECT_TRUE(port.clamp());
    // Without the product check nothing in a cycle allows the ejector again:
    // a passing fault leaves it as the cycle set it.
    EXPECT_FALSE(port.committed[1]);
    camera(0).isConnected = false;
    line.advance(600);
    EXPECT_EQ(host.notice, uiText(39)) << "a lost camera comes first";
    camera(0).isConnected = true;
    line.advance(600);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::IoBoardSilent));
    port.link = true;
    line.advance(100);
    EXPECT_EQ(host.notice, cycleNoticeText(CycleNotice::CameraBack));
    nextCycle();
    line.advance(100);
    EXPECT_TRUE(host.notice.isEmpty());
    EXPECT_FALSE(port.clamp());
    EXPECT_FALSE(port.committed[1]);
}

TEST(CycleNoticeTexts, EveryNoticeHasItsTextInChineseAndEnglish)
{
    fillTextTable();
    for (CycleNotice notice : {CycleNotice::CameraLost, CycleNotice::IoBoardSilent, CycleNotice::CameraBack,
                               CycleNotice::CycleTimeout, CycleNotice::NoCamera}) {
        SCOPED_TRACE(int(notice));
        const QString chinese = cycleNoticeText(notice, 0);
        const QString english = cycleNoticeText(notice, 1);
        EXPECT_FALSE(chinese.isEmpty());
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(chinese, english);
    }
    EXPECT_TRUE(cycleNoticeText(CycleNotice::None).isEmpty());
    EXPECT_TRUE(cameraBackLogText(2, 1).contains(QLatin1Char('2')));
    EXPECT_TRUE(camerasNotOpenedText({QStringLiteral("SERIAL-7")}, 0).contains(QStringLiteral("SERIAL-7")));
}

} // namespace
