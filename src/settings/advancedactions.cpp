#include "settings/advancedactions.h"

#include <QDebug>

namespace {
void notAvailable(const char *action)
{
    qInfo().noquote() << "AdvancedActions:" << action << "is not available in this build";
}

AdvancedActions s_default;
AdvancedActions *s_installed = nullptr;
} // namespace

int AdvancedActions::backupGroup(const QString &name, const std::function<void()> &, QWidget *)
{
    qInfo().noquote() << "AdvancedActions: backup of group" << name << "is not available in this build";
    return -1;
}
void AdvancedActions::restoreGroup(const QString &, QWidget *) { notAvailable("group restore"); }
bool AdvancedActions::deleteGroup(const QString &, QWidget *)
{
    notAvailable("group delete");
    return false;
}
void AdvancedActions::exportData(QWidget *) { notAvailable("export"); }
void AdvancedActions::updateApp(QWidget *) { notAvailable("update"); }
void AdvancedActions::exitSystem(const std::function<void()> &, QWidget *) { notAvailable("exit"); }
void AdvancedActions::modifyTime(const std::function<void()> &, QWidget *) { notAvailable("time setting"); }
void AdvancedActions::calibrateTouch(QWidget *) { notAvailable("touch calibration"); }
void AdvancedActions::restoreFactory(QWidget *) { notAvailable("factory reset"); }
bool AdvancedActions::versionLibrary(QWidget *)
{
    notAvailable("version library");
    return true;
}

AdvancedActions &advancedActions()
{
    return s_installed ? *s_installed : s_default;
}

AdvancedActions *setAdvancedActions(AdvancedActions *actions)
{
    AdvancedActions *previous = s_installed;
    s_installed = actions;
    return previous;
}
