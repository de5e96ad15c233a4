// Narrow camera panels: the title line, the report's columns and the side
// menu's captions choose their letters from the width they get, and cut a
// text (with a tooltip) only when not even the smallest letters fit. On the
// grid of 1, 2, 4 and 8 cameras in the window's picture area nothing is cut
// or overlapping, in Chinese and in English.
#include "viewtestfixture.h"
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/camerareportform.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "records/counters.h"
#include "widgets/framestyle.h"
#include "widgets/screenfit.h"
#include "workdir.h"

#include <QApplication>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Half an em per character: easy widths to reason about.
int halfEm(const QString &text, int pixelSize)
{
    return text.size() * pixelSize / 2;
}

} // namespace

TEST(ScreenFit, TitleLineTakesTheLargestFittingStepAndCutsTheReportFirst)
{
    const QList<ColourPiece> report = {{"white", "abcde"}, {"cyan", "fghij"}};
    const QList<ColourPiece> status = {{"#00FF00", "0123456789"}};
    const struct
    {
        int width;
        int pixelSize;
        QString report;
        QString status;
        bool cut;
    } cases[] = {
        {500, 26, "abcdefghij", "0123456789", false},
        {220, 20, "abcdefghij", "0123456789", false},
        {150, 14, "abcdefghij", "0123456789", false},  // exactly fits
        {149, 14, "abcdefgh…", "0123456789", true},     // the report gives way first
        {60, 14, "", "0123456…", true},                 // no room left for the report
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        const TitleLineFit fit = fitTitleLine(report, status, c.width, 10, {26, 20, 14}, halfEm);
        EXPECT_EQ(fit.pixelSize, c.pixelSize);
        EXPECT_EQ(plainText(fit.report), c.report);
        EXPECT_EQ(plainText(fit.status), c.status);
        EXPECT_EQ(fit.cut, c.cut);
        EXPECT_LE(fit.reportWidth + fit.statusWidth + (fit.report.isEmpty() ? 0 : 10), c.width);
    }
}

TEST(ScreenFit, CutTextsKeepTheirColours)
{
    const QList<ColourPiece> pieces = {{"red", "ab"}, {"", " "}, {"cyan", "cdef"}};
    const QList<ColourPiece> cut = elidePieces(pieces, 5 * 10, 20, halfEm); // room for 4 characters and "…"
    EXPECT_EQ(richText(cut), colorText("red", "ab") + " " + colorText("cyan", "c") + "…");
    EXPECT_EQ(richText(elidePieces(pieces, 1000, 20, halfEm)), richText(pieces)) << "what fits stays whole";
}

TEST(ScreenFit, ReportColumnsFromTheirTexts)
{
    const struct
    {
        const char *name;
        int width;
        QVector<int> natural;
        QVector<int> minimum;
        QVector<int> widths;
    } cases[] = {
        {"every text fits a sixth", 600, {60, 60, 60, 60, 60, 60}, {60, 60, 60, 60, 60, 60},
         {100, 100, 100, 100, 100, 100}},
        {"a wide tool name: natural widths, spare shared", 600, {40, 120, 40, 40, 40, 40},
         {40, 60, 40, 40, 40, 40}, {87, 167, 87, 87, 86, 86}},
        {"narrow: the tool names wrap and take the rest", 210, {30, 100, 30, 30, 40, 30},
         {30, 40, 30, 30, 40, 30}, {30, 50, 30, 30, 40, 30}},
        {"too narrow for the minimum", 190, {30, 100, 30, 30, 40, 30}, {30, 40, 30, 30, 40, 30}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<int> widths = reportColumnWidths(c.width, c.natural, c.minimum);
        EXPECT_EQ(widths, c.widths);
        int sum = 0;
        for (int w : widths)
            sum += w;
        EXPECT_TRUE(widths.isEmpty() || sum == c.width);
    }
}

TEST(ScreenFit, CaptionsShrinkThenBreakIntoTwoLines)
{
    const auto perCharacter = [](const QString &text, int px) { return text.size() * px; };
    const struct
    {
        QString text;
        int width;
        int pixelSize;
        QString shown;
    } cases[] = {
        {"系统参数", 92, 16, "系统参数"},
        {"模腔手动抓拍", 92, 15, "模腔手动抓拍"},
        {"模腔手动抓拍", 60, 12, "模腔手\n动抓拍"},
        {"Manual capture", 100, 12, "Manual\ncapture"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const CaptionFit fit = fitCaption(c.text, c.width, {16, 15, 14, 13, 12}, perCharacter);
        EXPECT_EQ(fit.pixelSize, c.pixelSize);
        EXPECT_EQ(fit.text, c.shown);
    }
}

namespace {

int plainWidth(const QWidget *widget, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split('\n'))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Visible children of parent lie inside it and apart from each other.
void expectApart(const QWidget *parent)
{
    QList<QWidget *> shown;
    for (QWidget *child : parent->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            shown << child;
    for (int i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(shown[i]->objectName().toStdString());
        EXPECT_TRUE(parent->rect().contains(shown[i]->geometry())) << "inside " << parent->objectName().toStdString();
        for (int j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << "overlaps " << shown[j]->objectName().toStdString();
    }
}

class ScreenFitGrid : public ViewSettingsTest
{
protected:
    void SetUp() override
    {
        ViewSettingsTest::SetUp();
        host.countdown = 1.5f;
        host.state.runState = RunDetecting;
        host.state.detectPhase = PhaseDone;
        host.state.curDetect = 0;
    }
    void TearDown() override
    {
        ViewSettingsTest::TearDown();
        fillTextTable();
    }

    // The regions of every tool with large values, judged, reported.
    static void fillResults(CammerWidget *view)
    {
        const RegionFunction functions[] = {RegionFunction::Defect, RegionFunction::Spot,
                                            RegionFunction::Similarity, RegionFunction::Temperature,
                                            RegionFunction::WhiteCount, RegionFunction::AngleCorrection};
        int n = 0;
        for (RegionFunction function : functions) {
            auto shape = std::make_unique<ClustomRect>();
            shape->setRect(10 + 20 * n, 10, 15, 15);
            const int i = view->pDetectParam->addRegion(0, std::move(shape));
            view->pDetectParam->func[0][i] = int(function);
            view->pDetectParam->para2[0][i] = function == RegionFunction::Temperature ? -20 : 12345;
            view->pDetectParam->para3[0][i] = 99999;
            view->regionValue[size_t(regionSlot(0, i))] = 123456;
            view->regionOk[size_t(regionSlot(0, i))] = n % 2;
            ++n;
        }
        view->cameraOk = 0;
        view->frameRate = 25;
        view->showReport(0);
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
};

} // namespace

TEST_F(ScreenFitGrid, NothingIsCutOrOverlappingInTheWindowsPictureArea)
{
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        fillTextTable();
        for (int cameras : {1, 2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << cameras << " cameras, language " << language);
            std::vector<std::unique_ptr<CameraInterface>> drivers;
            for (int i = 0; i < cameras; ++i)
                drivers.push_back(std::make_unique<RecordingCamera>(1280, 960, false, CAMERA_VISIBLE,
                                                                    QString("SER-%1").arg(i)));
            CameraWgtBox box(std::move(drivers), &host);
            // The main window's picture area at 1920 x 1080: beside the
            // 100-pixel side menu, above the 80-pixel dock.
            box.resize(1820, 1000);
            box.show();
            for (int c = 0; c < cameras; ++c) {
                gTotalCount[c] = 1234567;
                gNgCount[c] = 123456;
                fillResults(box.cameraWidget(c));
            }
            settle();
            for (int c = 0; c < cameras; ++c) {
                SCOPED_TRACE(c);
                CameraWgt_DataWidget *panel = box.dataWidget(c);
                auto *title = static_cast<CameraWgt_DataWidget_Title_Normal *>(panel->currentTitle());
                title->Refresh();
                settle();
                expectApart(title);
                for (QLabel *label : {title->detectReportLabel(), title->runStatusLabel()}) {
                    SCOPED_TRACE(label->objectName().toStdString());
                    EXPECT_TRUE(label->toolTip().isEmpty()) << "cut: " << label->toolTip().toStdString();
                    QTextDocument document;
                    document.setHtml(label->text());
                    EXPECT_LE(plainWidth(label, document.toPlainText()), label->contentsRect().width());
                }

                CameraReportForm *report = panel->reportForm();
                EXPECT_FALSE(report->geometry().intersects(panel->hideButton()->geometry()))
                    << "the hide button covers the table";
                QTableView *table = report->tableView();
                QHeaderView *header = table->horizontalHeader();
                int sum = 0;
                for (int column = 0; column < 6; ++column) {
                    SCOPED_TRACE(column);
                    const int width = table->columnWidth(column);
                    sum += width;
                    // The sections draw in the header size of the report's style.
                    QFont sectionFont = header->font();
                    sectionFont.setPixelSize(report->fontStep().header);
                    EXPECT_LE(QFontMetrics(sectionFont)
                                  .horizontalAdvance(header->model()->headerData(column, Qt::Horizontal).toString()),
                              width);
                    for (int row = 0; row < table->model()->rowCount(); ++row) {
                        const QString text = table->model()->index(row, column).data().toString();
                        // Tool names may wrap at a blank.
                        for (const QString &word : column == 1 ? text.split(' ') : QStringList{text})
                            EXPECT_LE(plainWidth(table, word), width) << text.toStdString();
                    }
                }
                EXPECT_LE(sum, table->viewport()->width());

                // The alarm's title page: picture information and status.
                panel->applyViewMode(ViewNgAlarm);
                CameraWgt_DataWidget_Title_SetROI *roiTitle = panel->showRoiTitle();
                roiTitle->setImageInfo(QStringLiteral("模板数 3 / 5   2026-12-13 11:00:00"));
                roiTitle->Refresh();
                settle();
                expectApart(roiTitle);
                for (QLabel *label : {roiTitle->imageInfoLabel(), roiTitle->runStatusLabel()}) {
                    SCOPED_TRACE(label->objectName().toStdString());
                    EXPECT_TRUE(label->toolTip().isEmpty()) << "cut: " << label->toolTip().toStdString();
                    QTextDocument document;
                    document.setHtml(label->text());
                    EXPECT_LE(plainWidth(label, document.toPlainText()), label->contentsRect().width());
                }
                panel->applyViewMode(ViewNormal);
            }
        }
    }
}

TEST_F(ScreenFitGrid, HiddenReportLeavesNoGapBesideTheView)
{
    std::vector<std::unique_ptr<CameraInterface>> drivers;
    drivers.push_back(std::make_unique<RecordingCamera>(64, 48, false));
    CameraWgtBox box(std::move(drivers), &host);
    box.resize(1200, 800);
    box.show();
    settle();
    CameraWgt_DataWidget *panel = box.dataWidget(0);
    CammerWidget *view = panel->cameraView();
    CameraReportForm *report = panel->reportForm();
    const int rightEdge = panel->width() - 2; // inside the layout's margin of 1
    EXPECT_LT(report->geometry().right(), panel->hideButton()->x()) << "room for the hide button";
    EXPECT_GE(report->geometry().right(), panel->hideButton()->x() - 3) << "and no more";
    panel->hideButton()->click();
    settle();
    EXPECT_TRUE(report->isHidden());
    EXPECT_EQ(view->geometry().right(), rightEdge) << "the view reaches the panel's edge";
    panel->applyViewMode(ViewNormal);
    settle();
    EXPECT_LT(report->geometry().right(), panel->hideButton()->x());
    EXPECT_LT(view->geometry().right(), report->x());
}

TEST_F(ScreenFitGrid, GridCarriesTheCommonStyleWithoutMarginsAndSpacingThree)
{
    std::vector<std::unique_ptr<CameraInterface>> drivers;
    drivers.push_back(std::make_unique<RecordingCamera>(64, 48, false));
    CameraWgtBox box(std::move(drivers), &host);
    EXPECT_EQ(box.styleSheet(), dialogStyleSheet());
    EXPECT_EQ(box.layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(box.layout()->spacing(), 3);
}

TEST(ScreenFitMenu, EveryCaptionFitsItsButton)
{
    ScopedWorkDir dir;
    MenuBtnWidget menu;
    menu.resize(100, 1000);
    menu.show();
    settle();
    const QList<QToolButton *> buttons = menu.mainPage()->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 6);
    for (QToolButton *button : buttons) {
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_LE(plainWidth(button, button->text()), button->width() - 8);
        EXPECT_EQ(QString(button->text()).remove('\n').isEmpty(), false);
    }
    EXPECT_EQ(menu.mainPage()->findChild<QToolButton *>("pBtnCavityManual")->text(), "模腔手动抓拍")
        << "smaller letters before a line break";
}

TEST_F(ScreenFitGrid, OnASmallScreenTheTablesGiveWayBeforeTheGridOverflows)
{
    std::vector<std::unique_ptr<CameraInterface>> drivers;
    for (int i = 0; i < 8; ++i)
        drivers.push_back(std::make_unique<RecordingCamera>(64, 48, false, CAMERA_VISIBLE, QString("SER-%1").arg(i)));
    CameraWgtBox box(std::move(drivers), &host);
    // A 1024 x 768 screen beside the side menu and above the dock.
    box.resize(924, 688);
    box.show();
    for (int c = 0; c < 8; ++c)
        fillResults(box.cameraWidget(c));
    settle();
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        CameraWgt_DataWidget *panel = box.dataWidget(c);
        const QRect onGrid(panel->mapTo(&box, QPoint(0, 0)), panel->size());
        EXPECT_TRUE(box.rect().contains(onGrid));
        EXPECT_GT(panel->cameraView()->width(), 0);
    }
}
