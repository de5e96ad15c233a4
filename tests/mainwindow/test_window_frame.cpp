// The frame's own wiring: every timer made once as a child of the window
// with its single-shot kind, the cycle's picture hand-over refusing a
// picture without a buffer, the service login, and the advanced page's
// actions living exactly as long as the window.
#include "windowfixture.h"

#include "mainwindow/hosts/windowcyclehost.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "records/imagehandover.h"
#include "settings/advancedactions.h"
#include "settings/maintenanceflows.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

TEST_F(WindowFixture, EveryTimerIsMadeOnceAsAChildOfTheWindow)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    const WindowTimers &t = w.timers();
    // stops: its receiver stops it when it fires (checked below).
    struct Entry
    {
        const char *name;
        QTimer *timer;
        bool singleShot;
        bool stops;
    };
    std::vector<Entry> entries = {
        {"runTimer", t.runTimer, true, false},
        {"showTimer", t.showTimer, false, true},
        {"inCheckTimer", t.inCheckTimer, false, false},
        {"drawHintTimer", t.drawHintTimer, false, true},
        {"ngPulseTimer", t.ngPulseTimer, true, true},
        {"outNgTimer", t.outNgTimer, false, true},
        {"notAllowCloseTimer", t.notAllowCloseTimer, false, true},
        {"notAllowThimbleTimer", t.notAllowThimbleTimer, false, true},
        {"logoutTimer", t.logoutTimer, false, true},
        {"checkDateTimer", t.checkDateTimer, false, false},
        {"lcdTimer", t.lcdTimer, false, true},
    };
    for (int k = 0; k < kMaxPositions; ++k) {
        entries.push_back({"checkInputTimers", t.checkInputTimers[k], false, true});
        entries.push_back({"countdownTimers", t.countdownTimers[k], false, false});
        entries.push_back({"productSignalTimers", t.productSignalTimers[k], false, true});
    }
    QSet<QTimer *> distinct;
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        ASSERT_NE(e.timer, nullptr);
        EXPECT_EQ(e.timer->parent(), &w);
        EXPECT_EQ(e.timer->isSingleShot(), e.singleShot);
        EXPECT_EQ(e.timer->timerType(), Qt::CoarseTimer);
        distinct.insert(e.timer);
    }
    EXPECT_EQ(distinct.size(), 35);
    EXPECT_EQ(w.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).size(), 35);

    // Each timer that its receiver stops reaches its own receiver: fired
    // alone, it stops and every other one runs on.
    std::vector<Entry> stoppers;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(stoppers), [](const Entry &e) { return e.stops; });
    t.runTimer->stop();
    for (const Entry &fired : stoppers) {
        SCOPED_TRACE(testing::Message() << fired.name << " " << (&fired - stoppers.data()));
        for (const Entry &e : stoppers)
            e.timer->start(60000);
        ASSERT_TRUE(QMetaObject::invokeMethod(fired.timer, "timeout", Qt::DirectConnection));
        for (const Entry &e : stoppers)
            EXPECT_EQ(e.timer->isActive(), e.timer != fired.timer) << e.name;
    }
    for (const Entry &e : stoppers)
        e.timer->stop();
    destroyWindow();
}

// The cycle hands a picture to the image thread only where a buffer was
// allocated: the thread would otherwise save a picture of no bytes.
TEST_F(WindowFixture, ThePictureHandOverMarksOnlyAllocatedBuffers)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    ASSERT_GT(gCameraCount, 0);
    ASSERT_LT(gCameraCount, kHandoverCameras);
    WindowCycleHost host(w);
    struct Case
    {
        int camera, position;
        bool ng, ok, marked;
    };
    const Case cases[] = {{0, 0, true, false, true},
                          {0, 1, false, true, true},
                          {gCameraCount, 0, true, false, false} /* not opened */,
                          {0, kHandoverPositions - 1, true, true, false} /* position unused */};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " " << c.position);
        std::memset(gImagePending, 0, sizeof gImagePending);
        host.handOverPictures(c.camera, c.position, c.ng, c.ok);
        EXPECT_EQ(gImagePending[c.camera][c.position][kNgSlot], c.marked && c.ng ? 1 : 0);
        EXPECT_EQ(gImagePending[c.camera][c.position][kOkSlot], c.marked && c.ok ? 1 : 0);
    }
    std::memset(gImagePending, 0, sizeof gImagePending);
    destroyWindow();
}

// The service login: a service level passes at once; otherwise the password
// box is asked and only the service code passes.
TEST_F(WindowFixture, TheAdminCheckAsksUnlessTheServiceLevelIsSet)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    struct Case
    {
        int before, entered;
        bool asked, passes;
    } cases[] = {{2, -1, false, true}, {0, 2, true, true}, {1, 2, true, true}, {0, 1, true, false}, {1, 0, true, false},
                 {0, -1, true, false} /* cancelled */};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " " << c.entered);
        bool asked = false;
        const auto previous = OperatorActions::setPasswordPrompt([&] {
            asked = true;
            if (c.entered >= 0)
                w.setAccessLevel(c.entered);
        });
        w.setAccessLevel(c.before);
        EXPECT_EQ(w.CheckAdminLevel(), c.passes);
        EXPECT_EQ(asked, c.asked);
        OperatorActions::setPasswordPrompt(previous);
    }
    destroyWindow();
}

TEST_F(WindowFixture, TheMaintenanceActionsLiveAsLongAsTheWindow)
{
    copyFactoryFiles(true);
    buildWindow();
    EXPECT_NE(dynamic_cast<MaintenanceFlows *>(&advancedActions()), nullptr);
    destroyWindow();
    EXPECT_EQ(dynamic_cast<MaintenanceFlows *>(&advancedActions()), nullptr)
        << "nothing may call into a window that is gone";
}

} // namespace
