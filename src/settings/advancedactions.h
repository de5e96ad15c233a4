#pragma once
// The maintenance actions behind the advanced page's buttons (parameter
// groups, export, update, exit, clock, touch calibration, factory reset,
// version library). The page calls them through this interface, so the page
// does not depend on how they are done; until an implementation is
// installed, each one only logs that it is not available.
#include <QString>
#include <functional>

class QWidget;

class AdvancedActions
{
public:
    virtual ~AdvancedActions() = default;
    // storeAndCommit stores every page and commits the working copy; the
    // backup, exit and the clock change run it first.
    // Returns the backed-up group's index, which the current settings now
    // hold, or -1 when nothing was backed up.
    virtual int backupGroup(const QString &name, const std::function<void()> &storeAndCommit, QWidget *page);
    virtual void restoreGroup(const QString &name, QWidget *page);
    // True when the group is gone.
    virtual bool deleteGroup(const QString &name, QWidget *page);
    virtual void exportData(QWidget *page);
    virtual void updateApp(QWidget *page);
    virtual void exitSystem(const std::function<void()> &storeAndCommit, QWidget *page);
    virtual void modifyTime(const std::function<void()> &storeAndCommit, QWidget *page);
    virtual void calibrateTouch(QWidget *page);
    virtual void restoreFactory(QWidget *page);
    // True when the button may be used again afterwards.
    virtual bool versionLibrary(QWidget *page);
};

// The installed actions; never null (the logging default when none is
// installed).
AdvancedActions &advancedActions();
// Installs actions (not owned); null restores the default. Returns the
// previous one (null for the default).
AdvancedActions *setAdvancedActions(AdvancedActions *actions);
