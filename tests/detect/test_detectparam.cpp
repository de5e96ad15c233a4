#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

namespace {

class DetectParamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", kDetectParamConnection);
            db.setDatabaseName(dir.file("PARAM.db"));
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec("create table cammer0 (name text, value text)"));
        }
        view.allocateBuffers(640, 480, false);
        previousWarn = DialogSeam::setWarnHandler(
            [this](const QString &text, QWidget *) { warnings << text; });
    }

    void TearDown() override
    {
        DialogSeam::setWarnHandler(previousWarn);
        QSqlDatabase::database(kDetectParamConnection).close();
        QSqlDatabase::removeDatabase(kDetectParamConnection);
    }

    QSqlDatabase db() { return QSqlDatabase::database(kDetectParamConnection); }

    void putRow(const QString &name, const QString &value)
    {
        QSqlQuery q(db());
        q.prepare("insert into cammer0 values(?, ?)");
        q.addBindValue(name);
        q.addBindValue(value);
        ASSERT_TRUE(q.exec());
    }

    QMap<QString, QString> rows()
    {
        QMap<QString, QString> all;
        QSqlQuery q(db());
        q.exec("select name, value from cammer0");
        while (q.next())
            all.insert(q.value(0).toString(), q.value(1).toString());
        return all;
    }

    // Position 0: a rectangle, a circle and a polygon; position 3: one Spot rectangle.
    void putSampleSet()
    {
        putRow("detect0", "3 1 2 3 4 5 6 7 8");
        putRow("ROI0-0", "3 25 100 0 1 2 0 10 20 109 69");
        putRow("ROI0-1", "0 80 0 6 4 1 0 200 150 1310770");
        putRow("ROI0-2", "0 0 0 2 2 0 3 10 10 110 10 60 90 ");
        putRow("detect3", "1 0 0 0 0 0 0 0 0");
        putRow("ROI3-0", "51400 10 500 1 1 2 0 300 300 400 350");
    }

    ScopedWorkDir dir;
    CameraViewState view;
    QStringList warnings;
    DialogSeam::WarnHandler previousWarn;
};

} // namespace

TEST_F(DetectParamTest, EmptyTableGivesNoRegionsAndInsertsPositionRows)
{
    DetectParam set(0);
    EXPECT_TRUE(set.load(view));
    for (int d = 0; d < kDetectPositions; ++d) {
        EXPECT_EQ(set.regionCount[d], 0);
        EXPECT_TRUE(set.regions(d).empty());
    }
    const auto all = rows();
    EXPECT_EQ(all.size(), kDetectPositions);
    for (int d = 0; d < kDetectPositions; ++d)
        EXPECT_EQ(all.value(QString("detect%1").arg(d)), "0");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(DetectParamTest, LoadReadsShapesParametersAndMasks)
{
    putSampleSet();
    DetectParam set(0);
    ASSERT_TRUE(set.load(view));
    ASSERT_EQ(set.regionCount[0], 3);
    EXPECT_EQ(set.reserved[0][0], 1);
    EXPECT_EQ(set.reserved[0][7], 8);
    EXPECT_EQ(set.func[0][1], int(RegionFunction::Similarity));
    EXPECT_EQ(set.para2[0][1], 80);
    EXPECT_EQ(set.output[0], 2);
    EXPECT_EQ(set.output[1], 1);
    ASSERT_EQ(set.regions(0).size(), 3u);
    EXPECT_EQ(set.region(0, 0)->shapeType(), kShapeRectangle);
    EXPECT_EQ(set.region(0, 1)->shapeType(), kShapeCircle);
    EXPECT_EQ(set.region(0, 2)->shapeType(), kShapePolygon);
    EXPECT_EQ(QRect(*set.region(0, 2)), QRect(10, 10, 100, 80));
    EXPECT_EQ(view.regionMasks[regionSlot(0, 0)].size(), cv::Size(100, 50));
    EXPECT_EQ(view.regionMasks[regionSlot(0, 1)].size(), cv::Size(100, 100));
    EXPECT_EQ(view.regionMasks[regionSlot(0, 2)].size(), cv::Size(100, 80));
    EXPECT_EQ(set.regionCount[3], 1);
    EXPECT_EQ(set.para1[3][0], 51400);
    EXPECT_EQ(view.regionMasks[regionSlot(3, 0)].size(), cv::Size(101, 51));
}

TEST_F(DetectParamTest, MissingRegionRowGivesTheDefaultRegion)
{
    putRow("detect1", "3 0 0 0 0 0 0 0 0");
    putRow("ROI1-0", "1 2 3 5 1 4 0 10 10 50 50");
    putRow("ROI1-2", "7 8 9 4 1 6 0 60 60 90 90");
    DetectParam set(0);
    set.load(view);
    ASSERT_EQ(set.regions(1).size(), 3u);
    EXPECT_EQ(set.func[1][0], 5);
    EXPECT_EQ(set.para1[1][1], 3);
    EXPECT_EQ(set.para2[1][1], 25);
    EXPECT_EQ(set.para3[1][1], 100);
    EXPECT_EQ(set.func[1][1], int(RegionFunction::Defect));
    EXPECT_EQ(set.shapeType[1][1], kShapeRectangle);
    EXPECT_EQ(set.output[1], 0);
    EXPECT_EQ(QRect(*set.region(1, 1)), QRect(QPoint(50, 50), QPoint(100, 100)));
    EXPECT_EQ(set.func[1][2], 4);
    EXPECT_EQ(set.output[2], 6);
    EXPECT_FALSE(rows().contains("ROI1-1")); // nothing written by load
    ASSERT_TRUE(set.save());
    EXPECT_EQ(rows().value("ROI1-1"), "3 25 100 0 1 0 0 50 50 100 100");
}

TEST_F(DetectParamTest, CountAboveFiftyIsReported)
{
    const char *counts[] = {"51", "-1", "4000000000"};
    for (const char *count : counts) {
        SCOPED_TRACE(count);
        QSqlQuery(db()).exec("delete from cammer0");
        warnings.clear();
        putRow("detect2", count);
        putRow("detect4", "1");
        putRow("ROI4-0", "0 0 0 0 1 0 0 20 20 40 40");
        DetectParam set(0);
        set.load(view);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings.front(), uiText(0));
        EXPECT_EQ(set.regionCount[2], 0);
        EXPECT_TRUE(set.regions(2).empty());
        EXPECT_EQ(set.regions(4).size(), 1u);
    }
}

TEST_F(DetectParamTest, UnreadableNumbersReadAsZeroAndOutputsAreBounded)
{
    putRow("detect0", "2 x");
    putRow("ROI0-0", "abc 5 6 0 1 9 0 10 10 60 60");
    putRow("ROI0-1", "1 2 3 0 7 -2 0 10 10 60"); // shape type 7: a rectangle
    DetectParam set(0);
    set.load(view);
    EXPECT_EQ(set.reserved[0][0], 0);
    EXPECT_EQ(set.para1[0][0], 0);
    EXPECT_EQ(set.para2[0][0], 5);
    EXPECT_EQ(set.output[0], 0); // 9 is no output line
    EXPECT_EQ(set.output[1], 0); // nor is -2
    EXPECT_EQ(set.shapeType[0][1], 7);
    EXPECT_EQ(set.region(0, 1)->shapeType(), kShapeRectangle);
    EXPECT_EQ(set.region(0, 1)->bottom(), 3); // missing number, clamped to the margin
}

TEST_F(DetectParamTest, SaveAndReloadGiveTheSameSet)
{
    putSampleSet();
    DetectParam set(0);
    set.load(view);
    set.para3[0][0] = 77;
    static_cast<RePolygon *>(set.region(0, 2))->vertices[2] = QPoint(70, 95);
    set.region(0, 2)->normalise();
    ASSERT_TRUE(set.save());

    DetectParam again(0);
    CameraViewState otherView;
    otherView.allocateBuffers(640, 480, false);
    again.load(otherView);
    EXPECT_TRUE(again.equals(set));
    EXPECT_EQ(rows().value("ROI0-0"), "3 25 77 0 1 2 0 10 20 109 69");
    EXPECT_EQ(rows().value("ROI0-1"), "0 80 0 6 4 1 0 200 150 1310770");
    EXPECT_EQ(rows().value("ROI0-2"), "0 0 0 2 2 0 3 10 10 110 10 70 95 ");
    EXPECT_EQ(rows().value("ROI3-0"), "51400 10 500 1 1 2 0 300 300 400 350");
    EXPECT_EQ(rows().value("detect0"), "3 1 2 3 4 5 6 7 8");
}

TEST_F(DetectParamTest, SaveDeletesRowsOfRemovedRegions)
{
    putRow("detect2", "5");
    for (int i = 0; i < 5; ++i)
        putRow(QString("ROI2-%1").arg(i), "0 0 0 0 1 0 0 10 10 50 50");
    DetectParam set(0);
    set.load(view);
    ASSERT_TRUE(set.removeRegion(2, 4));
    ASSERT_TRUE(set.removeRegion(2, 3));
    ASSERT_TRUE(set.save());
    const auto all = rows();
    EXPECT_TRUE(all.contains("ROI2-0"));
    EXPECT_TRUE(all.contains("ROI2-2"));
    EXPECT_FALSE(all.contains("ROI2-3"));
    EXPECT_FALSE(all.contains("ROI2-4"));
    EXPECT_EQ(all.value("detect2"), "3 0 0 0 0 0 0 0 0");
}

TEST_F(DetectParamTest, LastPositionHoldingARegionIndexSetsItsOutput)
{
    putRow("detect0", "5");
    putRow("detect1", "5");
    for (int i = 0; i < 5; ++i) {
        putRow(QString("ROI0-%1").arg(i), QString("0 0 0 0 1 %1 0 10 10 50 50").arg(i == 4 ? 2 : 0));
        putRow(QString("ROI1-%1").arg(i), QString("0 0 0 0 1 %1 0 10 10 50 50").arg(i == 4 ? 5 : 0));
    }
    DetectParam set(0);
    set.load(view);
    EXPECT_EQ(set.output[4], 5);
    ASSERT_TRUE(set.save());
    EXPECT_TRUE(rows().value("ROI0-4").startsWith("0 0 0 0 1 5 "));
    EXPECT_TRUE(rows().value("ROI1-4").startsWith("0 0 0 0 1 5 "));
}

TEST_F(DetectParamTest, AssignCopiesDeeplyAndEqualsSeesOneVertex)
{
    putSampleSet();
    DetectParam set(0);
    set.load(view);
    DetectParam copy(5);
    copy.assign(set);
    EXPECT_TRUE(copy.equals(set));
    EXPECT_NE(copy.region(0, 0), set.region(0, 0));

    static_cast<RePolygon *>(copy.region(0, 2))->vertices[0].rx() += 1;
    EXPECT_FALSE(copy.equals(set));
    copy.assign(set);
    copy.reserved[7][7] = 1;
    EXPECT_FALSE(copy.equals(set));
    copy.assign(set);
    copy.output[49] = 3;
    EXPECT_FALSE(copy.equals(set));

    copy.assign(set);
    copy.assign(copy); // to itself: intact
    EXPECT_TRUE(copy.equals(set));
    ASSERT_EQ(copy.regions(0).size(), 3u);
}

TEST_F(DetectParamTest, FailingStatementRollsTheWholeSaveBack)
{
    putSampleSet();
    DetectParam set(0);
    set.load(view);
    const auto before = rows();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("create trigger refuse before update on cammer0 when new.name = 'ROI3-0' "
                       "begin select raise(abort, 'refused'); end"));
    ASSERT_TRUE(set.removeRegion(0, 2));
    set.para1[0][0] = 999;
    EXPECT_FALSE(set.save());
    EXPECT_EQ(rows(), before);
}

TEST_F(DetectParamTest, SaveWithoutTableFails)
{
    DetectParam set(3); // table cammer3 does not exist
    EXPECT_FALSE(set.load(view));
    for (int d = 0; d < kDetectPositions; ++d)
        EXPECT_TRUE(set.regions(d).empty());
    EXPECT_FALSE(set.save());
}

TEST_F(DetectParamTest, SaveRefusesCountsWithoutShapes)
{
    DetectParam set(0);
    set.load(view);
    const auto before = rows();
    set.regionCount[1] = 2; // no shapes behind it
    EXPECT_FALSE(set.save());
    EXPECT_EQ(rows(), before);
}

TEST_F(DetectParamTest, SecondLoadReplacesTheSet)
{
    putSampleSet();
    DetectParam set(0);
    set.load(view);
    set.load(view);
    EXPECT_EQ(set.regions(0).size(), 3u);
}

