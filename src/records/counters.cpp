#include "records/counters.h"

#include "machine/modbusserver.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

int gTotalCount[kCounterCameras] = {};
int gNgCount[kCounterCameras] = {};
int gCycleCount = 0;
int gNgCycleCount = 0;

namespace Counters {

void clearCounters()
{
    for (int c = 0; c < kCounterCameras; ++c) {
        gTotalCount[c] = 0;
        gNgCount[c] = 0;
    }
    gCycleCount = 0;
    gNgCycleCount = 0;
}

QByteArray formatCounts()
{
    QByteArray out;
    auto put = [&out](int value) {
        out += QByteArray::number(value);
        out += ' ';
    };
    for (int c = 0; c < kCounterCameras; ++c) {
        put(gTotalCount[c]);
        put(gNgCount[c]);
    }
    put(gCycleCount);
    put(gNgCycleCount);
    return out;
}

void parseCounts(const QByteArray &content)
{
    const QList<QByteArray> words = content.simplified().split(' ');
    int next = 0;
    bool readable = true;
    // A number that does not read ends the reading: it and all after it are 0,
    // as a stream read stops at the first failure.
    auto take = [&]() -> qint64 {
        if (!readable || next >= words.size())
            return 0;
        bool ok = false;
        const qint64 value = words.at(next++).toLongLong(&ok);
        if (!ok) {
            readable = false;
            return 0;
        }
        return value;
    };
    auto cameraValue = [&]() -> int {
        const quint32 value = static_cast<quint32>(take());
        return value > kMaxLoadedCameraCount ? 0 : static_cast<int>(value);
    };
    for (int c = 0; c < kCounterCameras; ++c) {
        gTotalCount[c] = cameraValue();
        gNgCount[c] = cameraValue();
    }
    gCycleCount = static_cast<int>(static_cast<quint32>(take()));
    gNgCycleCount = static_cast<int>(static_cast<quint32>(take()));
}

bool loadCountFile()
{
    QFile file(kCountFile);
    if (!file.open(QIODevice::ReadOnly)) {
        clearCounters();
        return false;
    }
    parseCounts(file.readAll());
    return true;
}

bool CountWrite()
{
    const QByteArray content = formatCounts();
    QSaveFile file(kCountFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCritical().noquote() << "counters: cannot write" << kCountFile << file.errorString();
        return false;
    }
    return true;
}

QVector<quint16> registerPair(quint32 value)
{
    return {static_cast<quint16>(value >> 16), static_cast<quint16>(value & 0xFFFFu)};
}

QVector<QPair<int, QVector<quint16>>> counterRegisterBlocks(int cameraCount)
{
    // Differences in unsigned arithmetic: a counter pair that a bad file or a
    // wrap left inconsistent publishes a wrapped value, never undefined ones.
    auto u = [](int value) { return static_cast<quint32>(value); };
    QVector<QPair<int, QVector<quint16>>> blocks;
    const int cameras = qBound(0, cameraCount, kCounterCameras);
    for (int c = 0; c < cameras; ++c) {
        const int base = modbusreg::CameraCounters + modbusreg::CameraCounterStride * c;
        blocks.append({base, registerPair(u(gTotalCount[c]))});
        blocks.append({base + 2, registerPair(u(gNgCount[c]))});
        blocks.append({base + 4, registerPair(u(gTotalCount[c]) - u(gNgCount[c]))});
    }
    blocks.append({modbusreg::Cycles, registerPair(u(gCycleCount))});
    blocks.append({modbusreg::NgCycles, registerPair(u(gNgCycleCount))});
    blocks.append({modbusreg::GoodCycles, registerPair(u(gCycleCount) - u(gNgCycleCount))});
    return blocks;
}

} // namespace Counters
