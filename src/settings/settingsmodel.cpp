#include "settings/settingsmodel.h"

#include "foundation/dialogseam.h"
#include "foundation/settingsstore.h"
#include "foundation/texttable.h"
#include "records/counters.h"
#include "settings/maintenance.h"
#include "settings/settingshost.h"


namespace {
constexpr int kPasswordBytesKept = 32;
const char *const kCountersClearedLine = "检测计数已被清零";
} // namespace

SettingsModel::SettingsModel(SysParam &current, SysParam &working, SettingsHost &host)
    : m_current(current), m_working(working), m_host(host)
{
}

void SettingsModel::beginEditing()
{
    m_working = m_current;
}

void SettingsModel::abandonEditing()
{
    revertCameraDrivers(m_current, m_working, m_host);
    m_working = m_current;
}

int &SettingsModel::cameraValue(SysParam &p, int camera, CameraRow row)
{
    const int c = qBound(0, camera, SysParam::kCameras - 1);
    switch (row) {
    case CameraRow::Exposure:
        return p.exposeTime[c];
    case CameraRow::Gain:
        return p.adjustPlus[c];
    case CameraRow::Sharpness:
        return p.sharp[c];
    case CameraRow::Contrast:
        return p.contrast[c];
    case CameraRow::Gamma:
        break;
    }
    return p.gamma[c];
}

int SettingsModel::cameraValue(int camera, CameraRow row) const
{
    return cameraValue(const_cast<SysParam &>(m_working), camera, row);
}

static CameraSetting settingOf(CameraRow row)
{
    switch (row) {
    case CameraRow::Exposure:
        return CameraSetting::Exposure;
    case CameraRow::Gain:
        return CameraSetting::Gain;
    case CameraRow::Sharpness:
        return CameraSetting::Sharpness;
    case CameraRow::Contrast:
        return CameraSetting::Contrast;
    case CameraRow::Gamma:
        break;
    }
    return CameraSetting::Gamma;
}

void SettingsModel::setCameraValue(int camera, CameraRow row, int value)
{
    if (camera < 0 || camera >= SysParam::kCameras)
        return;
    cameraValue(m_working, camera, row) = value;
    if (camera < m_host.cameraCount())
        m_host.applyCameraSetting(camera, settingOf(row), true);
}

void SettingsModel::setMirror(int camera, bool horizontal, bool on)
{
    if (camera < 0 || camera >= SysParam::kCameras)
        return;
    (horizontal ? m_working.mirrorH : m_working.mirrorV)[camera] = on ? 1 : 0;
    if (camera < m_host.cameraCount())
        m_host.applyCameraSetting(camera, CameraSetting::Mirror, true);
}

void SettingsModel::setAutoShading(bool on)
{
    m_working.autoShading = on ? 1 : 0;
    const int cameras = qBound(0, m_host.cameraCount(), SysParam::kCameras);
    for (int i = 0; i < cameras; ++i)
        m_host.applyCameraSetting(i, CameraSetting::Hdr, true);
}

void SettingsModel::setColorCamera(int camera, bool on)
{
    if (camera >= 0 && camera < SysParam::kCameras)
        m_working.colorCamera[camera] = on ? 1 : 0;
}

int SettingsModel::startCamera()
{
    const int count = m_host.cameraCount();
    int camera = m_host.shownCamera();
    if (camera < 0 || camera >= count)
        camera = 0;
    m_host.showCamera(camera);
    return camera;
}

int SettingsModel::nextCamera(int camera)
{
    const int count = m_host.cameraCount();
    int next = camera + 1;
    if (next >= count || next < 0)
        next = 0;
    m_host.showCamera(next);
    return next;
}

bool SettingsModel::detailedParamsForced(const SysParam &p)
{
    return p.enableSpot || p.enableWhiteArea || p.enableBlackArea || p.enableWhiteCount || p.temperatureAlarm;
}

void SettingsModel::setFifthOutputInitial(SysParam &p, int level)
{
    for (int i = 4; i < 10; ++i)
        p.outputInitial[i] = level;
}

SettingsModel::PasswordChange SettingsModel::changePassword(const QString &password, const QString &confirmation,
                                                            QWidget *parent)
{
    if (password.isEmpty() || confirmation.isEmpty()) {
        DialogSeam::warn(uiText(278), parent);
        return PasswordChange::Empty;
    }
    if (password != confirmation) {
        DialogSeam::warn(uiText(280), parent);
        return PasswordChange::Mismatch;
    }
    m_working.setPasswordBytes(password.toLatin1().left(kPasswordBytesKept));
    DialogSeam::warn(uiText(279), parent);
    return PasswordChange::Changed;
}

QString counterFileFailedText(int language)
{
    return language == 1 ? QStringLiteral("Error: the counters could not be written to count.txt!")
                         : QString::fromUtf8("错误：计数无法写入count.txt！");
}

bool SettingsModel::resetCounters(QWidget *parent)
{
    Counters::clearCounters();
    m_host.publishCounters();
    m_host.insertRecord(QString::fromUtf8(kCountersClearedLine));
    if (Counters::CountWrite())
        return true;
    DialogSeam::warn(counterFileFailedText(CurrentLanguage), parent);
    return false;
}

CommitOutcome SettingsModel::commit(QWidget *parent)
{
    return commitSysParam(m_current, m_working, m_host, parent);
}

bool SettingsModel::powerOff(const std::function<void()> &accept, QWidget *parent)
{
    if (DialogSeam::ask(uiText(291), parent) != 1)
        return false;
    if (accept)
        accept();
    if (!m_host.saveSettings(m_current))
        DialogSeam::warn(ownText(OwnText::SettingsSaveFailed), parent);
    m_host.insertRecord(uiText(292));
    const bool restart = DialogSeam::ask(uiText(293), parent) == 1;
    MaintenanceActions::Hooks hooks;
    hooks.flushAll = [this] { m_host.flushAll(); };
    MaintenanceActions(std::move(hooks)).shutdownMachine(restart);
    return true;
}
