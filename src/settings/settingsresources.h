#pragma once
// What the settings subsystem prepares once while the main window is built,
// right after the Modbus server: the connection "dbList" of the
// operation-record tab (registered, not opened), the parameter-group folder
// "./paraGroup" and the identity camera order. GUI thread only.
#include "foundation/sysparam.h"

#include <QSqlDatabase>

namespace SettingsResources {
constexpr const char *kRecordListConnection = "dbList";
constexpr const char *kCameraOrderTitle = "相机排序";

// Entry k := k for k < cameraCount, later entries 0; logs the camera-order
// dialog's opening line ("open dialog:" and its title).
void setIdentityCameraOrder(int cameraCount);
} // namespace SettingsResources

class SettingsPreparation
{
public:
    // Registers "dbList" (reusing a registration that exists), makes
    // "./paraGroup" when missing and sets the identity camera order.
    explicit SettingsPreparation(int cameraCount);

    // The handle kept for the whole run, so the registration stays.
    QSqlDatabase recordList() const { return m_recordList; }

private:
    QSqlDatabase m_recordList;
};
