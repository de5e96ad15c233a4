#include "settings/settingsresources.h"

#include "logcapture.h"
#include "workdir.h"

#include <QDir>
#include <array>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

TEST(SettingsResourcesTest, FreshDirectoryGetsAnEmptyGroupFolder)
{
    ScopedWorkDir dir;
    SettingsPreparation prepared(1);
    EXPECT_TRUE(QFileInfo(dir.file("paraGroup")).isDir());
    EXPECT_TRUE(QDir(dir.file("paraGroup")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SettingsResourcesTest, ExistingGroupsAreLeftAlone)
{
    ScopedWorkDir dir;
    ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
    SettingsPreparation prepared(1);
    QFile file(dir.file("paraGroup/default/PARAM.db"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "factory");
}

TEST(SettingsResourcesTest, RecordListConnectionIsRegisteredOnceAndNotOpened)
{
    ScopedWorkDir dir;
    {
        SettingsPreparation first(1);
        EXPECT_TRUE(QSqlDatabase::contains("dbList"));
        EXPECT_EQ(first.recordList().driverName(), "QSQLITE");
        EXPECT_FALSE(first.recordList().isOpen());
        EXPECT_TRUE(first.recordList().databaseName().isEmpty());
        LogCapture capture;
        SettingsPreparation second(1);
        EXPECT_EQ(second.recordList().connectionName(), "dbList");
        // A second registration would warn about a duplicate connection.
        EXPECT_EQ(capture.count("duplicate connection"), 0);
    }
    QSqlDatabase::removeDatabase("dbList");
}

TEST(SettingsResourcesTest, CameraOrderIsTheIdentityForOpenedCameras)
{
    ScopedWorkDir dir;
    struct Case
    {
        int cameras;
        std::array<int, 8> order;
    } cases[] = {
        {3, {0, 1, 2, 0, 0, 0, 0, 0}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {8, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cameras);
        for (int &entry : gCameraOrder)
            entry = 5;
        LogCapture capture;
        SettingsResources::setIdentityCameraOrder(c.cameras);
        EXPECT_EQ(capture.count(QStringLiteral("info: open dialog: 相机排序")), 1);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(gCameraOrder[k], c.order[k]) << k;
    }
}

} // namespace
