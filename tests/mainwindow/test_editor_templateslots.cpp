#include "mainwindow/editor/templateslots.h"

#include "mainwindow/cameras/templatestore.h"
#include "workdir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <vector>

using namespace TemplateSlots;

namespace {

constexpr int kW = 8;
constexpr int kH = 4;

std::vector<uint8_t> frameOf(uint8_t value)
{
    return std::vector<uint8_t>(size_t(kW) * kH, value);
}

class TemplateSlotsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.cameraIndex = 0;
        view.allocateBuffers(kW, kH, false);
        ASSERT_TRUE(QDir().mkpath(TemplateStore::folderPath(0, 0)));
    }

    // Writes template files for the slots, the first the oldest.
    void writeTemplates(const std::vector<int> &slotList)
    {
        const QDateTime base = QDateTime::currentDateTime().addDays(-1);
        int age = 0;
        for (int slot : slotList) {
            const QString path = TemplateStore::templatePath(0, 0, slot);
            ASSERT_TRUE(TemplateStore::writeTemplateFile(path, frameOf(uint8_t(slot + 1)).data(), kW, kH, false));
            setModified(path, base.addSecs(60 * age++));
        }
    }

    static void setModified(const QString &path, const QDateTime &time)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }

    ScopedWorkDir dir;
    CameraViewState view;
};

TEST_F(TemplateSlotsTest, SlotComesFromTheFileName)
{
    struct Case
    {
        const char *name;
        int slot;
    };
    const Case cases[] = {
        {"template0.bmp", 0},   {"template10.bmp", 10},   {"template2.bmp", 2},     {"Template2.bmp", -1},
        {"template.bmp", -1},   {"template-1.bmp", -1},   {"template2x.bmp", -1},   {"template2.bmp.bak", -1},
        {"xtemplate2.bmp", -1}, {"template99999999999.bmp", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, slotFromFileName(QString::fromUtf8(c.name)));
    }
}

TEST_F(TemplateSlotsTest, ListedRowsNameTheirSlotByFileName)
{
    writeTemplates({0, 1, 2, 10, 11});
    const auto listing = ImageSourceListing::templateFiles(0, 0);
    ASSERT_EQ(5, listing.size());
    struct Case
    {
        int row;
        int slotCount;
        int slot;
    };
    const Case cases[] = {
        {0, 12, 0}, {1, 12, 1}, {2, 12, 10}, {3, 12, 11}, {4, 12, 2},
        {5, 12, -1}, {-1, 12, -1}, {3, 11, -1}, {2, 11, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " of " << c.slotCount);
        EXPECT_EQ(c.slot, slotForRow(listing, c.row, c.slotCount));
    }
}

TEST_F(TemplateSlotsTest, BrowsingSkipsAbsentSlots)
{
    writeTemplates({0, 2, 5});
    TemplateStore::loadTemplates(view, 1, 8);
    EXPECT_EQ(2, nextPresent(view, 0, 0));
    EXPECT_EQ(5, nextPresent(view, 0, 2));
    EXPECT_EQ(0, nextPresent(view, 0, 5));
    EXPECT_EQ(5, previousPresent(view, 0, 0));
    EXPECT_EQ(2, previousPresent(view, 0, 5));
    EXPECT_EQ(-1, nextPresent(view, 3, 0));
}

TEST_F(TemplateSlotsTest, DeletingTouchesOnlyAPresentSlotOtherThanZero)
{
    writeTemplates({0, 1, 2});
    TemplateStore::loadTemplates(view, 1, 6);
    ASSERT_EQ(3, view.templateCount[0]);
    struct Case
    {
        const char *name;
        int slot;
        DeleteResult result;
        int countAfter;
    };
    const Case cases[] = {
        {"slot 0", 0, DeleteResult::FirstTemplate, 3},
        {"absent slot", 4, DeleteResult::Absent, 3},
        {"beyond the store", 6, DeleteResult::Absent, 3},
        {"negative", -1, DeleteResult::Absent, 3},
        {"present slot", 2, DeleteResult::Deleted, 2},
        {"the same slot again", 2, DeleteResult::Absent, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, deleteSlot(view, 0, c.slot));
        EXPECT_EQ(c.countAfter, view.templateCount[0]);
    }
    EXPECT_EQ(0, view.templatePresent[0][2]);
    EXPECT_FALSE(QFile::exists(TemplateStore::templatePath(0, 0, 2)));
    EXPECT_TRUE(QFile::exists(TemplateStore::templatePath(0, 0, 0)));
    EXPECT_TRUE(QFile::exists(TemplateStore::templatePath(0, 0, 1)));
}

TEST_F(TemplateSlotsTest, AddTakesTheLowestFreeSlot)
{
    writeTemplates({0, 1, 3});
    TemplateStore::loadTemplates(view, 1, 5);
    const auto frame = frameOf(77);
    const AddResult r = addTemplate(view, 0, frame.data());
    EXPECT_EQ(2, r.slot);
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(4, view.templateCount[0]);
    std::vector<uint8_t> read;
    ASSERT_TRUE(TemplateStore::readTemplateFile(TemplateStore::templatePath(0, 0, 2), kW, kH, false, read));
    EXPECT_EQ(frame, read);
}

TEST_F(TemplateSlotsTest, AFullStoreReplacesTheOldestTemplateOtherThanZero)
{
    struct Case
    {
        const char *name;
        std::vector<int> oldestFirst;
        int slotCount;
        int replaced;
        int removedLeftover;
    };
    const Case cases[] = {
        {"oldest after template0", {0, 3, 1, 2}, 4, 3, -1},
        {"template10 sorts before template2 but is newer", {0, 2, 10, 1, 3, 4, 5, 6, 7, 8, 9, 11}, 12, 2, -1},
        {"a leftover beyond the store gives way to the last slot", {9, 0, 1, 2, 3}, 4, 3, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(TemplateStore::folderPath(0, 0)).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(TemplateStore::folderPath(0, 0)));
        writeTemplates(c.oldestFirst);
        TemplateStore::loadTemplates(view, 1, c.slotCount);
        ASSERT_EQ(c.slotCount, view.templateCount[0]);
        std::vector<uint8_t> slot0Before;
        ASSERT_TRUE(TemplateStore::readTemplateFile(TemplateStore::templatePath(0, 0, 0), kW, kH, false, slot0Before));

        const auto frame = frameOf(200);
        const AddResult r = addTemplate(view, 0, frame.data());
        EXPECT_EQ(c.replaced, r.slot);
        EXPECT_EQ(c.slotCount, view.templateCount[0]);
        std::vector<uint8_t> read;
        ASSERT_TRUE(TemplateStore::readTemplateFile(TemplateStore::templatePath(0, 0, c.replaced), kW, kH, false, read));
        EXPECT_EQ(frame, read);
        std::vector<uint8_t> slot0After;
        ASSERT_TRUE(TemplateStore::readTemplateFile(TemplateStore::templatePath(0, 0, 0), kW, kH, false, slot0After));
        EXPECT_EQ(slot0Before, slot0After);
        if (c.removedLeftover >= 0) {
            EXPECT_FALSE(QFile::exists(TemplateStore::templatePath(0, 0, c.removedLeftover)));
        }
    }
}

TEST_F(TemplateSlotsTest, AStoreOfOneSlotTakesNoTemplate)
{
    writeTemplates({0});
    TemplateStore::loadTemplates(view, 1, 1);
    const auto frame = frameOf(9);
    EXPECT_EQ(-1, addTemplate(view, 0, frame.data()).slot);
    EXPECT_EQ(1, view.templateCount[0]);
    EXPECT_EQ(-1, slotForNewTemplate(view, 4));
}

} // namespace
