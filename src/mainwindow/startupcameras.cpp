// The start-up steps of the cameras: the makes, the enumeration, opening
// them into the grid, the question about the saved serials and the first
// grab; with the decisions they take as free functions.
#include "mainwindow/startupsteps.h"

#include "camera/cameraregistry.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/cyclenotices.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "platform/syscmd/syscmd.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace Startup {

SerialQuestion serialQuestion(bool simulated, int enumeratedCameras, int savedSerialCount)
{
    if (simulated)
        return SerialQuestion::NoCamera;
    if (savedSerialCount > 0 && enumeratedCameras != savedSerialCount)
        return SerialQuestion::CountChanged;
    return SerialQuestion::None;
}

int serialQuestionEntry(SerialQuestion question)
{
    switch (question) {
    case SerialQuestion::NoCamera:
        return 134;
    case SerialQuestion::CountChanged:
        return 360;
    case SerialQuestion::None:
        break;
    }
    return -1;
}

namespace {
QString serialOf(const CameraInfo &info)
{
    return QString::fromLatin1(info.serial, int(qstrnlen(info.serial, CameraInfo::kSerialBytes)));
}
} // namespace

QStringList missingCameras(const OpenedCameras &opened, const QList<CameraInfo> &found)
{
    QStringList missing;
    for (const CameraInfo &info : opened.notOpened) {
        const QString serial = serialOf(info);
        missing << (serial.isEmpty() ? info.iid : serial);
    }
    // With nothing open the simulated camera stands in and holds by itself.
    if (opened.simulated)
        return missing;
    QStringList present;
    for (const CameraInfo &info : found)
        present << serialOf(info);
    for (int slot = 0; slot < kCameraSerialSlots; ++slot) {
        const QString saved = cameraSerial(slot);
        // Unused slots hold "0"; a serial counts from nine characters on.
        if (saved.size() > 8 && !present.contains(saved) && !missing.contains(saved))
            missing << saved;
    }
    return missing;
}

void rebootAfterSerialClear(const std::function<void()> &closeDatabases)
{
    if (closeDatabases)
        closeDatabases();
    qInfo() << "camera serials cleared: restarting the machine";
    const SysCmd::Result result = SysCmd::run(QStringLiteral("reboot"), {});
    if (!result.ok())
        qWarning() << "reboot did not run; the program ends without it";
}

} // namespace Startup

bool StartupAccess::cameraMakesAndMasks(MoJuWizard &w)
{
    gCameraMakeMask = kAllCameraMakes;
    w.m_cycleState.armedMask[0] = w.m_cycleState.armedMask[1] = 0;
    return true;
}

bool StartupAccess::enumerateCameras(MoJuWizard &)
{
    loadCameraDrivers();
    enumeratedCameras = int(gCameraInfoList.size());
    return true;
}

bool StartupAccess::greyTable(MoJuWizard &w)
{
    w.m_greyTable.resize(256);
    for (int i = 0; i < 256; ++i)
        w.m_greyTable[i] = qRgb(i, i, i);
    return true;
}

bool StartupAccess::openCamerasAndLayout(MoJuWizard &w)
{
    OpenedCameras opened = openCameras(*gSysParam);
    gSimulatedCamera = opened.simulated;
    gCameraCount = int(opened.cameras.size());
    const QStringList missing = Startup::missingCameras(opened, gCameraInfoList);
    notOpenedCameras = int(missing.size());
    if (!missing.isEmpty()) {
        qCritical().noquote() << "cameras of this machine not opened:" << missing.join(QStringLiteral(", "));
        DialogSeam::warn(camerasNotOpenedText(missing), &w);
    }

    auto *vertical = new QVBoxLayout(&w);
    vertical->setContentsMargins(0, 0, 0, 0);
    vertical->setSpacing(0);
    auto *horizontal = new QHBoxLayout;
    horizontal->setContentsMargins(0, 0, 0, 0);
    horizontal->setSpacing(0);
    w.m_cameraBox = new CameraWgtBox(std::move(opened.cameras), &w, &w);
    for (int k = 0; k < kMaxCameras; ++k)
        w.m_cameraViews[k] = k < gCameraCount ? w.m_cameraBox->cameraWidget(k) : nullptr;
    // The grid is a QMainWindow, which makes itself a window of its own;
    // here it is a part of the main window's layout.
    w.m_cameraBox->setWindowFlags(Qt::Widget);
    horizontal->addWidget(w.m_cameraBox);
    w.m_cameraBox->show();
    vertical->addLayout(horizontal);
    w.buildScreenParts(horizontal, vertical);
    return true;
}

bool StartupAccess::serialQuestion(MoJuWizard &w)
{
    const Startup::SerialQuestion question =
        Startup::serialQuestion(gSimulatedCamera, enumeratedCameras, gSysParam->cameraSerialCount);
    if (question == Startup::SerialQuestion::None)
        return true;
    if (DialogSeam::ask(uiText(Startup::serialQuestionEntry(question)), &w) != 1)
        return true;
    w.clearCameraSerials();
    if (question == Startup::SerialQuestion::NoCamera)
        return true;
    Startup::rebootAfterSerialClear([&w] { w.FLushAll(); });
    return false;
}

bool StartupAccess::restartGrabbing(MoJuWizard &w)
{
    w.RestartCameras();
    if (gSysParam->screenOffTime > 0)
        w.m_timers.lcdTimer->start(gSysParam->screenOffTime * 1000);
    return true;
}
