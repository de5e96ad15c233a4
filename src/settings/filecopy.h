#pragma once
// Copies of folder trees with Qt file operations, every copied file read back
// and compared with its source before it counts as copied. The parameter
// groups, the USB export and the updates use it; no shell is involved, so no
// name ever reaches a command line. Any thread.
#include <QString>
#include <QStringList>
#include <functional>

namespace FileCopy {

struct Report
{
    bool ok = true;
    int filesCopied = 0;      // databases included
    int databasesCopied = 0;  // Mode::Live: through SQLite's online backup
    qint64 bytesCopied = 0;
    // Paths (relative to the source folder) of the files copied and checked.
    QStringList copied;
    // One line per file or folder that could not be copied or checked.
    QStringList failures;
    // Mode::Live: files listed for the copy that were gone at their turn
    // (relative to the source folder); they are no failure.
    QStringList vanished;
};

enum class Mode {
    // Files that do not change: each copy is compared with its source.
    Checked,
    // A folder the running program keeps writing to: SQLite databases go
    // through the online backup (their "-wal", "-shm" and "-journal" files
    // are in it and are not copied), other files are copied as read and the
    // copy is compared with what was read; files gone at their turn are
    // listed in Report::vanished.
    Live,
};

// Called after each file with the bytes copied so far and the total.
using Progress = std::function<void(qint64 doneBytes, qint64 totalBytes)>;

// Copies everything below from into to (made when missing), replacing files
// there. Paths listed in exclude (absolute, cleaned) are skipped with all
// they hold, as are symbolic links, which could lead outside the tree. Each
// copied file is checked as mode says.
Report copyTree(const QString &from, const QString &to, const QStringList &exclude = {},
                const Progress &progress = {}, Mode mode = Mode::Checked);

enum class LiveCopy { Copied, Vanished, Failed };
// Copies the file as it reads it through "<target>.part" and a rename, and
// compares the copy with the bytes read (the source may change meanwhile).
LiveCopy copyFileAsRead(const QString &source, const QString &target, QString *why = nullptr);

// Copies one file into target through "<target>.part" and a rename, checked
// like copyTree; target is replaced only by a complete, checked copy.
bool copyFileChecked(const QString &source, const QString &target, QString *why = nullptr);

// Same size and content.
bool sameContent(const QString &a, const QString &b);

// Whether path is root itself or lies below it (both cleaned, absolute).
bool isInside(const QString &path, const QString &root);

// Puts source in place of target in one step (POSIX rename replaces a file
// atomically); a folder target is removed first.
bool replaceByRename(const QString &source, const QString &target);

} // namespace FileCopy
