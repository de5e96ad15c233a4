#include "settings/cameraorder.h"

#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "settings/settingshost.h"
#include "settings/settingsresources.h"

#include <QDebug>

CameraOrderModel::CameraOrderModel(int cameraCount)
{
    const int count = qBound(1, cameraCount, kCameraOrderSlots);
    m_targets.resize(count);
    for (int k = 0; k < count; ++k)
        m_targets[k] = k;
}

int CameraOrderModel::target(int row) const
{
    return row >= 0 && row < cameraCount() ? m_targets[row] : -1;
}

void CameraOrderModel::setTarget(int row, int target)
{
    if (row < 0 || row >= cameraCount() || target < 0 || target >= cameraCount())
        return;
    m_targets[row] = target;
}

int CameraOrderModel::firstDuplicate() const
{
    const int n = cameraCount();
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (m_targets[i] == m_targets[j])
                return m_targets[i];
        }
    }
    return -1;
}

QString CameraOrderModel::duplicateText(int target)
{
    return uiText(361).arg(target + 1);
}

QString cameraSerialsFailedText(int language)
{
    return language == 1 ? QStringLiteral("Error: the camera order could not be saved to SN.db!")
                         : QString::fromUtf8("错误：相机顺序无法保存到SN.db！");
}

CameraOrderModel::Confirm CameraOrderModel::confirm(SettingsHost &host, QWidget *parent)
{
    const int duplicate = firstDuplicate();
    if (duplicate >= 0) {
        DialogSeam::warn(duplicateText(duplicate), parent);
        return Confirm::Duplicate;
    }
    for (int k = 0; k < cameraCount(); ++k)
        gCameraOrder[k] = m_targets[k];
    if (!host.saveCameraSerials(gCameraOrder)) {
        qCritical() << "CameraOrderModel::confirm: the camera serials were not saved";
        DialogSeam::warn(cameraSerialsFailedText(CurrentLanguage), parent);
        return Confirm::SaveFailed;
    }
    return Confirm::Saved;
}
