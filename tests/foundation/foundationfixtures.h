#pragma once
// What the foundation tests share: where the build put the factory databases,
// and the warnings and errors logged while a test looks.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// <build>/paraGroup/default, found upwards from the test program; empty when
// the factory databases were not built.
inline QString factoryDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 5; ++up) {
        if (dir.exists(QStringLiteral("paraGroup/default/PARAM.db")))
            return dir.filePath(QStringLiteral("paraGroup/default"));
        if (!dir.cdUp())
            break;
    }
    return QString();
}

// Warnings and errors ("warning: text", "error: text") logged while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    static QStringList messages() { return s_messages; }
    static QString joined() { return s_messages.join('\n'); }
    static bool anyContains(const QString &text)
    {
        for (const QString &m : s_messages) {
            if (m.contains(text))
                return true;
        }
        return false;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            s_messages.append(QStringLiteral("%1: %2").arg(type == QtCriticalMsg ? "error" : "warning", text));
    }
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};
