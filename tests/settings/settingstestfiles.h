#pragma once
// What the settings library's file-handling tests share: reading a file back,
// listing a folder's files, a working directory that is the program folder
// (stick and version backups inside it), and parameter-group actions that
// record what they were called with.
#include "foundation/texttable.h"
#include "settings/installpaths.h"
#include "settings/paramgroups.h"
#include "workdir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

// The file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below root (hidden ones too), relative to it and sorted.
inline QStringList fileTree(const QString &root)
{
    QStringList files;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort();
    return files;
}

// Group actions that append "log: <text>", and "flush"/"restart" with the
// working PARAM.db's contents at that moment, to events.
inline ParamGroupSwitcher::Actions recordingGroupActions(QStringList &events, const ScopedWorkDir &dir)
{
    const auto withParamFile = [&events, &dir](const QString &what) {
        events << what + ", PARAM.db " + QString::fromUtf8(readFile(dir.file("PARAM.db")));
    };
    return {[&events](const QString &text) { events << "log: " + text; },
            [withParamFile] { withParamFile("flush"); }, [withParamFile] { withParamFile("restart"); }};
}

// The test's working directory is the program folder, with the version
// backups in "versionbackup", the stick's mount root "mnt" (present) and an
// update server nobody listens at; Chinese texts.
class ProgramFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
        paths.programRoot = dir.path();
        paths.backupRoot = dir.file("versionbackup");
        paths.mountRoot = dir.file("mnt");
        paths.updateServerUrl = "http://127.0.0.1:1/monitor/";
        installed = std::make_unique<ScopedInstallPaths>(paths);
        ASSERT_TRUE(QDir().mkpath(paths.mountRoot));
    }

    ScopedWorkDir dir;
    InstallPaths paths;
    std::unique_ptr<ScopedInstallPaths> installed;
};
