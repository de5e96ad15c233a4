// The running main window cycles for real: an edge on the mould-open input at
// the IO board simulator runs the product and the cavity check on the
// simulated camera and counts one cycle, but the stored pictures of a camera
// that does not exist never release the clamp at the board. A camera found
// but not opened holds as a lost one; the stop-detection password is asked
// with password protection off; an output change re-runs the tick.
#include "windowfixture.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/cycle/cyclenotices.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "mainwindow/windowglobals.h"
#include "platform/mvsdk/mvstandin.h"
#include "records/counters.h"
#include "widgets/warnbox.h"

#include "ioboardsim.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

camsim::DeviceModel virtualCamera(const char *serial)
{
    return camsim::DeviceModel{serial, "MV-CA013-20GM", "Hikrobot", 640, 480, false};
}

TEST_F(WindowFixture, OnTheSimulatedCameraACycleRunsButTheBoardStaysHeld)
{
    copyFactoryFiles(true);
    IoBoardSim board;
    ASSERT_TRUE(board.start(1, dir.path().toStdString())) << board.errorText();
    MoJuWizard &w = buildWindow();
    ASSERT_NE(w.cycle(), nullptr);
    gControlPort->startIoThread();
    const int clampBit = 1;
    const int heldLevel = gSysParam->outputInitial[0] != 0 ? 0 : clampBit;
    ASSERT_TRUE(waitFor([&] { return board.outputs() >= 0 && (board.outputs() & clampBit) == heldLevel; }))
        << "after start-up the clamp is held until a cavity check passes";
    const int cyclesBefore = gCycleCount;

    board.setInput(0, true);
    ASSERT_TRUE(waitFor([&] { return gCycleCount == cyclesBefore + 1; }, 20000)) << "detection runs";
    EXPECT_FALSE(waitFor([&] { return (board.outputs() & clampBit) != heldLevel; }, 1500))
        << "the stored pictures of no camera released the clamp at the board";
    EXPECT_EQ(w.cycleState().runState, int(RunDetecting));
    EXPECT_NE(w.cycleState().viewMode, int(ViewNgAlarm));
    EXPECT_FALSE(w.cycle()->ioLinkDown());
    EXPECT_TRUE(w.cycleState().outputsHeld);
    EXPECT_EQ(w.cycle()->notice(), CycleNotice::NoCamera);
    ASSERT_NE(gInitBox, nullptr);
    EXPECT_TRUE(gInitBox->isVisible());
    EXPECT_EQ(gInitBox->text(), cycleNoticeText(CycleNotice::NoCamera));
    board.setInput(0, false);
    destroyWindow();
    board.stop();
}

TEST_F(WindowFixture, ACameraFoundButNotOpenedIsWarnedOnceAndHoldsAsALostCamera)
{
    copyFactoryFiles(true);
    writeSerials({"SERIAL-0001", "SERIAL-0002", "0", "0", "0", "0", "0", "0"});
    mvsim::bus().plug(virtualCamera("SERIAL-0001"));
    mvsim::bus().plug(virtualCamera("SERIAL-0002"))->failNextOpens(1000);
    MoJuWizard &w = buildWindow();
    ASSERT_TRUE(w.startupComplete());
    EXPECT_FALSE(gSimulatedCamera);
    EXPECT_EQ(gCameraCount, 1);
    EXPECT_EQ(warnings.count(camerasNotOpenedText({"SERIAL-0002"})), 1) << warnings.join("|").toStdString();
    for (int tick = 0; tick < 3; ++tick)
        w.Run();
    EXPECT_EQ(w.cycle()->notice(), CycleNotice::CameraLost);
    EXPECT_TRUE(w.cycle()->outputsUntrusted());
    EXPECT_TRUE(gControlPort->testBit(true, 0) == (gSysParam->outputInitial[0] == 0)) << "clamp held at the board word";
    EXPECT_EQ(gInitBox->text(), uiText(39));
    EXPECT_EQ(warnings.count(camerasNotOpenedText({"SERIAL-0002"})), 1) << "warned once, at start-up";
}

// The operator kept the serials when asked about the changed count: the
// saved camera that is not there holds the mould as a lost one.
TEST_F(WindowFixture, ASavedCameraThatIsNotThereHoldsAsALostCamera)
{
    copyFactoryFiles(true);
    writeSerials({"SERIAL-0001", "SERIAL-0002", "0", "0", "0", "0", "0", "0"});
    mvsim::bus().plug(virtualCamera("SERIAL-0001"));
    answer = 0;
    MoJuWizard &w = buildWindow();
    ASSERT_TRUE(w.startupComplete());
    EXPECT_EQ(questions, QStringList{uiText(360)});
    EXPECT_EQ(warnings.count(camerasNotOpenedText({"SERIAL-0002"})), 1);
    w.Run();
    EXPECT_EQ(w.cycle()->notice(), CycleNotice::CameraLost);
    EXPECT_TRUE(w.cycleState().outputsHeld);
}

TEST_F(WindowFixture, TheStopPasswordIsAskedWithPasswordProtectionOff)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    gSysParam->passwordEnabled = 0;
    gSysParam->stopDetectPassword = 1;
    answer = 1;
    const int questionsBefore = questions.size();
    int prompts = 0;
    const auto previous = OperatorActions::setPasswordPrompt([&] { ++prompts; });
    w.SlotStartStop();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(w.cycleState().runState, int(RunDetecting)) << "a refused password stops nothing";
    EXPECT_EQ(questions.size(), questionsBefore);
    OperatorActions::setPasswordPrompt([&] {
        ++prompts;
        w.setAccessLevel(1);
    });
    w.SlotStartStop();
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(w.cycleState().runState, int(RunStopped));
    OperatorActions::setPasswordPrompt(previous);
}

TEST_F(WindowFixture, AnOutputChangeCommittedInATickRunsItAgainAfterOneMillisecond)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    w.timers().runTimer->stop();
    const bool alarm = gControlPort->testBit(true, 2) != (gSysParam->outputInitial[2] != 0);
    gControlPort->setOutput(2, !alarm);
    w.Run(); // the tick commits the changed word
    EXPECT_EQ(w.timers().runTimer->interval(), CycleController::kTickMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(w.timers().runTimer->isActive());
    EXPECT_EQ(w.timers().runTimer->interval(), CycleController::kDeferredTickMs) << "the 1 ms re-run was overwritten";
}

} // namespace
