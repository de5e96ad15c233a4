#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex capturedMutex;
QStringList captured;

void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    const char *level = "debug";
    switch (type) {
    case QtInfoMsg: level = "info"; break;
    case QtWarningMsg: level = "warning"; break;
    case QtCriticalMsg: level = "error"; break;
    case QtFatalMsg: level = "fatal"; break;
    default: break;
    }
    QMutexLocker lock(&capturedMutex);
    captured.append(QStringLiteral("%1: %2").arg(QLatin1String(level), text));
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&capturedMutex);
    captured.clear();
    m_previous = qInstallMessageHandler(&handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::messages() const
{
    QMutexLocker lock(&capturedMutex);
    return captured;
}

int LogCapture::count(const QString &levelAndText) const
{
    int n = 0;
    for (const QString &m : messages())
        n += m.contains(levelAndText) ? 1 : 0;
    return n;
}
