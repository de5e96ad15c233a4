#pragma once
// Collects the messages logged while it lives, so a test can check that
// something was logged once, at the right level. One capture at a time.
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture
{
public:
    // Level: lines read "info: text", "warning: text", "error: text".
    // Plain: lines are the message text alone.
    enum class Format { Level, Plain };
    enum class Levels { All, WarningsAndErrors };

    explicit LogCapture(Format format = Format::Level, Levels levels = Levels::All);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    QStringList messages() const { return lines(); }
    // Lines containing text.
    int count(const QString &text) const;
    bool contains(const QString &text) const { return count(text) > 0; }

private:
    QtMessageHandler m_previous;
};
