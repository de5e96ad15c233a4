#pragma once
// A test's own working directory: the system reads and writes its files
// relative to the current directory, so every test runs in a fresh one.
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

class ScopedWorkDir
{
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir &) = delete;
    ScopedWorkDir &operator=(const ScopedWorkDir &) = delete;

    QString path() const { return m_dir.path(); }
    // Absolute path of a file inside the directory.
    QString file(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes text into a file of the directory, creating folders on the way.
    bool write(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Writes content into path (absolute, or relative to the current directory),
// creating folders on the way, and sets its modification time: listings
// that sort by time need files of known ages.
bool writeFileAt(const QString &path, const QDateTime &modified, const QByteArray &content = "x");
