#include "foundation/globals.h"
#include "mainwindow/taskmanager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

TEST(TaskManager, OneInstanceWhoseTimerWaitsForStartLoop)
{
    TaskManager *first = TaskManager::instance(nullptr);
    EXPECT_EQ(TaskManager::instance(nullptr), first);
    EXPECT_EQ(gTaskManager, first);
    EXPECT_FALSE(first->isRunning());
    first->StartLoop();
    EXPECT_TRUE(first->isRunning());

    // Without a main window the repaint pass does nothing.
    ASSERT_EQ(gMainWindow, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    EXPECT_EQ(first->ticks(), 0);
}
