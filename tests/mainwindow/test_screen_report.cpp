// The camera report table: model checked by QAbstractItemModelTester and by
// its roles, the form's columns.
#include "mainwindow/cameras/camerareportform.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

QList<CameraReportRow> sampleRows()
{
    return {{1, "相似度", 80, 0, 91, true}, {2, "温度报警", -20, 120, 130, false}};
}

} // namespace

TEST(ScreenReportModel, PassesTheModelTesterThroughResets)
{
    CameraReportForm_Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(sampleRows());
    model.setRows({});
    model.setRows(sampleRows());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 6);
}

TEST(ScreenReportModel, DisplayForegroundAndAlignmentRoles)
{
    CameraReportForm_Model model;
    model.setRows(sampleRows());
    const struct { int row, column; QVariant display; QColor foreground; } cases[] = {
        {0, 0, 1, Qt::white},      {0, 1, QString("相似度"), Qt::white}, {0, 2, 80.0, Qt::white},
        {0, 3, 0.0, Qt::white},    {0, 4, 91.0, Qt::white},            {0, 5, QString("OK"), Qt::green},
        {1, 2, -20.0, Qt::white},  {1, 3, 120.0, Qt::white},           {1, 5, QString("NG"), Qt::red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        const QModelIndex index = model.index(c.row, c.column);
        EXPECT_EQ(model.data(index, Qt::DisplayRole), c.display);
        EXPECT_EQ(model.data(index, Qt::ForegroundRole).value<QColor>(), c.foreground);
        EXPECT_EQ(model.data(index, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        EXPECT_FALSE(model.data(index, Qt::ToolTipRole).isValid());
        EXPECT_EQ(model.flags(index), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    EXPECT_FALSE(model.data(model.index(2, 0)).isValid());
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
}

TEST(ScreenReportModel, FixedChineseHeaders)
{
    CameraReportForm_Model model;
    const QStringList titles = {"序号", "检测工具", "下限", "上限", "检测值", "结果"};
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(model.headerData(s, Qt::Horizontal).toString(), titles[s]);
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
    EXPECT_EQ(model.headerData(3, Qt::Vertical).toInt(), 3);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST(ScreenReportForm, EmptyReportShowsHeaderOnlyAndColumnsShareTheWidth)
{
    CameraReportForm form;
    form.resize(600, 300);
    form.show();
    form.setReport(sampleRows());
    EXPECT_EQ(form.tableView()->model()->rowCount(), 2);
    form.setReport({});
    EXPECT_EQ(form.tableView()->model()->rowCount(), 0);
    EXPECT_EQ(form.objectName(), "CameraReportForm");
    EXPECT_EQ(form.tableView()->objectName(), "_tableView");
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(form.tableView()->columnWidth(c), 100);
}
