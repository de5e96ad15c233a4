#include "app/virtualcameras.h"

#include "platform/mvsdk/mvstandin.h"

#include <QByteArray>
#include <QDebug>
#include <QtGlobal>

namespace {
constexpr int kMaxVirtualCameras = 8;
constexpr int kWidth = 1280;
constexpr int kHeight = 960;
constexpr double kFramesPerSecond = 10.0;
} // namespace

int plugVirtualCamerasFromEnvironment()
{
    const QByteArray value = qgetenv(kVirtualCamerasVariable).trimmed();
    if (value.isEmpty())
        return 0;
    bool ok = false;
    const int count = value.toInt(&ok);
    if (!ok || count < 0 || count > kMaxVirtualCameras) {
        qWarning().noquote() << kVirtualCamerasVariable << "must be 0 to 8, not" << value;
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const std::string serial = "VIRTUAL-" + std::to_string(1001 + i);
        // A model name ending in "M" is a mono sensor: grey frames.
        auto device = mvsim::bus().plug({serial, "MV-CA013-20GM", "Hikrobot", kWidth, kHeight, false});
        device->startFeeding(kFramesPerSecond);
    }
    qInfo().noquote() << "virtual cameras plugged:" << count;
    return count;
}
