// The region editor: entered through "区域设置" on the side menu, each
// drawing tool in the middle of its gesture, the editing panel beside a
// selected region, and the image-source browser over the NG records.
#include "sceneparts.h"
#include "scenes.h"

#include "detect/detectalgorithm.h"
#include "foundation/dialogseam.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "records/imagearchive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QToolButton>
#include <cmath>
#include <vector>

namespace {

CammerWidget &shownView(SceneContext &scene)
{
    return *scene.window.cameraView(0);
}

// A point of the view given as shares of its width and height, so that the
// gestures land on the part whatever the view's size.
QPoint at(const QWidget &view, double x, double y)
{
    return QPoint(int(x * view.width()), int(y * view.height()));
}

void sendMouse(QWidget &target, QEvent::Type type, QPoint point)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, target.mapToGlobal(point), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

void press(QWidget &view, QPoint p)
{
    sendMouse(view, QEvent::MouseButtonPress, p);
}

void drag(QWidget &view, QPoint p)
{
    sendMouse(view, QEvent::MouseMove, p);
}

void release(QWidget &view, QPoint p)
{
    sendMouse(view, QEvent::MouseButtonRelease, p);
}

void tap(QWidget &view, QPoint p)
{
    press(view, p);
    release(view, p);
}

// A press that moves in steps from one point to another and stays down.
void pressAndDrag(QWidget &view, QPoint from, QPoint to)
{
    press(view, from);
    for (int step = 1; step <= 8; ++step)
        drag(view, from + (to - from) * step / 8);
}

void drawAndRelease(QWidget &view, QPoint from, QPoint to)
{
    pressAndDrag(view, from, to);
    release(view, to);
}

std::vector<uint8_t> bytesOf(const QImage &picture)
{
    std::vector<uint8_t> bytes(size_t(picture.width()) * size_t(picture.height()));
    for (int y = 0; y < picture.height(); ++y)
        std::copy_n(picture.constScanLine(y), picture.width(), bytes.data() + size_t(y) * size_t(picture.width()));
    return bytes;
}

// Templates of the part for both positions of every camera, as re-sampling
// would have left them, read into the views.
void storeTemplates(SceneContext &scene, int count)
{
    MoJuWizard &w = scene.window;
    for (int c = 0; c < kMaxCameras; ++c) {
        CammerWidget *view = w.cameraView(c);
        if (!view)
            continue;
        const std::vector<uint8_t> part =
            bytesOf(SceneParts::partPicture(c, view->imageWidth, view->imageHeight));
        const QDateTime taken = QDateTime::currentDateTime().addDays(-2);
        for (int d = 0; d < gDetectCount; ++d) {
            QDir().mkpath(TemplateStore::folderPath(c, d));
            for (int slot = 0; slot < count; ++slot) {
                const QString path = TemplateStore::templatePath(c, d, slot);
                TemplateStore::writeTemplateFile(path, part.data(), view->imageWidth, view->imageHeight, false);
                QFile file(path);
                if (file.open(QIODevice::ReadWrite))
                    file.setFileTime(taken.addSecs(3600 * slot), QFileDevice::FileModificationTime);
            }
        }
        TemplateStore::loadTemplates(*view, gDetectCount, gMaxTemplates);
    }
}

// NG pictures of camera 1, position 1 as the archive writes them: the part
// with a scratch, the failed region marked, newest first a minute apart.
void storeNgRecords(SceneContext &scene, int count)
{
    CammerWidget &view = shownView(scene);
    const QString folder = ImageArchive::folderPath(0, 0, true);
    QDir().mkpath(folder);
    const QDateTime newest = QDateTime::currentDateTime().addSecs(-600);
    for (int i = 0; i < count; ++i) {
        QImage picture = SceneParts::partPicture(0, view.imageWidth, view.imageHeight)
                             .convertToFormat(QImage::Format_RGB32);
        QPainter painter(&picture);
        const QRect region(view.imageWidth * 15 / 100, view.imageHeight * 15 / 100, view.imageWidth * 28 / 100,
                           view.imageHeight * 30 / 100);
        painter.setPen(QPen(Qt::red, 4));
        painter.drawRect(region);
        painter.setPen(QPen(QColor(40, 40, 40), 10));
        painter.drawLine(region.center() - QPoint(60 - 20 * i, 50), region.center() + QPoint(70, 40 + 15 * i));
        painter.end();
        const QDateTime when = newest.addSecs(-60 * i);
        const QString path =
            QStringLiteral("%1/1_%2.jpg").arg(folder, when.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss")));
        picture.save(path);
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(when, QFileDevice::FileModificationTime);
    }
}

// The operator is logged in and presses "区域设置"; then "增减区域" turns
// the page to the drawing tools.
void enterEditing(SceneContext &scene, bool drawingTools)
{
    MoJuWizard &w = scene.window;
    w.setAccessLevel(2);
    if (QToolButton *entry = w.sideMenu()->mainPage()->findChild<QToolButton *>(QStringLiteral("pBtnSetROI")))
        entry->click();
    if (drawingTools)
        w.roiEditor()->button(QStringLiteral("pCButtonEditArea"))->click();
}

void pressButton(SceneContext &scene, const char *objectName)
{
    scene.window.roiEditor()->button(QString::fromLatin1(objectName))->click();
}

using SceneParts::runFor;

} // namespace

WINDOWSHOTS_SCENE("editor-rect", 1, "region editing: a rectangle being drawn with the finger still down")
{
    storeTemplates(scene, 3);
    enterEditing(scene, true);
    CammerWidget &view = shownView(scene);
    pressButton(scene, "pCButtonDrawRect");
    pressAndDrag(view, at(view, 0.18, 0.20), at(view, 0.46, 0.48));
}

WINDOWSHOTS_SCENE("editor-circle", 1, "region editing: a circle being drawn around the part's hole")
{
    storeTemplates(scene, 3);
    enterEditing(scene, true);
    CammerWidget &view = shownView(scene);
    pressButton(scene, "pCButtonDrawRect");
    drawAndRelease(view, at(view, 0.18, 0.20), at(view, 0.40, 0.42));
    // The circle fills the box the finger spans: here round the hole.
    pressButton(scene, "pCButtonDrawCircle");
    pressAndDrag(view, at(view, 0.35, 0.33), at(view, 0.61, 0.68));
}

WINDOWSHOTS_SCENE("editor-polygon", 1, "region editing: a polygon placed tap by tap, not yet closed")
{
    storeTemplates(scene, 3);
    enterEditing(scene, true);
    CammerWidget &view = shownView(scene);
    pressButton(scene, "pCButtonDrawPloygn");
    const double corners[][2] = {{0.30, 0.22}, {0.55, 0.18}, {0.70, 0.40}, {0.62, 0.70}, {0.38, 0.76}};
    for (const auto &corner : corners)
        tap(view, at(view, corner[0], corner[1]));
}

WINDOWSHOTS_SCENE("editor-freehand", 1, "region editing: a freehand region following the finger round the part")
{
    storeTemplates(scene, 3);
    enterEditing(scene, true);
    CammerWidget &view = shownView(scene);
    pressButton(scene, "pCButtonDrawHand");
    const QPoint centre = at(view, 0.5, 0.5);
    press(view, centre + QPoint(int(0.30 * view.width()), 0));
    // Three quarters of a slightly uneven ring, the finger still down.
    for (int step = 1; step <= 90; ++step) {
        const double angle = step * 4.7 / 90;
        const double wobble = 1.0 + 0.03 * std::sin(angle * 5);
        drag(view, centre + QPoint(int(std::cos(angle) * 0.30 * view.width() * wobble),
                                   int(std::sin(angle) * 0.40 * view.height() * wobble)));
    }
}

WINDOWSHOTS_SCENE("editor-panel", 1, "region editing: the panel beside a selected rectangle, a circle round the hole")
{
    storeTemplates(scene, 3);
    enterEditing(scene, true);
    CammerWidget &view = shownView(scene);
    pressButton(scene, "pCButtonDrawRect");
    drawAndRelease(view, at(view, 0.10, 0.12), at(view, 0.30, 0.32));
    pressButton(scene, "pCButtonDrawCircle");
    drawAndRelease(view, at(view, 0.35, 0.33), at(view, 0.61, 0.68));
    // The new circle is selected: the first tap elsewhere deselects it, the
    // second selects the rectangle under the finger.
    tap(view, at(view, 0.20, 0.22));
    tap(view, at(view, 0.20, 0.22));
}

WINDOWSHOTS_SCENE("editor-browser", 2, "the image-source browser over camera 1's NG records, the second picture chosen")
{
    storeTemplates(scene, 3);
    storeNgRecords(scene, 6);
    MoJuWizard &w = scene.window;
    // Camera 1 alone: its panel's title opens the browser.
    w.cycleState().shownCamera = 0;
    w.ChangeCammer();
    enterEditing(scene, false);
    w.toggleImagePicker(w.cameraBox()->dataWidget(0)->showRoiTitle());
    w.imagePicker()->clickSource(4);
    w.imagePicker()->clickDetect(0);
    QListView *list = w.imagePicker()->listPanel()->view();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    if (!row.isEmpty()) {
        sendMouse(*list->viewport(), QEvent::MouseButtonPress, row.center());
        sendMouse(*list->viewport(), QEvent::MouseButtonRelease, row.center());
    }
}

WINDOWSHOTS_SCENE("editor-alarm", 1, "the NG alarm after a manual capture: live picture, the page's alarm actions")
{
    storeTemplates(scene, 1);
    MoJuWizard &w = scene.window;
    CammerWidget &view = shownView(scene);
    // A defect region over the ring, saved as the operator would save it.
    const DialogSeam::AskHandler previous = DialogSeam::setAskHandler([](const QString &, QWidget *) { return 1; });
    enterEditing(scene, true);
    pressButton(scene, "pCButtonDrawRect");
    drawAndRelease(view, at(view, 0.28, 0.26), at(view, 0.46, 0.46));
    pressButton(scene, "pCButtonReturn");
    DialogSeam::setAskHandler(previous);
    // A left-over part in the region, then "成品手动抓拍".
    QImage picture = SceneParts::partPicture(0, view.imageWidth, view.imageHeight);
    {
        QPainter painter(&picture);
        painter.setBrush(QColor(25, 25, 25));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(view.imageWidth * 37 / 100, view.imageHeight * 36 / 100), 40, 28);
    }
    picture.save(QStringLiteral("pictures/camera0.png"));
    runFor(1500);
    if (QToolButton *capture =
            w.sideMenu()->mainPage()->findChild<QToolButton *>(QStringLiteral("pBtnProductManual")))
        capture->click();
    runFor(1500);
    // The failed pixels blink; the grab takes them in their red phase.
    scene.beforeGrab = [&view] {
        view.blinkPhase = 1;
        view.repaintView();
        view.repaint();
    };
}
