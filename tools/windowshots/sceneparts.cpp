#include "sceneparts.h"

#include "scenes.h"

#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/mojuwizard.h"
#include "records/counters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QThread>

#include <cmath>

namespace SceneParts {

namespace {

// Regions in parts of the picture, so that they sit on the part whatever
// the camera's size.
struct RegionPlan
{
    QRectF share;
    RegionFunction function;
    int para2;
    int para3;
    int okValue;
    int ngValue;
};

// On different heights, so that the labels above them stay apart in the
// narrow views of the 8-camera grid.
const RegionPlan kRegions[] = {
    {{0.12, 0.12, 0.30, 0.26}, RegionFunction::Defect, 0, 80, 12, 312},
    {{0.36, 0.40, 0.26, 0.24}, RegionFunction::Spot, 2, 30, 8, 8},
    {{0.22, 0.72, 0.40, 0.22}, RegionFunction::Similarity, 85, 0, 93, 93},
};

void addRegions(CammerWidget &view, int position, bool ng)
{
    DetectParam &param = *view.pDetectParam;
    for (const RegionPlan &plan : kRegions) {
        const QRect rect(int(plan.share.x() * view.imageWidth), int(plan.share.y() * view.imageHeight),
                         int(plan.share.width() * view.imageWidth), int(plan.share.height() * view.imageHeight));
        auto shape = std::make_unique<ClustomRect>();
        shape->setRect(rect.x(), rect.y(), rect.width(), rect.height());
        const int i = param.addRegion(position, std::move(shape));
        if (i < 0)
            continue;
        param.func[position][i] = int(plan.function);
        param.para2[position][i] = plan.para2;
        param.para3[position][i] = plan.para3;
        const size_t slot = size_t(regionSlot(position, i));
        const bool failed = ng && &plan == &kRegions[0];
        view.regionValue[slot] = failed ? plan.ngValue : plan.okValue;
        view.regionOk[slot] = failed ? 0 : 1;
        if (failed && view.defectImage.size() >= size_t(view.pixelCount)) {
            // A scratch across the failed region.
            for (int y = rect.top() + rect.height() / 3; y < rect.top() + 2 * rect.height() / 3; ++y) {
                const int x0 = rect.left() + rect.width() / 4 + (y - rect.top()) / 2;
                for (int x = x0; x < x0 + rect.width() / 12 && x < view.imageWidth; ++x)
                    view.defectImage[size_t(y) * size_t(view.imageWidth) + size_t(x)] = 255;
            }
        }
    }
    view.cameraOk = ng ? 0 : 1;
}

} // namespace

QImage partPicture(int camera, int width, int height)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    const double cx = width * (0.5 + 0.02 * (camera % 3 - 1));
    const double cy = height * 0.5;
    const double scale = std::min(width, height) / 600.0;
    for (int y = 0; y < height; ++y) {
        uchar *line = picture.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const double r = std::hypot(x - cx, y - cy) / scale;
            int v = 40 + (x + y) / int(40 * scale + 1);
            if (r < 220)
                v = 170 + int(30 * std::cos(r / 18.0));
            if (r < 70)
                v = 30;
            // Bands of 12 grey levels keep the screenshots small as PNG.
            line[x] = uchar(std::min(v, 255) / 12 * 12);
        }
    }
    return picture;
}

QImage logoPicture()
{
    QImage logo(200, 180, QImage::Format_RGB32);
    logo.fill(QColor("#262E34"));
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor("#2687F2"), 14));
    painter.drawEllipse(QPointF(100, 70), 44, 44);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 124, 200, 50), Qt::AlignCenter, QStringLiteral("MOULD"));
    return logo;
}

void showResults(SceneContext &scene, const std::vector<bool> &ngCameras)
{
    MoJuWizard &w = scene.window;
    const int position = w.cycleState().curDetect;
    for (int c = 0; c < kMaxCameras; ++c) {
        CammerWidget *view = w.cameraView(c);
        if (!view)
            continue;
        const bool ng = c < int(ngCameras.size()) && ngCameras[size_t(c)];
        addRegions(*view, position, ng);
        gTotalCount[c] = 1200 + 37 * c;
        gNgCount[c] = ng ? 3 + c : 0;
    }
    w.cycleState().detectPhase = PhaseDone;
    w.cycleState().cycleTime = 123;
    w.ShowCameraReport();
    w.SetViewMode(ViewResult);
    w.refreshScreen();
}

void raiseAlarm(SceneContext &scene, const std::vector<bool> &ngCameras)
{
    showResults(scene, ngCameras);
    MoJuWizard &w = scene.window;
    w.cycleState().anyCameraNg = true;
    // As the cycle raises it: the browser and the editor page on the live
    // picture, then the alarm view.
    w.cycleState().viewMode = ViewNgAlarm;
    if (w.imagePicker()) {
        w.imagePicker()->clickSource(kImageSourceLive);
        w.imagePicker()->clickCamera(w.cycleState().shownCamera);
    }
    if (w.roiEditor())
        w.roiEditor()->refreshEditing();
    w.SetViewMode(ViewNgAlarm);
    scene.beforeGrab = [&w] {
        for (int c = 0; c < kMaxCameras; ++c) {
            if (CammerWidget *view = w.cameraView(c)) {
                view->blinkPhase = 1;
                view->repaintView();
                view->repaint();
            }
        }
    };
}

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace SceneParts
