#pragma once
// Repaints the status texts every 100 ms once StartLoop has run. One
// instance, gTaskManager, created on first use.
#include <QObject>

class QTimer;

class TaskManager : public QObject
{
    Q_OBJECT
public:
    static TaskManager *instance(QObject *parent = nullptr);
    void StartLoop();
    bool isRunning() const;
    // Passes of SlotLoopShowTask that found the main window.
    int ticks() const { return m_ticks; }

public slots:
    void SlotLoopShowTask();

private:
    explicit TaskManager(QObject *parent);
    QTimer *m_timer;
    int m_ticks = 0;
};
