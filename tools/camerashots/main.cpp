// The camera screen as the operator sees it, on stand-in cameras with fixed
// pictures and results: camerashots [--lang N] [--cameras 1..8] [--ng]
// [--alarm] [--screenshot FILE].
#include "camerasfakecamera.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "records/counters.h"
#include "screenkit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

class ShotHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &) override {}
    DetectHost *detectHost() override { return nullptr; }
    CycleState *screenCycleState() const override { return &state; }
    float runningCountdown() const override { return 0.0f; }
    mutable CycleState state;
};

void makeDatabases()
{
    QSqlDatabase param = QSqlDatabase::addDatabase("QSQLITE", "dbIn");
    param.setDatabaseName("PARAM.db");
    param.open();
    for (int c = 0; c < 8; ++c)
        QSqlQuery(param).exec(QString("create table cammer%1 (name TEXT PRIMARY KEY, value TEXT)").arg(c));
    QSqlDatabase serials = QSqlDatabase::addDatabase("QSQLITE", "dbT");
    serials.setDatabaseName("SN.db");
    serials.open();
    QSqlQuery(serials).exec("create table sysparam (name TEXT PRIMARY KEY, value TEXT)");
    for (int i = 0; i < 8; ++i)
        QSqlQuery(serials).exec(QString("insert into sysparam values('serialNB%1', '0')").arg(i));
}

// A moulded part on a dark plate: a bright disc with a hole and a rim.
std::vector<uint8_t> partPicture(int camera)
{
    std::vector<uint8_t> picture(size_t(kFrameWidth) * kFrameHeight);
    const double cx = 400 + 20 * camera % 60;
    const double cy = 300;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const double r = std::hypot(x - cx, y - cy);
            int v = 40 + (x + y) / 40;
            if (r < 220)
                v = 170 + int(30 * std::cos(r / 18.0));
            if (r < 70)
                v = 30;
            picture[size_t(y) * kFrameWidth + size_t(x)] = uint8_t(v);
        }
    }
    return picture;
}

void addRegion(CammerWidget *view, QRect rect, RegionFunction function, int p2, int p3)
{
    auto shape = std::make_unique<ClustomRect>();
    shape->setRect(rect.x(), rect.y(), rect.width(), rect.height());
    const int i = view->pDetectParam->addRegion(0, std::move(shape));
    view->pDetectParam->func[0][i] = int(function);
    view->pDetectParam->para2[0][i] = p2;
    view->pDetectParam->para3[0][i] = p3;
}

void setResults(CammerWidget *view, bool ng)
{
    addRegion(view, QRect(120, 90, 220, 180), RegionFunction::Defect, 0, 80);
    addRegion(view, QRect(460, 90, 220, 180), RegionFunction::Spot, 2, 30);
    addRegion(view, QRect(250, 360, 300, 170), RegionFunction::Similarity, 85, 0);
    const int values[3] = {ng ? 312 : 12, 8, 93};
    for (int i = 0; i < 3; ++i) {
        const size_t slot = size_t(regionSlot(0, i));
        view->regionValue[slot] = values[i];
        view->regionOk[slot] = !(ng && i == 0);
    }
    view->cameraOk = !ng;
    if (ng) {
        // Failed pixels: a scratch across the first region.
        for (int y = 150; y < 210; ++y)
            for (int x = 160 + (y - 150); x < 175 + (y - 150) && x < kFrameWidth; ++x)
                view->defectImage[size_t(y) * kFrameWidth + size_t(x)] = 255;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int language = 0;
    int cameras = 4;
    bool ng = false;
    bool alarm = false;
    QString shot;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--lang" && i + 1 < args.size()) {
            if (!ScreenKit::parseLanguage(args[++i], "camerashots", &language))
                return 2;
        } else if (args[i] == "--cameras" && i + 1 < args.size()) {
            cameras = qBound(1, args[++i].toInt(), 8);
        } else if (args[i] == "--ng") {
            ng = true;
        } else if (args[i] == "--alarm") {
            ng = alarm = true;
        } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
            shot = args[++i];
        } else {
            std::fprintf(stderr, "usage: camerashots [--lang N] [--cameras 1..8] [--ng] [--alarm] [--screenshot FILE]\n");
            return 2;
        }
    }
    ScreenKit::startTouchScreen(language);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    makeDatabases();
    static SysParam settings;
    static SysParam working;
    gSysParam = &settings;
    gSysParamEdit = &working;
    settings.showAllParams = 1;
    gDetectCount = 2;
    gMaxTemplates = 2;
    gImageSource = alarm ? kImageSourceLive : kImageSourceNormal;
    const int inputs[5] = {301, 302, 303, 304, 304};
    const int outputs[5] = {305, 306, 307, 304, 304};
    for (int i = 0; i < 5; ++i) {
        gInputNames[i] = uiText(inputs[i]);
        gOutputNames[i] = uiText(outputs[i]);
    }

    ShotHost host;
    host.state.viewMode = alarm ? ViewNgAlarm : ViewResult;
    host.state.detectPhase = PhaseDone;
    host.state.curDetect = 0;

    QWidget window;
    window.setObjectName("MoJuWizard");
    window.setStyleSheet("QWidget#MoJuWizard{background-color:#262E34;}");
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    std::vector<std::unique_ptr<CameraInterface>> drivers;
    for (int c = 0; c < cameras; ++c)
        drivers.push_back(std::make_unique<RecordingCamera>(kFrameWidth, kFrameHeight, false, CAMERA_VISIBLE,
                                                            QString("SHOT-%1").arg(c + 1)));
    auto *grid = new CameraWgtBox(std::move(drivers), &host, &window);
    grid->setWindowFlags(Qt::Widget);
    row->addWidget(grid);
    auto *menu = new MenuBtnWidget(&window);
    row->addWidget(menu);
    column->addLayout(row);
    const int lit = 0b0000000101;
    auto *dock = new DottomDockWidget([lit](bool output, int i) { return !output && ((lit >> i) & 1); },
                                      [] { return 123; }, [] { return true; }, false, &window);
    column->addWidget(dock);

    for (int c = 0; c < cameras; ++c) {
        CammerWidget *view = grid->cameraWidget(c);
        view->displayFrame = partPicture(c);
        // NG on every second camera, so one screen shows both results.
        setResults(view, ng && c % 2 == 0);
        view->frameRate = 10;
        view->blinkPhase = alarm ? 1 : 0;
        view->showReport(0);
        view->repaintView();
        gTotalCount[c] = 1200 + 37 * c;
        gNgCount[c] = ng && c % 2 == 0 ? 3 + c : 0;
    }
    const int mode = host.state.viewMode;
    for (int c = 0; c < cameras; ++c) {
        grid->dataWidget(c)->applyViewMode(mode);
        grid->dataWidget(c)->applyLayout(-1);
        grid->dataWidget(c)->currentTitle()->Refresh();
    }
    menu->showPage(alarm ? ViewNgAlarm : ViewNormal);
    dock->setVisible(!alarm);
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    if (!shot.isEmpty())
        ScreenKit::grabScreenAndQuit(&window, shot, "camerashots");
    return app.exec();
}
