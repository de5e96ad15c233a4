// The camera grid with title bars and report tables over fake drivers: row
// shapes, camera buttons, tapping a picture, title texts and colours, the
// NG picture handed to the archive, a lost camera's picture.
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
#include "records/counters.h"
#include "records/imagehandover.h"
#include "widgets/framestyle.h"
#include "workdir.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>
#include <QButtonGroup>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

class ScreenGridTest : public ViewSettingsTest
{
protected:
    std::unique_ptr<CameraWgtBox> grid(int n, int width = 64, int height = 48)
    {
        std::vector<std::unique_ptr<CameraInterface>> drivers;
        for (int i = 0; i < n; ++i)
            drivers.push_back(std::make_unique<RecordingCamera>(width, height, false, CAMERA_VISIBLE,
                                                                QString("SER-%1").arg(i)));
        auto box = std::make_unique<CameraWgtBox>(std::move(drivers), &host);
        box->resize(1200, 800);
        box->show();
        return box;
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
};

QList<int> rowShape(const CameraWgtBox &box)
{
    QList<int> rows;
    auto *outer = qobject_cast<QSplitter *>(box.centralWidget());
    for (int r = 0; r < outer->count(); ++r)
        rows << qobject_cast<QSplitter *>(outer->widget(r))->count();
    return rows;
}

} // namespace

TEST_F(ScreenGridTest, RowsReportPlaceAndSelectorButtons)
{
    const struct { int cameras; QList<int> rows; int reportLayout; int buttons; } cases[] = {
        {1, {1}, 1, 1}, {2, {2}, 0, 3}, {4, {2, 2}, 1, 5}, {8, {3, 3, 2}, 1, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cameras);
        auto box = grid(c.cameras);
        EXPECT_EQ(rowShape(*box), c.rows);
        CameraWgt_DataWidget *panel = box->dataWidget(0);
        EXPECT_EQ(panel->reportLayout(), c.reportLayout);
        EXPECT_NE(panel->findChild<CameraReportForm *>("CameraReportForm"), nullptr);
        auto *group = panel->findChild<QButtonGroup *>("btnGroup");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->buttons().size(), c.buttons);
        EXPECT_FALSE(group->button(0)->isEnabled());
        EXPECT_EQ(group->button(MultipleBtnGroup::kAllCamerasId) != nullptr, c.cameras > 1);
    }
}

TEST_F(ScreenGridTest, TapShowsOneCameraAndAllCamerasButtonReturns)
{
    auto box = grid(4);
    CameraWgt_DataWidget *third = box->dataWidget(2);
    QTest::mouseClick(box->cameraWidget(2), Qt::LeftButton);
    EXPECT_EQ(box->shownCamera(), 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(box->dataWidget(c)->isVisible(), c == 2);
    EXPECT_TRUE(third->currentTitle()->selector()->isVisible());
    EXPECT_FALSE(third->currentTitle()->cameraLabel()->isVisible());

    auto *group = third->currentTitle()->selector()->findChild<QButtonGroup *>("btnGroup");
    group->button(MultipleBtnGroup::kAllCamerasId)->click();
    EXPECT_EQ(box->shownCamera(), -1);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(box->dataWidget(c)->isVisible());
    EXPECT_TRUE(third->currentTitle()->cameraLabel()->isVisible());

    group->button(3)->click();
    EXPECT_EQ(box->shownCamera(), 3);

    // The main window's view modes lay the panels out one by one: the rows
    // hidden with their panels come back with them.
    for (int c = 0; c < 4; ++c)
        box->dataWidget(c)->applyLayout(-1);
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(box->dataWidget(c)->isVisible()) << c;
}

TEST_F(ScreenGridTest, TitleTextsAndResultColours)
{
    auto box = grid(2);
    CameraWgt_DataWidget *panel = box->dataWidget(1);
    auto *title = qobject_cast<CameraWgt_DataWidget_Title_Normal *>(panel->currentTitle());
    ASSERT_NE(title, nullptr);
    host.state.runState = RunSampling;
    gNgCount[1] = 3;
    gTotalCount[1] = 40;
    panel->cameraView()->cameraOk = 0;
    title->Refresh();
    EXPECT_EQ(title->runStatusLabel()->text(), colorText("cyan", "2号相机 成品 取样中"));
    EXPECT_TRUE(title->detectReportLabel()->text().contains(colorText("cyan", "40")));
    EXPECT_EQ(title->resultLabel()->text(), "NG");
    EXPECT_FALSE(title->resultLabel()->property("isok").toBool());
    panel->cameraView()->cameraOk = 1;
    title->Refresh();
    EXPECT_EQ(title->resultLabel()->text(), "OK");
    EXPECT_TRUE(title->resultLabel()->property("isok").toBool());
    EXPECT_TRUE(title->resultLabel()->styleSheet().contains("#4CAF50"));
    // Held for a fault (board silent, camera lost or back, no camera): a
    // good picture releases nothing and shows no green OK.
    host.state.outputsHeld = true;
    title->Refresh();
    EXPECT_NE(title->resultLabel()->text(), "OK");
    EXPECT_FALSE(title->resultLabel()->property("isok").toBool());
    EXPECT_FALSE(title->resultLabel()->styleSheet().contains("#4CAF50"));
    panel->cameraView()->cameraOk = 0;
    title->Refresh();
    EXPECT_EQ(title->resultLabel()->text(), "NG") << "an NG still shows";
    host.state.outputsHeld = false;
    panel->cameraView()->cameraOk = 1;
    title->Refresh();
    EXPECT_EQ(title->resultLabel()->text(), "OK");
    gNgCount[1] = 0;
    gTotalCount[1] = 0;
}

TEST_F(ScreenGridTest, ViewModesSwitchTitlePageAndReport)
{
    auto box = grid(1);
    CameraWgt_DataWidget *panel = box->dataWidget(0);
    const struct { int mode, page; bool report; } cases[] = {{0, 0, true}, {2, 1, false}, {1, 0, true}, {3, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        panel->applyViewMode(c.mode);
        EXPECT_EQ(panel->titleStack()->currentIndex(), c.page);
        EXPECT_EQ(panel->reportForm()->isVisible(), c.report);
    }
    EXPECT_TRUE(panel->showRoiTitle()->imageInfoLabel()->text().startsWith("模板数 1 / "));
    panel->applyViewMode(0);
    panel->hideButton()->click();
    EXPECT_FALSE(panel->reportForm()->isVisible());
    panel->hideButton()->click();
    EXPECT_TRUE(panel->reportForm()->isVisible());
}

TEST_F(ScreenGridTest, LostCameraKeepsItsLastPictureAndShowsTheLostState)
{
    auto box = grid(1, 64, 48);
    CammerWidget *view = box->cameraWidget(0);
    view->displayFrame.assign(size_t(64) * 48, 200);
    view->repaintView();
    const QImage before = view->scaledPicture().copy();
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before.pixelColor(5, 5), QColor(200, 200, 200));
    // A frame of another size must not be read as this camera's picture.
    view->displayFrame.assign(size_t(32) * 24, 10);
    view->connected = false;
    view->repaintView();
    EXPECT_EQ(view->scaledPicture().pixelColor(5, 5), QColor(200, 200, 200));
    const QImage grabbed = static_cast<QWidget *>(view)->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(grabbed.width() / 4, grabbed.height() / 4), QColor(200, 200, 200));
    EXPECT_EQ(grabbed.pixelColor(3, grabbed.height() / 2), QColor(Qt::red)); // lost-state frame
}

TEST_F(ScreenGridTest, NgPictureCarriesMarkBoxesAndFirstFailedRegionOnce)
{
    auto box = grid(1, 640, 120);
    CammerWidget *view = box->cameraWidget(0);
    for (int i = 0; i < 2; ++i) {
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(100 + 200 * i, 40, 80, 60);
        view->pDetectParam->addRegion(0, std::move(shape));
    }
    view->correctedFrame.assign(size_t(640) * 120, 0);
    view->regionOk[size_t(regionSlot(0, 0))] = 1;
    view->regionOk[size_t(regionSlot(0, 1))] = 0;
    view->defectBoxes[size_t(regionSlot(0, 1))].count = 1;
    view->defectBoxes[size_t(regionSlot(0, 1))].boxes[0] = {320, 60, 340, 80};
    ASSERT_TRUE(gImageBuffer[0][0][kNgSlot].allocate(size_t(640) * 120 * 4));
    gFirstFailRegion[0][0] = 0;
    view->SaveFailImage(0, 0);
    QImage picture(gImageBuffer[0][0][kNgSlot].data(), 640, 120, QImage::Format_RGB32);
    EXPECT_EQ(gFirstFailRegion[0][0], 2);
    EXPECT_EQ(picture.pixelColor(100, 70), QColor(Qt::green)); // passed region's outline
    EXPECT_EQ(picture.pixelColor(300, 70), QColor(Qt::red));   // failed region's outline
    EXPECT_EQ(picture.pixelColor(320, 70), QColor(Qt::red));   // defect box
    EXPECT_EQ(picture.pixelColor(330, 70), QColor(Qt::black));
    bool redMark = false;
    for (int y = 10; y < 26 && !redMark; ++y)
        for (int x = 5; x < 30 && !redMark; ++x)
            redMark = picture.pixelColor(x, y).red() > 200 && picture.pixelColor(x, y).green() < 60;
    EXPECT_TRUE(redMark) << "the red NG mark at (5, 25)";

    // A later failure of the same run does not replace the remembered region.
    view->regionOk[size_t(regionSlot(0, 0))] = 0;
    view->SaveFailImage(0, 0);
    EXPECT_EQ(gFirstFailRegion[0][0], 2);
    gImageBuffer[0][0][kNgSlot].release();
    gFirstFailRegion[0][0] = 0;
}

TEST_F(ScreenGridTest, ReportOfAPositionReachesThePanelTable)
{
    auto box = grid(2);
    CammerWidget *view = box->cameraWidget(1);
    auto shape = std::make_unique<ClustomRect>();
    shape->setRect(4, 4, 10, 10);
    const int i = view->pDetectParam->addRegion(1, std::move(shape));
    view->pDetectParam->func[1][i] = int(RegionFunction::Spot);
    view->pDetectParam->para2[1][i] = 2;
    view->pDetectParam->para3[1][i] = 6;
    view->regionValue[size_t(regionSlot(1, i))] = 4;
    view->regionOk[size_t(regionSlot(1, i))] = 1;
    view->showReport(1);
    CameraReportForm_Model *model = box->dataWidget(1)->reportForm()->model();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "斑点检测");
    EXPECT_EQ(model->data(model->index(0, 3)).toDouble(), 6.0);
    EXPECT_EQ(model->data(model->index(0, 5)).toString(), "OK");
    view->showReport(0);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(box->dataWidget(0)->reportForm()->model()->rowCount(), 0);
}

TEST_F(ScreenGridTest, AReportsLastRowStaysWithinReachAfterItsCameraWasShownAlone)
{
    // Reports sit beside the views from four cameras on; each panel gets a
    // quarter of the grid, one camera alone the whole of it.
    auto box = grid(4);
    box->setFixedSize(1200, 800); // as in the main window, whose picture area does not grow
    QApplication::processEvents();
    CameraWgt_DataWidget *panel = box->dataWidget(0);
    CameraReportForm *report = panel->reportForm();
    QList<CameraReportRow> rows;
    for (int i = 1; i <= 20; ++i)
        rows.push_back({i, "缺陷检测", 0, 100, double(i), true});
    report->setReport(rows);
    const struct { const char *name; QList<int> layouts; } cases[] = {
        {"in the grid from the start", {}},
        {"back in the grid after being shown alone", {0, -1}},
        {"shown alone", {-1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int shown : c.layouts) {
            box->slotChangeCameraLayout(shown);
            QApplication::processEvents();
        }
        QTableView *table = report->tableView();
        table->scrollToTop();
        QApplication::processEvents();
        // The table ends inside its panel, and the panel inside the grid.
        EXPECT_LE(report->mapTo(panel, QPoint(0, report->height())).y(), panel->height());
        EXPECT_LE(panel->mapTo(box.get(), QPoint(0, panel->height())).y(), box->height());
        QScrollBar *bar = table->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible()) << "twenty rows do not fit: the table scrolls";
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_TRUE(panel->visibleRegion().contains(bar->mapTo(panel, QPoint(bar->width() / 2, bar->height() - 1))))
            << "the scroll bar's lower end can be touched";
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        const QRect last = table->visualRect(report->model()->index(19, 0));
        EXPECT_TRUE(table->viewport()->rect().contains(last)) << "row 20 lies in the table's viewport";
        const QPoint lastInGrid = table->viewport()->mapTo(box.get(), last.bottomRight());
        EXPECT_TRUE(box->rect().contains(lastInGrid)) << "and on the screen";
        EXPECT_TRUE(panel->visibleRegion().contains(table->viewport()->mapTo(panel, last.center())));
    }
}

TEST_F(ScreenGridTest, RecheckCaptionOnTheHeldPictureFollowsTheImageState)
{
    // The caption the held picture must carry: red "SimHei" letters of 16
    // pixels on pictures up to 640 wide (baseline 25), 26 pixels above
    // (baseline 80), from x = 55, over the picture.
    const auto expected = [](QImage picture, const QString &text) {
        if (text.isEmpty())
            return picture;
        QPainter painter(&picture);
        QFont font(QStringLiteral("SimHei"));
        font.setPixelSize(picture.width() <= 640 ? 16 : 26);
        painter.setFont(font);
        painter.setPen(Qt::red);
        painter.drawText(55, picture.width() <= 640 ? 25 : 80, text);
        return picture;
    };
    const struct
    {
        int state;
        int next;
        int firstEntry;
        int secondEntry;
    } cases[] = {{4, 9, 120, 47}, {5, 9, 120, 48}, {6, 9, 120, 338}, {7, 8, 120, 61}, {8, 10, 143, 0}, {2, 2, 0, 0},
                 {3, 3, 0, 0}};
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        fillTextTable();
        for (int width : {640, 641}) {
            auto box = grid(1, width, 120);
            CammerWidget *view = box->cameraWidget(0);
            for (int slot : {int(kNgSlot), int(kOkSlot)})
                ASSERT_TRUE(gImageBuffer[0][1][slot].allocate(size_t(width) * 120 * 4));
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message() << "language " << language << ", width " << width << ", state "
                                                << c.state);
                QImage held(width, 120, QImage::Format_RGB32);
                held.fill(qRgb(90, 90, 90));
                std::memcpy(gImageBuffer[0][1][kOkSlot].data(), held.constBits(), size_t(held.sizeInBytes()));
                std::memcpy(gImageBuffer[0][1][kNgSlot].data(), held.constBits(), size_t(held.sizeInBytes()));
                host.state.imageState[0][1] = c.state;
                view->UpdateFailImage(1, kOkSlot);
                EXPECT_EQ(host.state.imageState[0][1], c.next);
                const QString text = (c.firstEntry ? uiText(c.firstEntry) : QString())
                                     + (c.secondEntry ? uiText(c.secondEntry) : QString());
                const QImage result(gImageBuffer[0][1][kOkSlot].data(), width, 120, QImage::Format_RGB32);
                EXPECT_TRUE(result == expected(held, text)) << text.toStdString();
                const QImage other(gImageBuffer[0][1][kNgSlot].data(), width, 120, QImage::Format_RGB32);
                EXPECT_TRUE(other == held) << "the other slot stays as it was";
            }
            for (int slot : {int(kNgSlot), int(kOkSlot)})
                gImageBuffer[0][1][slot].release();
        }
    }
    CurrentLanguage = 0;
    fillTextTable();
}
