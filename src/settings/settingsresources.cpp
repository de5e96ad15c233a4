#include "settings/settingsresources.h"

#include "foundation/sqlhelper.h"
#include "settings/paramgroups.h"

#include <QDebug>
#include <QDir>

namespace SettingsResources {

void setIdentityCameraOrder(int cameraCount)
{
    // The camera-order dialog, built hidden at start-up, did this and logged
    // its opening line; the log keeps that line.
    qInfo().noquote() << "open dialog:" << kCameraOrderTitle;
    for (int k = 0; k < kCameraOrderSlots; ++k)
        gCameraOrder[k] = k < cameraCount ? k : 0;
}

} // namespace SettingsResources

SettingsPreparation::SettingsPreparation(int cameraCount)
{
    const char *name = SettingsResources::kRecordListConnection;
    m_recordList = SqlHelper::sqliteConnection({name});
    QDir().mkpath(ParamGroups::kGroupRoot);
    SettingsResources::setIdentityCameraOrder(cameraCount);
}
