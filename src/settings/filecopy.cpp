#include "settings/filecopy.h"

#include "settings/databasebackup.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QHash>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <cstdio>

namespace FileCopy {
namespace {

QByteArray digestOf(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    *ok = hash.addData(&file);
    return hash.result();
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

constexpr qint64 kChunkBytes = 1 << 20;
// The name a database log file waits under until its database is copied.
const QString kWaiting = QStringLiteral(".waiting");

// The listed file a database side file belongs to; empty when it is none.
QString databaseOfSideFile(const QString &relative, const QStringList &files)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        if (!relative.endsWith(QLatin1String(suffix)))
            continue;
        const QString base = relative.left(relative.size() - static_cast<int>(qstrlen(suffix)));
        if (files.contains(base))
            return base;
    }
    return {};
}

bool excluded(const QString &path, const QStringList &exclude)
{
    for (const QString &root : exclude) {
        if (isInside(path, root))
            return true;
    }
    return false;
}

} // namespace

bool isInside(const QString &path, const QString &root)
{
    const QString p = cleanAbsolute(path);
    const QString r = cleanAbsolute(root);
    if (p == r)
        return true;
    return p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

bool sameContent(const QString &a, const QString &b)
{
    const QFileInfo infoA(a), infoB(b);
    if (!infoA.isFile() || !infoB.isFile() || infoA.size() != infoB.size())
        return false;
    bool okA = true, okB = true;
    const QByteArray digestA = digestOf(a, &okA);
    const QByteArray digestB = digestOf(b, &okB);
    return okA && okB && digestA == digestB;
}

bool replaceByRename(const QString &source, const QString &target)
{
    if (QFileInfo(target).isDir() && !QFileInfo(target).isSymLink() && !QDir(target).removeRecursively())
        return false;
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(target);
    return QFile::rename(source, target);
}

bool copyFileChecked(const QString &source, const QString &target, QString *why)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    auto fail = [&](const QString &reason) {
        QFile::remove(part);
        if (why)
            *why = reason;
        return false;
    };
    if (!QFileInfo(source).isFile())
        return fail(QStringLiteral("no file %1").arg(source));
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot make %1").arg(QFileInfo(target).absolutePath()));
    if (!QFile::copy(source, part))
        return fail(QStringLiteral("cannot copy %1 to %2").arg(source, part));
    if (!sameContent(source, part))
        return fail(QStringLiteral("copy of %1 differs from it").arg(source));
    if (!replaceByRename(part, target))
        return fail(QStringLiteral("cannot put %1 in place").arg(target));
    return true;
}

LiveCopy copyFileAsRead(const QString &source, const QString &target, QString *why)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    auto fail = [&](const QString &reason) {
        QFile::remove(part);
        if (why)
            *why = reason;
        return LiveCopy::Failed;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(source)) {
            if (why)
                *why = QStringLiteral("%1 is gone").arg(source);
            return LiveCopy::Vanished;
        }
        return fail(QStringLiteral("cannot read %1").arg(source));
    }
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return fail(QStringLiteral("cannot make %1").arg(QFileInfo(target).absolutePath()));
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1").arg(part));
    QCryptographicHash readHash(QCryptographicHash::Sha1);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunkBytes);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("cannot read %1").arg(source));
        readHash.addData(chunk);
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("cannot write %1").arg(part));
    }
    if (!out.flush())
        return fail(QStringLiteral("cannot write %1").arg(part));
    out.close();
    bool readBack = true;
    if (digestOf(part, &readBack) != readHash.result() || !readBack)
        return fail(QStringLiteral("copy of %1 differs from what was read").arg(source));
    if (!replaceByRename(part, target))
        return fail(QStringLiteral("cannot put %1 in place").arg(target));
    return LiveCopy::Copied;
}

namespace {

// A file of a folder the program keeps writing: a database through the
// online backup, anything else as read.
LiveCopy copyLiveFile(const QString &source, const QString &target, bool *database, bool *asItIs, QString *why)
{
    *database = false;
    *asItIs = false;
    if (!DatabaseBackup::isDatabaseFile(source))
        return copyFileAsRead(source, target, why);
    switch (DatabaseBackup::copy(source, target, why)) {
    case DatabaseBackup::Result::Copied:
        *database = true;
        return LiveCopy::Copied;
    case DatabaseBackup::Result::Vanished:
        return LiveCopy::Vanished;
    case DatabaseBackup::Result::NotReadable:
        // A damaged database is what support wants to see: as it is.
        qWarning().noquote() << "copy:" << (why ? *why : QString()) << "- copied as it is";
        *asItIs = true;
        return copyFileAsRead(source, target, why);
    case DatabaseBackup::Result::Failed:
        break;
    }
    return LiveCopy::Failed;
}

} // namespace

Report copyTree(const QString &from, const QString &to, const QStringList &exclude, const Progress &progress,
                Mode mode)
{
    Report report;
    const QDir source(cleanAbsolute(from));
    const QDir destination(cleanAbsolute(to));
    QStringList cleanExclude;
    for (const QString &path : exclude) {
        // An empty path would resolve to the current folder.
        if (!path.isEmpty())
            cleanExclude << cleanAbsolute(path);
    }
    // The copy must never walk into itself.
    if (isInside(destination.path(), source.path()))
        cleanExclude << destination.path();

    if (!source.exists()) {
        report.ok = false;
        report.failures << QStringLiteral("no folder %1").arg(source.path());
        return report;
    }
    if (!QDir().mkpath(destination.path())) {
        report.ok = false;
        report.failures << QStringLiteral("cannot make %1").arg(destination.path());
        return report;
    }

    // First the list and the total, so progress can say how far it is.
    QStringList files;
    QStringList folders;
    qint64 total = 0;
    QDirIterator it(source.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || excluded(path, cleanExclude))
            continue;
        // A file below an excluded or linked folder is reached only through
        // that folder's path, which excluded() has already matched.
        if (info.isDir())
            folders << source.relativeFilePath(path);
        else if (info.isFile()) {
            files << source.relativeFilePath(path);
            total += info.size();
        }
    }
    for (const QString &relative : qAsConst(folders)) {
        if (!QDir().mkpath(destination.filePath(relative))) {
            report.ok = false;
            report.failures << QStringLiteral("cannot make %1").arg(destination.filePath(relative));
        }
    }
    // The log files of a database the online backup reads for them; kept
    // for a database that must be copied as it is.
    QHash<QString, QStringList> sideFiles;
    if (mode == Mode::Live) {
        QStringList kept;
        for (const QString &relative : qAsConst(files)) {
            const QString database = databaseOfSideFile(relative, files);
            if (!database.isEmpty() && DatabaseBackup::isDatabaseFile(source.filePath(database))) {
                total -= QFileInfo(source.filePath(relative)).size();
                sideFiles[database] << relative;
            } else {
                kept << relative;
            }
        }
        files = kept;
    }
    qint64 done = 0;
    for (const QString &relative : qAsConst(files)) {
        QString why;
        const QString sourceFile = source.filePath(relative);
        if (mode == Mode::Live) {
            const QString targetFile = destination.filePath(relative);
            // The logs go first, as they are: opening a damaged database
            // may discard them, and then they would be lost to the copy.
            // They wait under another name, so the backup never takes them
            // for the logs of its copy.
            QList<QPair<QString, LiveCopy>> sides;
            QStringList sideWhys;
            for (const QString &side : sideFiles.value(relative)) {
                QString sideWhy;
                sides.append({side, copyFileAsRead(source.filePath(side), destination.filePath(side) + kWaiting,
                                                   &sideWhy)});
                sideWhys << sideWhy;
            }
            bool database = false;
            bool asItIs = false;
            const LiveCopy copied = copyLiveFile(sourceFile, targetFile, &database, &asItIs, &why);
            const qint64 size = QFileInfo(sourceFile).size();
            done += size;
            const auto account = [&](const QString &file, LiveCopy result, const QString &reason) {
                if (result == LiveCopy::Copied) {
                    ++report.filesCopied;
                    report.bytesCopied += QFileInfo(destination.filePath(file)).size();
                    report.copied << file;
                } else if (result == LiveCopy::Vanished) {
                    report.vanished << file;
                } else {
                    report.ok = false;
                    report.failures << reason;
                }
            };
            account(relative, copied, why);
            report.databasesCopied += copied == LiveCopy::Copied && database ? 1 : 0;
            // A damaged database is only whole with its logs beside it; the
            // copy of a readable one holds their rows and is one file.
            for (int i = 0; i < sides.size(); ++i) {
                const QString sideTarget = destination.filePath(sides[i].first);
                if (!asItIs || sides[i].second != LiveCopy::Copied) {
                    QFile::remove(sideTarget + kWaiting);
                    if (asItIs)
                        account(sides[i].first, sides[i].second, sideWhys[i]);
                    continue;
                }
                QFile::remove(sideTarget);
                if (!QFile::rename(sideTarget + kWaiting, sideTarget)) {
                    sides[i].second = LiveCopy::Failed;
                    sideWhys[i] = QStringLiteral("cannot rename %1").arg(sideTarget + kWaiting);
                }
                const qint64 sideSize = QFileInfo(sideTarget).size();
                total += sideSize;
                done += sideSize;
                account(sides[i].first, sides[i].second, sideWhys[i]);
            }
            if (progress)
                progress(done, total);
            continue;
        }
        if (copyFileChecked(sourceFile, destination.filePath(relative), &why)) {
            ++report.filesCopied;
            const qint64 size = QFileInfo(sourceFile).size();
            report.bytesCopied += size;
            done += size;
            report.copied << relative;
        } else {
            report.ok = false;
            report.failures << why;
            done += QFileInfo(sourceFile).size();
        }
        if (progress)
            progress(done, total);
    }
    for (const QString &line : qAsConst(report.failures))
        qWarning().noquote() << "copy:" << line;
    return report;
}

} // namespace FileCopy
