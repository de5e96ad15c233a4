#include "platform/serial/serialportname.h"

#include <QDir>
#include <QFileInfo>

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
    return QStringLiteral("/dev/ttyS%1").arg(portNumber - 1);
}
