// The operator actions on the built main window: a touch on a dark screen
// only lights it, the quiet time switches the back-light off through the
// command layer, the password prompt decides the level, view modes reach
// the dock and the side menu.
#include "windowfixture.h"

#include "foundation/sysparam.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "platform/syscmd/fakesyscmd.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

int backlightWrites(const SysCmd::ScopedFakeRunner &commands, const QByteArray &value)
{
    int count = 0;
    for (const auto &write : commands->writes())
        if (write.first.contains("bl_power") && write.second == value)
            ++count;
    return count;
}

} // namespace

TEST_F(WindowFixture, QuietTimeDarkensAndTheWakingTouchIsConsumed)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    gSysParam->screenOffTime = 60;
    gSysParam->autoLogoutTime = 30;
    w.TimerLCD();
    EXPECT_EQ(w.screenOff, 1);
    EXPECT_EQ(backlightWrites(commands, "1\n"), 1);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(w.onApplicationPress(w.dock->startStopButton(), &press)) << "the waking touch reaches no widget";
    EXPECT_EQ(w.screenOff, 0);
    EXPECT_EQ(backlightWrites(commands, "0\n"), 1);
    EXPECT_TRUE(w.lcdTimer->isActive());
    EXPECT_EQ(w.lcdTimer->interval(), 60000);
    EXPECT_EQ(w.logoutTimer->interval(), 30000);
    // The screen is lit: the next touch is delivered.
    EXPECT_FALSE(w.onApplicationPress(w.dock->startStopButton(), &press));
    destroyWindow();
}

TEST_F(WindowFixture, PasswordPromptDecidesTheLevelAndLogoutClearsIt)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    int prompts = 0;
    const auto previous = OperatorActions::setPasswordPrompt([&] { ++prompts; });
    gSysParam->passwordEnabled = 1;
    w.AccessLevel = 0;
    EXPECT_EQ(w.CheckOperatorLevel(), 0);
    EXPECT_EQ(prompts, 1);
    OperatorActions::setPasswordPrompt([&] { ++prompts; w.setAccessLevel(1); });
    EXPECT_EQ(w.CheckOperatorLevel(), 1);
    EXPECT_EQ(w.CheckOperatorLevel(), 1);
    EXPECT_EQ(prompts, 2);
    w.TimerLogout();
    EXPECT_EQ(w.AccessLevel, 0);
    gSysParam->passwordEnabled = 0;
    EXPECT_EQ(w.CheckOperatorLevel(), 2);
    EXPECT_EQ(w.AccessLevel, 0);
    EXPECT_EQ(prompts, 2);
    OperatorActions::setPasswordPrompt(previous);
    destroyWindow();
}

TEST_F(WindowFixture, ViewModesHideTheDockAndTurnTheSideMenu)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    w.show();
    const struct { int mode; bool dock; int page; } cases[] = {{2, false, 1}, {0, true, 0}, {3, false, 1}, {1, true, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        w.SetViewMode(c.mode);
        EXPECT_EQ(w.dock->isVisible(), c.dock);
        EXPECT_EQ(w.sideMenu->stack()->currentIndex(), c.page);
    }
    w.shownCamera = 0;
    w.ChangeCammer();
    EXPECT_EQ(w.cameraBox->shownCamera(), 0);
    destroyWindow();
}

TEST_F(WindowFixture, ManualCaptureButtonsPassTheGatesBeforeTheCycle)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    ASSERT_NE(w.cameraView(0), nullptr);
    const struct
    {
        const char *name;
        int position;
        int productCheck;
        int viewMode;
        bool warned;
        bool requested;
    } cases[] = {
        {"cavity capture", 1, 0, ViewNormal, false, true},
        {"product capture with the check on", 0, 1, ViewNormal, false, true},
        {"product capture with the check off", 0, 0, ViewNormal, true, false},
        {"editor on screen", 1, 1, ViewEditing, false, false},
        {"editor on screen, product check off: still silent", 0, 0, ViewEditing, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        w.SetViewMode(c.viewMode);
        gSysParam->productCheck = c.productCheck;
        w.manualDetect = gDetectCount;
        w.cameraView(0)->detectDone.fill(true);
        // The side menu's own button, as the operator presses it.
        auto *button = w.sideMenu->mainPage()->findChild<QAbstractButton *>(
            c.position == 1 ? QStringLiteral("pBtnCavityManual") : QStringLiteral("pBtnProductManual"));
        ASSERT_NE(button, nullptr);
        if (c.viewMode == ViewNormal)
            button->click();
        else
            w.SlotManualTrig(c.position); // the button is off screen with the editor page
        EXPECT_EQ(warnings, c.warned ? QStringList{QStringLiteral("警告：成品检测没有启用！")} : QStringList{});
        EXPECT_EQ(w.manualDetect, c.requested ? c.position : gDetectCount);
        EXPECT_EQ(w.cameraView(0)->detectDone[0], !c.requested) << "a capture releases no camera it does not run";
    }
    w.SetViewMode(ViewNormal);
    destroyWindow();
}

TEST_F(WindowFixture, ATappedCameraStaysAloneThroughTheViewModes)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    w.show();
    ASSERT_GE(w.cameraBox->cameraCount(), 2) << "the simulated camera's devices";
    const int last = w.cameraBox->cameraCount() - 1;
    w.cameraBox->slotChangeCameraLayout(last); // as a tap on its picture
    EXPECT_EQ(w.shownCamera, last);
    for (int mode : {ViewResult, ViewNormal}) {
        SCOPED_TRACE(mode);
        w.SetViewMode(mode);
        for (int c = 0; c <= last; ++c)
            EXPECT_EQ(w.cameraBox->dataWidget(c)->isVisible(), c == last) << c;
    }
    w.cameraBox->slotChangeCameraLayout(-1); // "所有相机"
    EXPECT_EQ(w.shownCamera, gCameraCount);
    destroyWindow();
}
