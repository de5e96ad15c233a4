#include "settings/installpaths.h"

#include "platform/syscmd/syscmd.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex pathsMutex;
// Guarded by pathsMutex; an empty programRoot means "not set".
InstallPaths overridePaths;

QString fromVariable(const char *name, const QString &fallback)
{
    const QString value = qEnvironmentVariable(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

QString withTrailingSlash(QString url)
{
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url;
}

} // namespace

InstallPaths InstallPaths::fromEnvironment()
{
    InstallPaths paths;
    if (SysCmd::executesForReal()) {
        paths.programRoot = QStringLiteral("/root/bin-AOI");
        paths.backupRoot = QStringLiteral("/root");
        paths.mountRoot = QStringLiteral("/mnt");
    } else {
        const QDir work = QDir::current();
        paths.programRoot = work.absolutePath();
        paths.backupRoot = work.absoluteFilePath(QStringLiteral("versionbackup"));
        paths.mountRoot = work.absoluteFilePath(QStringLiteral("mnt"));
    }
    paths.programRoot = QDir::cleanPath(QDir::current().absoluteFilePath(fromVariable(kProgramRootVariable, paths.programRoot)));
    paths.backupRoot = QDir::cleanPath(QDir::current().absoluteFilePath(fromVariable(kBackupRootVariable, paths.backupRoot)));
    paths.mountRoot = QDir::cleanPath(QDir::current().absoluteFilePath(fromVariable(kMountRootVariable, paths.mountRoot)));
    paths.updateServerUrl = withTrailingSlash(fromVariable(kUpdateUrlVariable, QString::fromLatin1(kDefaultUpdateUrl)));
    return paths;
}

InstallPaths InstallPaths::current()
{
    {
        QMutexLocker lock(&pathsMutex);
        if (!overridePaths.programRoot.isEmpty())
            return overridePaths;
    }
    return fromEnvironment();
}

InstallPaths InstallPaths::setCurrent(const InstallPaths &paths)
{
    QMutexLocker lock(&pathsMutex);
    InstallPaths previous = overridePaths;
    overridePaths = paths;
    if (!overridePaths.updateServerUrl.isEmpty())
        overridePaths.updateServerUrl = withTrailingSlash(overridePaths.updateServerUrl);
    return previous;
}

QString InstallPaths::programFile(const QString &relative) const
{
    return QDir(programRoot).filePath(relative);
}
