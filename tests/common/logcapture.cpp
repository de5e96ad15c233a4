#include "logcapture.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex gMutex;
QStringList gCaptured;
LogCapture::Format gFormat = LogCapture::Format::Level;
LogCapture::Levels gLevels = LogCapture::Levels::All;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fatal";
    default: return "debug";
    }
}

void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&gMutex);
    if (gLevels == LogCapture::Levels::WarningsAndErrors && type != QtWarningMsg && type != QtCriticalMsg)
        return;
    gCaptured.append(gFormat == LogCapture::Format::Plain
                         ? text
                         : QStringLiteral("%1: %2").arg(QLatin1String(levelName(type)), text));
}
} // namespace

LogCapture::LogCapture(Format format, Levels levels)
{
    QMutexLocker lock(&gMutex);
    gCaptured.clear();
    gFormat = format;
    gLevels = levels;
    m_previous = qInstallMessageHandler(&handle);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&gMutex);
    return gCaptured;
}

int LogCapture::count(const QString &text) const
{
    int n = 0;
    for (const QString &line : lines())
        n += line.contains(text) ? 1 : 0;
    return n;
}
