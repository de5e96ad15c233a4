#pragma once
// One camera view in region editing, alone on the offscreen screen: a
// 640 x 480 grey fake camera shown in a 1280 x 960 view (two view pixels per
// image pixel), the templates as picture source, a host that reports the
// edited position and counts drawing hints, and the dialog seam answering at
// once. Gestures go in as real mouse events in image pixels.
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/regions/regionpanel.h"
#include "workdir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class EditorViewHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &) override {}
    DetectHost *detectHost() override { return nullptr; }
    int editedPosition() const override { return position; }
    CycleState *screenCycleState() const override { return const_cast<CycleState *>(&state); }
    ViewZoom viewZoom() const override { return zoom; }
    void restartDrawHint() override { ++drawHints; }

    int position = 0;
    CycleState state;
    ViewZoom zoom;
    int drawHints = 0;
};

class EditorViewTest : public ::testing::Test
{
protected:
    static constexpr int kImageWidth = 640;
    static constexpr int kImageHeight = 480;
    static constexpr int kViewScale = 2;

    void SetUp() override
    {
        fillTextTable();
        CurrentLanguage = 0;
        previous = {gDetectCount, gCameraCount, gScreenWidth, gScreenHeight, gImageSource};
        gDetectCount = 2;
        gCameraCount = 1;
        gScreenWidth = kImageWidth * kViewScale;
        gScreenHeight = kImageHeight * kViewScale;
        gImageSource = kImageSourceTemplates;
        settings.enableDefect = 1;
        settings.filterSize = 3;
        settings.alarmArea = 40;
        gSysParam = &settings;
        gSysParamEdit = &settings;
        host.state.shownCamera = 0;
        previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { warnings << text; });
        previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            questions << text;
            return answer;
        });
        auto camera = std::make_unique<RecordingCamera>(kImageWidth, kImageHeight, false);
        view = std::make_unique<CammerWidget>(nullptr, 0, std::move(camera), &host);
        view->resize(kImageWidth * kViewScale, kImageHeight * kViewScale);
        QApplication::processEvents();
    }

    void TearDown() override
    {
        view.reset();
        DialogSeam::setWarnHandler(previousWarn);
        DialogSeam::setAskHandler(previousAsk);
        gSysParam = nullptr;
        gSysParamEdit = nullptr;
        gDetectCount = previous[0];
        gCameraCount = previous[1];
        gScreenWidth = previous[2];
        gScreenHeight = previous[3];
        gImageSource = previous[4];
        CurrentLanguage = 0;
    }

    // Image pixel to the view pixel that maps back onto it.
    static QPoint onView(QPoint image) { return image * kViewScale + QPoint(1, 1); }

    void press(QPoint image)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, onView(image));
        held = Qt::LeftButton;
    }
    void release(QPoint image)
    {
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, onView(image));
        held = Qt::NoButton;
    }
    // A move event as the window system sends it, with the button held or not.
    void moveTo(QPoint image)
    {
        QMouseEvent event(QEvent::MouseMove, onView(image), Qt::NoButton, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    void tap(QPoint image)
    {
        press(image);
        release(image);
    }
    // Press at the first point, move through the others, release at the last.
    void drag(const std::vector<QPoint> &points)
    {
        press(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            moveTo(points[i]);
        release(points.back());
    }

    DetectParam &edits() { return *view->pEditParam; }
    int regionCount(int position = 0) { return edits().regionCount[position]; }
    ROIInterface *region(int index, int position = 0) { return edits().region(position, index); }
    QRect bounds(int index, int position = 0)
    {
        const ROIInterface *shape = region(index, position);
        return shape ? QRect(*shape) : QRect();
    }
    int addRect(QRect r, int position = 0)
    {
        auto shape = createROI(kShapeRectangle);
        static_cast<QRect &>(*shape) = r;
        const int index = edits().addRegion(position, std::move(shape));
        view->editRegionMasks[size_t(regionSlot(position, index))] = edits().region(position, index)->mask();
        return index;
    }
    void setParams(int index, int function, int p1, int p2, int p3, int position = 0)
    {
        edits().func[position][index] = function;
        edits().para1[position][index] = p1;
        edits().para2[position][index] = p2;
        edits().para3[position][index] = p3;
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
    SysParam settings;
    EditorViewHost host;
    std::unique_ptr<CammerWidget> view;
    QStringList warnings;
    QStringList questions;
    int answer = 1;
    Qt::MouseButtons held = Qt::NoButton;
    std::array<int, 5> previous{};
    DialogSeam::WarnHandler previousWarn;
    DialogSeam::AskHandler previousAsk;
};
