#include "mainwindow/taskmanager.h"

#include "foundation/globals.h"
#include "mainwindow/mojuwizard.h"

#include <QTimer>

TaskManager *TaskManager::instance(QObject *parent)
{
    if (!gTaskManager)
        gTaskManager = new TaskManager(parent);
    return gTaskManager;
}

TaskManager::TaskManager(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    // Queued: a repaint never runs inside whatever the timer interrupted.
    connect(m_timer, &QTimer::timeout, this, &TaskManager::SlotLoopShowTask, Qt::QueuedConnection);
}

void TaskManager::StartLoop()
{
    m_timer->start(100);
}

bool TaskManager::isRunning() const
{
    return m_timer->isActive();
}

void TaskManager::SlotLoopShowTask()
{
    if (!gMainWindow)
        return;
    ++m_ticks;
    gMainWindow->refreshScreen();
}
