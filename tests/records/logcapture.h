#pragma once
// Collects the messages logged while it lives, with their level, so a test
// can check that a failure was logged once at the right level.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // "info: text", "warning: text", "error: text".
    QStringList messages() const;
    int count(const QString &levelAndText) const;
    bool contains(const QString &levelAndText) const { return count(levelAndText) > 0; }

private:
    QtMessageHandler m_previous;
};
