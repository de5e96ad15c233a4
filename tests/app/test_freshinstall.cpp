// A fresh installation, laid out the way scripts/run.sh lays it out (the
// "workdir" install component), has what the factory reset needs.
#include "settings/maintenance.h"

#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool runCMake(const QStringList &args, const QString &folder = QString())
{
    QProcess cmake;
    if (!folder.isEmpty())
        cmake.setWorkingDirectory(folder);
    cmake.start(QStringLiteral(CMAKE_COMMAND), args);
    return cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

TEST(FreshInstallTest, FactoryResetFromAFreshWorkingDirectoryPlacesTheFactorySettings)
{
    ScopedWorkDir dir;
    ASSERT_TRUE(runCMake({"--install", BUILD_DIR, "--prefix", dir.path(), "--component", "workdir"}));
    ASSERT_TRUE(QFileInfo(dir.file("paraGroup/default/20clearsh.tar.gz")).isFile());

    MaintenanceActions actions;
    EXPECT_EQ(actions.restoreFactorySettings(), FactoryResetOutcome::Placed);

    // What the updater unpacks at the next start: the factory settings.
    QTemporaryDir unpacked;
    ASSERT_TRUE(runCMake({"-E", "tar", "xzf", dir.file("newupdate.tar.gz")}, unpacked.path()));
    EXPECT_EQ(QDir(unpacked.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{"PARAM.db"});
    EXPECT_EQ(bytesOf(unpacked.filePath("PARAM.db")), bytesOf(dir.file("paraGroup/default/PARAM.db")));
}

} // namespace
