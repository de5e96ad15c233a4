#include "mainwindow/taskmanager.h"

#include "foundation/globals.h"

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
    connect(m_timer, SIGNAL(timeout()), this, SLOT(Repaint()));
}

void TaskManager::StartLoop()
{
    m_timer->start(100);
}

bool TaskManager::isRunning() const
{
    return m_timer->isActive();
}

void TaskManager::Repaint()
{
    if (!gMainWindow)
        return;
    // The dock's status text and the camera panel titles arrive with the
    // main window; until then there is nothing to repaint.
    ++m_ticks;
}
