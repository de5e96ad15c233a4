#include "viewtestfixture.h"
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "detect/detectalgorithm.h"
#include "workdir.h"

#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CameraWidgetTest : public ViewSettingsTest
{
protected:
    void SetUp() override
    {
        ViewSettingsTest::SetUp();
        host.withState = false; // views of their own, outside the main window
    }

    // Drivers for n cameras; the raw pointers stay valid while the grid lives.
    std::vector<std::unique_ptr<CameraInterface>> drivers(int n, int width = 32, int height = 24, bool color = false)
    {
        std::vector<std::unique_ptr<CameraInterface>> out;
        recorders.clear();
        for (int i = 0; i < n; ++i) {
            auto camera = std::make_unique<RecordingCamera>(width, height, color, CAMERA_VISIBLE,
                                                            QString("SER-%1-XYZ").arg(i + 1));
            recorders.push_back(camera.get());
            out.push_back(std::move(camera));
        }
        return out;
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
    std::vector<RecordingCamera *> recorders;
};

QColor pixelAt(QWidget *widget, int x, int y)
{
    return widget->grab().toImage().pixelColor(x, y);
}

} // namespace

TEST(CameraGridShape, ColumnsAndReportPlacePerCameraCount)
{
    struct Case
    {
        int cameras;
        int columns;
        bool sideBySide;
    };
    const Case cases[] = {{1, 1, true}, {2, 2, false}, {3, 3, false}, {4, 2, true},
                          {5, 2, true}, {6, 2, true},  {7, 3, true},  {8, 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cameras);
        EXPECT_EQ(cameraGridColumns(c.cameras), c.columns);
        EXPECT_EQ(cameraReportSideBySide(c.cameras), c.sideBySide);
    }
}

TEST_F(CameraWidgetTest, GridPutsThePanelsInRowsInCameraOrder)
{
    struct Case
    {
        int cameras;
        QList<int> rowSizes;
    };
    const Case cases[] = {{1, {1}}, {2, {2}}, {4, {2, 2}}, {5, {2, 2, 1}}, {7, {3, 3, 1}}, {8, {3, 3, 2}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cameras);
        CameraWgtBox box(drivers(c.cameras), &host);
        ASSERT_EQ(box.cameraCount(), c.cameras);
        QList<QWidget *> rows;
        QList<int> sizes;
        for (int i = 0; i < c.cameras; ++i) {
            ASSERT_NE(box.cameraWidget(i), nullptr);
            EXPECT_EQ(box.cameraWidget(i)->cameraIndex, i);
            QWidget *row = box.dataWidget(i)->parentWidget();
            if (rows.isEmpty() || rows.last() != row) {
                rows << row;
                sizes << 0;
            }
            ++sizes.last();
        }
        EXPECT_EQ(sizes, c.rowSizes);
        EXPECT_EQ(box.cameraWidget(c.cameras), nullptr);
        EXPECT_EQ(box.cameraWidget(-1), nullptr);
        EXPECT_EQ(box.dataWidget(c.cameras), nullptr);
    }
}

TEST_F(CameraWidgetTest, ATapShowsOneCameraAndMinusOneShowsAll)
{
    CameraWgtBox box(drivers(3), &host);
    box.resize(900, 300);
    box.show();
    QSignalSpy shown(&box, &CameraWgtBox::shownCameraChanged);
    QTest::mouseClick(box.cameraWidget(1), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(box.shownCamera(), 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.takeFirst().at(0).toInt(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(box.dataWidget(i)->isHidden(), i != 1) << i;

    box.slotChangeCameraLayout(-1);
    EXPECT_EQ(box.shownCamera(), -1);
    EXPECT_EQ(shown.takeFirst().at(0).toInt(), -1);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(box.dataWidget(i)->isHidden()) << i;

    box.slotChangeCameraLayout(7); // no such camera: all
    EXPECT_EQ(box.shownCamera(), -1);
    EXPECT_EQ(box.serialTexts(), (QList<QByteArray>{"SER-1-XYZ", "SER-2-XYZ", "SER-3-XYZ"}));
}

TEST_F(CameraWidgetTest, TheViewPaintsTheLiveFrameScaledIntoItself)
{
    struct Case
    {
        bool color;
        QColor left;
        QColor right;
    };
    for (const Case &c : {Case{false, QColor(0, 0, 0), QColor(200, 200, 200)},
                          Case{true, QColor(10, 20, 250), QColor(250, 120, 0)}}) {
        SCOPED_TRACE(c.color ? "colour" : "grey");
        const int w = 32;
        const int h = 24;
        CameraWgtBox box(drivers(1, w, h, c.color), &host);
        CammerWidget *view = box.cameraWidget(0);
        box.resize(2 * w + 2, 2 * h + 2);
        box.show();
        QApplication::processEvents();
        view->setFixedSize(2 * w, 2 * h); // the panel around it has a title and a report
        QApplication::processEvents();
        EXPECT_FLOAT_EQ(view->scaleX, 2.0f);
        EXPECT_FLOAT_EQ(view->scaleY, 2.0f);

        std::vector<uint8_t> frame(size_t(view->frameLength()));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QColor colour = x < w / 2 ? c.left : c.right;
                if (c.color) {
                    uint8_t *px = frame.data() + (size_t(y) * w + x) * 4;
                    px[0] = uint8_t(colour.blue());
                    px[1] = uint8_t(colour.green());
                    px[2] = uint8_t(colour.red());
                    px[3] = 0;
                } else {
                    frame[size_t(y) * w + x] = uint8_t(colour.red());
                }
            }
        }
        recorders[0]->nextFrame = frame;
        ASSERT_TRUE(view->GrabFrame());
        // The frame's picture is made off the GUI thread and painted when it arrives.
        EXPECT_TRUE(QTest::qWaitFor([&] { return pixelAt(view, 2 * w - 10, h) == c.right; }, 5000));
        EXPECT_EQ(pixelAt(view, 10, h), c.left);
    }
}

TEST_F(CameraWidgetTest, FramePicturesAreMadeOffTheGuiThreadAndHiddenViewsMakeNone)
{
    CameraWgtBox box(drivers(2), &host);
    box.resize(800, 300);
    box.show();
    QApplication::processEvents();
    CammerWidget *shown = box.cameraWidget(0);
    CammerWidget *hidden = box.cameraWidget(1);
    const auto frameOf = [&](uint8_t grey) { return std::vector<uint8_t>(size_t(shown->frameLength()), grey); };
    const QPoint middle(shown->width() / 2, shown->height() / 2);

    recorders[0]->nextFrame = frameOf(120);
    ASSERT_TRUE(shown->GrabFrame());
    EXPECT_EQ(pixelAt(shown, middle.x(), middle.y()), QColor(0, 0, 0))
        << "a paint before the picture is made shows the previous one; it makes none itself";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixelAt(shown, middle.x(), middle.y()) == QColor(120, 120, 120); }, 5000));

    box.slotChangeCameraLayout(0);
    QApplication::processEvents();
    ASSERT_FALSE(hidden->isVisible());
    for (uint8_t grey : {30, 60, 90}) {
        recorders[1]->nextFrame = frameOf(grey);
        ASSERT_TRUE(hidden->GrabFrame());
    }
    box.slotChangeCameraLayout(-1);
    QApplication::processEvents();
    EXPECT_EQ(pixelAt(hidden, middle.x(), middle.y()), QColor(90, 90, 90))
        << "shown again, the view paints its newest frame at once";
}

TEST_F(CameraWidgetTest, TimersCountFramesEverySecondAndBlinkOnlyWhileNg)
{
    CameraWgtBox box(drivers(1), &host);
    CammerWidget *view = box.cameraWidget(0);
    EXPECT_TRUE(view->fpsTimer->isActive());
    EXPECT_EQ(view->fpsTimer->interval(), 1000);
    EXPECT_FALSE(view->alarmBlinkTimer->isActive());

    recorders[0]->framesToCount = 12;
    view->TimerFPS();
    EXPECT_EQ(view->frameRate, 12);

    view->alarmBlinkTimer->start(1000);
    view->cameraOk = 0;
    view->TimerShowAlarm();
    EXPECT_EQ(view->blinkPhase, 1);
    view->TimerShowAlarm();
    EXPECT_EQ(view->blinkPhase, 0);
    view->TimerShowAlarm();
    EXPECT_EQ(view->blinkPhase, 1);
    view->cameraOk = 1;
    view->TimerShowAlarm();
    EXPECT_EQ(view->blinkPhase, 0);
    EXPECT_FALSE(view->alarmBlinkTimer->isActive());
}

TEST_F(CameraWidgetTest, ALostCameraIsLoggedThroughTheHost)
{
    CameraWgtBox box(drivers(2), &host);
    RecordingCamera &camera = *recorders[1];
    camera.framesToCount = 0;
    camera.online = false;
    box.cameraWidget(1)->TimerFPS();
    EXPECT_EQ(host.lines, QStringList{"第1次丢失相机, SER-2-XYZ"});
    EXPECT_FALSE(box.cameraWidget(1)->connected);
    EXPECT_TRUE(box.cameraWidget(0)->connected);
}
