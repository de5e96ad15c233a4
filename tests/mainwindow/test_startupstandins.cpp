#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "mainwindow/mojuwizard.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "mainwindow/taskmanager.h"
#include "foundation/texttable.h"

#include "platform/syscmd/fakesyscmd.h"
#include "workdir.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(TaskManagerStandIn, OneInstanceWhoseTimerWaitsForStartLoop)
{
    TaskManager *first = TaskManager::instance(nullptr);
    EXPECT_EQ(TaskManager::instance(nullptr), first);
    EXPECT_EQ(gTaskManager, first);
    EXPECT_FALSE(first->isRunning());
    first->StartLoop();
    EXPECT_TRUE(first->isRunning());
}

TEST(MoJuWizardStandIn, ReplacesMissingParameterFilesAfterAWarning)
{
    ScopedWorkDir dir;
    fillTextTable();
    ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", QByteArray()));
    ASSERT_TRUE(dir.write("paraGroup/default/SN.db", QByteArray()));
    QStringList warned;
    const auto previous = DialogSeam::setWarnHandler([&](const QString &t, QWidget *) { warned << t; });

    MoJuWizard window;
    EXPECT_EQ(warned, (QStringList{"系统参数文件错误，请还原\n参数组或联系供应商！", uiText(160)}));
    EXPECT_TRUE(QFile::exists("PARAM.db"));
    EXPECT_TRUE(QFile::exists("SN.db"));
    EXPECT_NE(gSysParam, nullptr);
    EXPECT_GT(gScreenWidth, 0);

    // The back-light reaches the window's flag through the helper's writer.
    SysCmd::ScopedFakeRunner fake;
    setBacklight(false);
    EXPECT_EQ(window.screenOff, 1);
    setBacklight(true);
    EXPECT_EQ(window.screenOff, 0);
    DialogSeam::setWarnHandler(previous);
}

TEST(MoJuWizardStandIn, AGoneWindowTakesItsScreenOffWriterAlong)
{
    ScopedWorkDir dir;
    fillTextTable();
    const auto previous = DialogSeam::setWarnHandler([](const QString &, QWidget *) {});
    {
        MoJuWizard window;
    }
    EXPECT_FALSE(setScreenOffWriter(nullptr)) << "setBacklight would write into a destroyed window";
    DialogSeam::setWarnHandler(previous);
}

TEST(MoJuWizardStandIn, WithoutFactoryFilesNoEmptyParameterFileIsLeftBehind)
{
    ScopedWorkDir dir; // no ./paraGroup/default
    fillTextTable();
    QStringList warned;
    const auto previous = DialogSeam::setWarnHandler([&](const QString &t, QWidget *) { warned << t; });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        warned.clear();
        MoJuWizard window;
        // An empty file made by SQLite would pass for a good one next time.
        EXPECT_FALSE(QFile::exists("PARAM.db"));
        EXPECT_FALSE(QFile::exists("SN.db"));
        EXPECT_EQ(warned.size(), 2) << "every start warns while the files are missing";
    }
    DialogSeam::setWarnHandler(previous);
}
