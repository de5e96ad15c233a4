#include "widgets/uipixmaps.h"

#include "workdir.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

TEST(UiPixmaps, PixmapsLoadInOrderAndMissingFilesStayEmpty)
{
    ScopedWorkDir dir; // no ./images at all
    QImage edit(8, 4, QImage::Format_RGB32);
    edit.fill(Qt::red);
    QDir().mkpath("images");
    ASSERT_TRUE(edit.save("images/edit.png"));
    loadUiPixmaps();
    for (int i = 0; i < kUiPixmapCount; ++i) {
        SCOPED_TRACE(kUiPixmapFiles[i]);
        ASSERT_NE(gUiPixmaps[i], nullptr);
        if (i == 3) {
            EXPECT_EQ(gUiPixmaps[i]->size(), QSize(8, 4));
        } else if (QString(kUiPixmapFiles[i]).startsWith("./")) {
            EXPECT_TRUE(gUiPixmaps[i]->isNull());
        }
    }
    EXPECT_STREQ(kUiPixmapFiles[4], ":/slideru.png");
    EXPECT_STREQ(kUiPixmapFiles[17], "./images/ReductionScale.png");
}
