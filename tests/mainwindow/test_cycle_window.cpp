// The running main window cycles for real: an edge on the mould-open input at
// the IO board simulator runs the product and the cavity check on the
// stand-in camera, counts one cycle and releases the clamp at the board.
#include "windowfixture.h"

#include "foundation/sysparam.h"
#include "machine/controlport.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/mojuwizard.h"
#include "records/counters.h"

#include "ioboardsim.h"

namespace {

TEST_F(WindowFixture, MouldOpenAtTheBoardRunsACycleAndReleasesTheClamp)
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
    ASSERT_TRUE(waitFor([&] { return gCycleCount == cyclesBefore + 1; }, 20000));
    EXPECT_TRUE(waitFor([&] { return (board.outputs() & clampBit) != heldLevel; }))
        << "the good cavity check releases the clamp at the board";
    EXPECT_EQ(w.runState, int(RunDetecting));
    EXPECT_NE(w.viewMode, int(ViewNgAlarm));
    EXPECT_FALSE(w.cycle()->ioLinkDown());
    board.setInput(0, false);
    destroyWindow();
    board.stop();
}

} // namespace
