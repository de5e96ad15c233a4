#include "globals.h"

#include "workdir.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

TEST(Globals, FrameRateFactorsHoldTheSixLevels)
{
    const std::vector<float> expected = {1.0f, 0.66f, 0.5f, 0.33f, 0.25f, 0.125f};
    EXPECT_EQ(gFrameRateFactors, expected);
}

TEST(Globals, StaticContainersStartEmpty)
{
    EXPECT_TRUE(gTemplateTime.isEmpty());
    EXPECT_EQ(gIoMutex, nullptr);
    EXPECT_EQ(gImageMutex, nullptr);
}

TEST(Globals, PixmapsLoadInOrderAndMissingFilesStayEmpty)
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
        if (i == 3)
            EXPECT_EQ(gUiPixmaps[i]->size(), QSize(8, 4));
        else if (QString(kUiPixmapFiles[i]).startsWith("./"))
            EXPECT_TRUE(gUiPixmaps[i]->isNull());
    }
    EXPECT_STREQ(kUiPixmapFiles[4], ":/slideru.png");
    EXPECT_STREQ(kUiPixmapFiles[17], "./images/ReductionScale.png");
}
