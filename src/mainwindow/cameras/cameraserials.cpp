#include "mainwindow/cameras/cameraserials.h"

#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"

#include <QDebug>
#include <QStringList>

#include <algorithm>
#include <numeric>

std::array<int, kCameraOrderSlots> effectiveCameraOrder(const int *order, int cameraCount)
{
    std::array<int, kCameraOrderSlots> result;
    std::iota(result.begin(), result.end(), 0);
    cameraCount = std::clamp(cameraCount, 0, kCameraOrderSlots);
    if (cameraCount == 0)
        return result;
    QStringList entries;
    std::array<bool, kCameraOrderSlots> taken{};
    bool permutation = order != nullptr;
    for (int k = 0; order && k < cameraCount; ++k) {
        entries << QString::number(order[k]);
        const int slot = order[k];
        if (slot < 0 || slot >= cameraCount || taken[slot])
            permutation = false;
        else
            taken[slot] = true;
    }
    // A slot named twice would overwrite one camera's serial with another's
    // and leave a slot empty; the saved order would lose a camera.
    if (!permutation) {
        qWarning().noquote() << "camera order" << entries.join(QLatin1Char(' '))
                             << "is not an order of the" << cameraCount
                             << "opened cameras; their serials are saved in screen order";
        return result;
    }
    std::copy(order, order + cameraCount, result.begin());
    return result;
}

bool saveCameraSerials(bool clear, const QList<QByteArray> &openedSerials, const int *order,
                       const OperationLogLine &log)
{
    const int cameraCount = std::min(int(openedSerials.size()), kCameraOrderSlots);
    for (int slot = 0; slot < kCameraSerialSlots; ++slot)
        setCameraSerial(slot, QStringLiteral("0"));
    if (!clear) {
        const std::array<int, kCameraOrderSlots> targetSlots = effectiveCameraOrder(order, cameraCount);
        for (int k = 0; k < cameraCount; ++k) {
            const QString serial = QString::fromLatin1(openedSerials[k]);
            if (!setCameraSerial(targetSlots[k], serial))
                qCritical().noquote() << "camera serial of camera" << k + 1 << "does not fit a serial slot:" << serial;
        }
    }
    bool allSaved = true;
    for (int slot = 0; slot < kCameraSerialSlots; ++slot) {
        const QString serial = cameraSerial(slot);
        // The store binds the text, so a quote in a serial is kept as it is.
        if (!saveCameraSerial(slot, serial)) {
            allSaved = false;
            qCritical().noquote() << "camera serial" << slot + 1 << "not saved:" << serial;
            continue;
        }
        if (slot < cameraCount && log)
            log(QStringLiteral("Save SN %1: %2").arg(QString::number(slot + 1), serial));
    }
    return allSaved;
}

bool saveCameraSerials(bool clear, const QList<QByteArray> &openedSerials, const OperationLogLine &log)
{
    return saveCameraSerials(clear, openedSerials, gCameraOrder, log);
}
