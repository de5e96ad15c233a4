#include "platform/serial/serialportname.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex sPatternMutex;
QString sUartPattern; // guarded by sPatternMutex; empty: the default

QString uartPattern()
{
    std::lock_guard<std::mutex> lock(sPatternMutex);
    return sUartPattern.isEmpty() ? QStringLiteral("/dev/ttyS%1") : sUartPattern;
}

} // namespace

QString comPortName(int portNumber)
{
    return QStringLiteral("COM%1").arg(portNumber);
}

QString serialDevicePath(int portNumber, const QString &workDir)
{
    if (portNumber < 1)
        return QString();
    const QDir dir(workDir.isEmpty() ? QDir::currentPath() : workDir);
    // A dangling link still wins: a simulator that is being restarted must
    // not hand its test over to whatever real UART the machine has.
    const QFileInfo local(dir.absoluteFilePath(comPortName(portNumber)));
    if (local.isSymLink() || local.exists())
        return local.absoluteFilePath();
    return uartPattern().arg(portNumber - 1);
}

void setUartDevicePattern(const QString &pattern)
{
    std::lock_guard<std::mutex> lock(sPatternMutex);
    sUartPattern = pattern;
}
