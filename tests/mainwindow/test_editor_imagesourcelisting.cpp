#include "mainwindow/editor/imagesourcelisting.h"

#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "records/imagearchive.h"
#include "workdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ImageSourceListing;

namespace {

class ImageSourceListingTest : public ::testing::Test
{
protected:
    ScopedWorkDir dir;
    const QDateTime base = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
};

TEST_F(ImageSourceListingTest, TemplatesByNameIgnoringCaseWithTheirTime)
{
    // Shown camera 1, edited position 0: folder cammer21.
    for (int slot : {2, 0, 11, 1, 10})
        ASSERT_TRUE(writeFileAt(TemplateStore::templatePath(1, 0, slot), base.addSecs(slot)));
    ASSERT_TRUE(writeFileAt(TemplateStore::ignoreMaskPath(1, 0), base));
    ASSERT_TRUE(writeFileAt(TemplateStore::folderPath(1, 0) + QStringLiteral("/template3.png"), base));
    ASSERT_TRUE(writeFileAt(TemplateStore::templatePath(0, 0, 5), base));

    const QStringList expected = {
        QStringLiteral("template0.bmp 2026-03-04 05.06.07"),  QStringLiteral("template1.bmp 2026-03-04 05.06.08"),
        QStringLiteral("template10.bmp 2026-03-04 05.06.17"), QStringLiteral("template11.bmp 2026-03-04 05.06.18"),
        QStringLiteral("template2.bmp 2026-03-04 05.06.09"),
    };
    EXPECT_EQ(expected, lines(kImageSourceTemplates, 1, 0, 0, 0));
    EXPECT_TRUE(lines(kImageSourceTemplates, 1, 1, 0, 0).isEmpty()) << "no folder, no lines";
}

TEST_F(ImageSourceListingTest, ArchivesNewestFirstFromTheBrowserChoice)
{
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 1, false) + QStringLiteral("/old.jpg"), base));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 1, false) + QStringLiteral("/new.jpg"), base.addSecs(30)));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 1, false) + QStringLiteral("/mid.jpg"), base.addSecs(10)));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 1, false) + QStringLiteral("/note.txt"), base.addSecs(60)));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 1, true) + QStringLiteral("/ng.jpg"), base));

    struct Case
    {
        const char *name;
        int source;
        int camera;
        int detect;
        QStringList expected;
    };
    const Case cases[] = {
        {"OK records", kImageSourceOkRecords, 0, 1,
         {QStringLiteral("new.jpg"), QStringLiteral("mid.jpg"), QStringLiteral("old.jpg")}},
        {"NG records", kImageSourceNgRecords, 0, 1, {QStringLiteral("ng.jpg")}},
        {"another position", kImageSourceOkRecords, 0, 0, {}},
        {"all cameras: one folder above the last", kImageSourceOkRecords, 8, 1, {}},
        {"live image", kImageSourceLive, 0, 1, {}},
        {"recent NG frames", kImageSourceRecentNg, 0, 1, {}},
        {"unknown source", 5, 0, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The shown camera and edited position do not choose archive folders.
        EXPECT_EQ(c.expected, lines(c.source, 3, 3, c.camera, c.detect));
    }
}

} // namespace
