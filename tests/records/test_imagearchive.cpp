#include "records/imagearchive.h"
#include "records/imagehandover.h"

#include "filesizelimit.h"
#include "foundation/globals.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <gtest/gtest.h>

#include <cstring>

namespace {

const QDateTime kWhen(QDate(2026, 12, 11), QTime(9, 15, 2));
constexpr int kWidth = 16;
constexpr int kHeight = 8;

// Files of a folder by name.
QStringList jpegs(const QString &folder)
{
    return QDir(folder).entryList({"*.jpg"}, QDir::Files, QDir::Name);
}

// Writes count files into folder, the first the oldest.
void fillFolder(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(QStringLiteral("%1/old%2.jpg").arg(folder).arg(i));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        file.flush();
        file.setFileTime(kWhen.addSecs(-100 + i), QFileDevice::FileModificationTime);
        file.close();
    }
}

class ImageArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gImageMutex = &mutex;
        ImageHandover::allocate({kWidth * kHeight, kWidth * kHeight}, 2);
        config.cameraCount = 2;
        config.detectCount = 2;
        config.imageSize[0] = config.imageSize[1] = QSize(kWidth, kHeight);
        config.ngKeep = 5;
        config.okKeep = 5;
        config.afterImageMs = config.betweenNgAndOkMs = config.afterPassMs = 0;
        config.clock = [] { return kWhen; };
        for (int c = 0; c < 2; ++c)
            for (int d = 0; d < 8; ++d)
                for (bool ng : {true, false})
                    QDir().mkpath(ImageArchive::folderPath(c, d, ng));
    }
    void TearDown() override
    {
        ImageHandover::release();
        gImageMutex = nullptr;
    }
    // A picture of one grey level, handed over and marked pending.
    void handOver(int camera, int position, int slot, uint8_t grey, int region = 0)
    {
        QMutexLocker lock(&mutex);
        ImageHandoverBuffer &buffer = gImageBuffer[camera][position][slot];
        std::memset(buffer.data(), grey, buffer.size());
        gImagePending[camera][position][slot] = 1;
        if (region > 0 && gFirstFailRegion[camera][position] == 0)
            gFirstFailRegion[camera][position] = region;
    }

    ScopedWorkDir dir;
    QMutex mutex;
    ImageArchiveConfig config;
};

TEST(ImageArchiveNames, FoldersAndUniqueNamesWithinOneSecond)
{
    ScopedWorkDir dir;
    EXPECT_EQ(ImageArchive::folderPath(0, 1, true), "./alarmimage/camera1/detect2/NG");
    EXPECT_EQ(ImageArchive::folderPath(7, 7, false), "./alarmimage/camera8/detect8/OK");
    const QDir folder(dir.path());
    EXPECT_EQ(ImageArchive::uniqueFileName(folder, kWhen, 0), "2026-12-11_09.15.02.jpg");
    EXPECT_EQ(ImageArchive::uniqueFileName(folder, kWhen, 3), "3_2026-12-11_09.15.02.jpg");
    dir.write("3_2026-12-11_09.15.02.jpg", "x");
    dir.write("3_2026-12-11_09.15.02_1.jpg", "x");
    EXPECT_EQ(ImageArchive::uniqueFileName(folder, kWhen, 3), "3_2026-12-11_09.15.02_2.jpg");
}

TEST(ImageArchivePruning, KeepsRoomForTheNextImageAndNeverIndexesBeforeTheList)
{
    struct Case
    {
        int files, limit, left;
    } cases[] = {{5, 3, 2}, {5, 1, 0}, {5, 0, 0}, {5, -7, 0}, {2, 5, 2}, {0, 0, 0}, {4, 5, 4}, {5, 5, 4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, limit " << c.limit);
        ScopedWorkDir dir;
        fillFolder("f", c.files);
        dir.write("f/notes.txt", "kept");
        EXPECT_EQ(ImageArchive::pruneFolder(QDir("f"), c.limit), c.files - c.left);
        const QStringList left = jpegs("f");
        ASSERT_EQ(left.size(), c.left);
        // The newest stay.
        for (int i = 0; i < c.left; ++i)
            EXPECT_TRUE(left.contains(QStringLiteral("old%1.jpg").arg(c.files - 1 - i)));
        EXPECT_TRUE(QFileInfo::exists("f/notes.txt"));
    }
}

TEST_F(ImageArchiveTest, AKeepLimitOfThreeLeavesThreeAfterTheNewImage)
{
    config.ngKeep = 3;
    const QString ng = ImageArchive::folderPath(0, 0, true);
    fillFolder(ng, 5);
    handOver(0, 0, kNgSlot, 80);
    SaveFialImageThread thread(config);
    thread.runPass();
    const QStringList left = jpegs(ng);
    EXPECT_EQ(left, (QStringList{"2026-12-11_09.15.02.jpg", "old3.jpg", "old4.jpg"}));
    const QImage written(ng + "/2026-12-11_09.15.02.jpg");
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), QSize(kWidth, kHeight));
    EXPECT_NEAR(qGray(written.pixel(3, 3)), 80, 3);
    EXPECT_EQ(gImagePending[0][0][kNgSlot], 0);
}

TEST_F(ImageArchiveTest, NgAndOkOfOneTurnGoToTheNgFolderWithTheRegionNumber)
{
    handOver(1, 1, kNgSlot, 40, 3);
    handOver(1, 1, kOkSlot, 200);
    SaveFialImageThread thread(config);
    thread.runPass();
    EXPECT_EQ(jpegs(ImageArchive::folderPath(1, 1, true)),
              (QStringList{"3_2026-12-11_09.15.02.jpg", "3_2026-12-11_09.15.02_1.jpg"}));
    EXPECT_TRUE(jpegs(ImageArchive::folderPath(1, 1, false)).isEmpty());
    EXPECT_EQ(gFirstFailRegion[1][1], 0);
    EXPECT_EQ(thread.imagesWritten(), 2);

    // An OK image alone goes into the OK folder without a prefix.
    handOver(1, 1, kOkSlot, 200);
    thread.runPass();
    EXPECT_EQ(jpegs(ImageArchive::folderPath(1, 1, false)), QStringList{"2026-12-11_09.15.02.jpg"});
}

TEST_F(ImageArchiveTest, TwoNgImagesInOneSecondAreBothKept)
{
    SaveFialImageThread thread(config);
    handOver(0, 1, kNgSlot, 10, 2);
    thread.runPass();
    handOver(0, 1, kNgSlot, 90, 2);
    thread.runPass();
    EXPECT_EQ(jpegs(ImageArchive::folderPath(0, 1, true)),
              (QStringList{"2_2026-12-11_09.15.02.jpg", "2_2026-12-11_09.15.02_1.jpg"}));
}

TEST_F(ImageArchiveTest, AKeepLimitOfZeroWritesNothingAndPositionsBeyondTheCountAreNotVisited)
{
    config.okKeep = 0;
    config.detectCount = 1;
    fillFolder(ImageArchive::folderPath(0, 0, false), 2);
    handOver(0, 0, kOkSlot, 10);
    handOver(0, 1, kNgSlot, 10);
    SaveFialImageThread thread(config);
    thread.runPass();
    EXPECT_TRUE(jpegs(ImageArchive::folderPath(0, 0, false)).isEmpty());
    EXPECT_EQ(gImagePending[0][0][kOkSlot], 0);
    EXPECT_EQ(gImagePending[0][1][kNgSlot], 1) << "position 1 is beyond the count in use";
    EXPECT_TRUE(jpegs(ImageArchive::folderPath(0, 1, true)).isEmpty());
}

TEST_F(ImageArchiveTest, AForeignSizedBufferIsNotReadPastItsEnd)
{
    config.imageSize[0] = QSize(kWidth * 2, kHeight); // larger than the buffer
    handOver(0, 0, kNgSlot, 10);
    SaveFialImageThread thread(config);
    thread.runPass();
    EXPECT_TRUE(jpegs(ImageArchive::folderPath(0, 0, true)).isEmpty());
    EXPECT_EQ(gImagePending[0][0][kNgSlot], 0);
}

TEST_F(ImageArchiveTest, StopEndsTheThreadDuringItsLongestPause)
{
    config.betweenNgAndOkMs = 600000;
    config.afterPassMs = 600000;
    handOver(0, 0, kNgSlot, 10);
    handOver(0, 0, kOkSlot, 10);
    SaveFialImageThread thread(config);
    thread.start();
    while (thread.imagesWritten() == 0)
        QThread::yieldCurrentThread();
    thread.stop(); // without an interruptible pause this would wait ten minutes
    EXPECT_TRUE(thread.isFinished());
    EXPECT_EQ(thread.imagesWritten(), 1);
}

} // namespace

namespace {

TEST_F(ImageArchiveTest, MarkingIsBoundedToTheTableAndToAllocatedBuffers)
{
    struct Case
    {
        int camera, position;
        bool ng, ok, marked;
    } cases[] = {{0, 0, true, false, true}, {1, 1, true, true, true}, {-1, 0, true, false, false},
                 {8, 0, true, false, false}, {0, 8, false, true, false}, {0, -1, false, true, false},
                 {2, 0, true, false, false} /* camera not opened */, {0, 2, false, true, false} /* position unused */};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.camera << " " << c.position);
        EXPECT_EQ(ImageHandover::markPending(c.camera, c.position, c.ng, c.ok), c.marked);
        if (c.marked) {
            EXPECT_EQ(gImagePending[c.camera][c.position][kNgSlot], c.ng ? 1 : 0);
            EXPECT_EQ(gImagePending[c.camera][c.position][kOkSlot], c.ok ? 1 : 0);
        }
    }
}

// Every entry of a folder, hidden ones too: a temporary file left behind
// would show here.
QStringList everything(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST_F(ImageArchiveTest, OnAFullDiskTheOlderImagesStayAndNothingHalfWrittenIsLeftOrCounted)
{
    config.ngKeep = 3;
    const QString ng = ImageArchive::folderPath(0, 0, true);
    fillFolder(ng, 3);
    // Loads the JPEG writer before the child starts.
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(dir.file("warm.jpg")));
    const QStringList before = everything(ng);
    // Far below the JPEG's size: the write fails part-way.
    const int written = runWithFileSizeLimit(200, [&] {
        handOver(0, 0, kNgSlot, 80);
        SaveFialImageThread thread(config);
        thread.runPass();
        return thread.imagesWritten();
    });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(everything(ng), before);

    // With room again the next image goes in and the oldest makes room.
    handOver(0, 0, kNgSlot, 80);
    SaveFialImageThread thread(config);
    thread.runPass();
    EXPECT_EQ(thread.imagesWritten(), 1);
    EXPECT_EQ(everything(ng), (QStringList{"2026-12-11_09.15.02.jpg", "old1.jpg", "old2.jpg"}));
}

TEST_F(ImageArchiveTest, PruningTouchesOnlyFiles)
{
    struct Case
    {
        int keep;
        QStringList left;
    } cases[] = {{1, {"2026-12-11_09.15.02.jpg", "folder.jpg"}},
                 {2, {"2026-12-11_09.15.02.jpg", "folder.jpg", "old1.jpg"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keep);
        ScopedWorkDir own;
        SetUp();
        config.ngKeep = c.keep;
        const QString ng = ImageArchive::folderPath(0, 0, true);
        // A folder named like an image, older than every image.
        ASSERT_TRUE(QDir().mkpath(ng + "/folder.jpg/inside"));
        writeFileAt(ng + "/folder.jpg/inside/keep.jpg", kWhen.addSecs(-500));
        fillFolder(ng, 2);
        handOver(0, 0, kNgSlot, 80);
        SaveFialImageThread thread(config);
        thread.runPass();
        EXPECT_EQ(everything(ng), c.left);
        EXPECT_TRUE(QFileInfo::exists(ng + "/folder.jpg/inside/keep.jpg"));
        TearDown();
    }
}

} // namespace
