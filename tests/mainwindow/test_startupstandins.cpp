#include "dialogseam.h"
#include "globals.h"
#include "mojuwizard.h"
#include "sysparam.h"
#include "systemhelpers.h"
#include "taskmanager.h"
#include "texttable.h"

#include "fakesyscmd.h"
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
    setScreenOffWriter(nullptr);
    DialogSeam::setWarnHandler(previous);
}
