// windowshots: the real main window in chosen states, grabbed into PNGs.
//   windowshots --list
//   windowshots --scene NAME [--lang 0|1] --out FILE.png
//   windowshots --all DIR [--lang 0|1]   every scene (both languages unless
//                                         --lang), each in a process of its
//                                         own, into DIR/<scene>-<zh|en>.png
// Every scene runs in a temporary working directory with the factory
// parameter files, its number of virtual cameras streaming a moulded part,
// no IO board and dialogs that only print. Under Xvfb the screen is
// grabbed (popups included); offscreen, the window alone.
#include "scenes.h"
#include "sceneparts.h"

#include "app/virtualcameras.h"
#include "foundation/dialogseam.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "foundation/globals.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/startup.h"
#include "mainwindow/taskmanager.h"
#include "platform/serial/serialportname.h"
#include "screenkit.h"
#include "widgets/dialoghandlers.h"
#include "widgets/uipixmaps.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPixmap>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kProgram = "windowshots";

void usage()
{
    std::fprintf(stderr, "usage: windowshots --list\n"
                         "       windowshots --scene NAME [--lang 0|1] --out FILE.png\n"
                         "       windowshots --all DIR [--lang 0|1]\n");
}

QString languageSuffix(int language)
{
    return language == 1 ? QStringLiteral("en") : QStringLiteral("zh");
}

using SceneParts::runFor;

bool copyFactoryFiles()
{
    QDir().mkpath(QStringLiteral("paraGroup/default"));
    for (const char *name : {"PARAM.db", "SN.db"}) {
        const QString source = QStringLiteral(WINDOWSHOTS_FACTORY_DIR "/") + QLatin1String(name);
        for (const QString &target : {QStringLiteral("paraGroup/default/") + QLatin1String(name), QString::fromLatin1(name)}) {
            if (!QFile::copy(source, target)) {
                std::fprintf(stderr, "%s: cannot copy %s\n", kProgram, qPrintable(source));
                return false;
            }
            QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
        }
    }
    // The simulated camera's pictures, installed into the working directory
    // with the program.
    for (const char *folder : {"cammer15", "cammer25"}) {
        QDir().mkpath(QLatin1String(folder));
        for (const char *picture : {"template0.bmp", "template1.bmp"}) {
            const QString name = QStringLiteral("%1/%2").arg(QLatin1String(folder), QLatin1String(picture));
            QFile::copy(QStringLiteral(WINDOWSHOTS_SIMULATED_DIR "/") + name, name);
        }
    }
    return true;
}

// The language and the scene's settings into ./PARAM.db, where the window's
// start-up reads them.
bool writeSettings(int language, const Scene &scene)
{
    bool saved = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                    QLatin1String(SettingsStore::kParamConnection));
        db.setDatabaseName(QStringLiteral("PARAM.db"));
        if (db.open()) {
            SysParam settings;
            loadSysParam(settings);
            CurrentLanguage = language;
            if (scene.settings)
                scene.settings(settings);
            saved = saveSysParam(settings);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QLatin1String(SettingsStore::kParamConnection));
    if (!saved)
        std::fprintf(stderr, "%s: cannot write the settings into PARAM.db\n", kProgram);
    return saved;
}

// The pictures the virtual cameras stream, steered through the folder.
void plugCameras(int cameras)
{
    QDir().mkpath(QStringLiteral("pictures"));
    for (int c = 0; c < cameras; ++c)
        SceneParts::partPicture(c, 1280, 960).save(QStringLiteral("pictures/camera%1.png").arg(c));
    qputenv(kVirtualCamerasVariable, QByteArray::number(cameras));
    qputenv(kVirtualPicturesVariable, QDir::current().filePath(QStringLiteral("pictures")).toLocal8Bit());
    plugVirtualCamerasFromEnvironment();
}

// At most 256 colours, without dithering: first every colour of a flat
// area (a panel, a lamp, a band of the picture) exactly, then for the
// shades at the letters' edges the most frequent colour of each box of 16
// levels per channel.
QImage toPalette(const QImage &image)
{
    constexpr int kFlatArea = 200;
    constexpr int kFlatColours = 192;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xFF000000u];
    }
    QVector<QPair<int, QRgb>> byCount;
    byCount.reserve(counts.size());
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        byCount.append({it.value(), it.key()});
    std::sort(byCount.begin(), byCount.end(), [](const QPair<int, QRgb> &a, const QPair<int, QRgb> &b) {
        return a.first > b.first;
    });
    QVector<QRgb> table;
    int next = 0;
    for (; next < byCount.size() && byCount[next].first >= kFlatArea && table.size() < kFlatColours; ++next)
        table.append(byCount[next].second);
    // byCount is sorted, so the first colour met in a box is its most frequent.
    QHash<int, QPair<int, QRgb>> boxes;
    for (int i = next; i < byCount.size(); ++i) {
        const QRgb c = byCount[i].second;
        const int box = (qRed(c) >> 4) << 8 | (qGreen(c) >> 4) << 4 | (qBlue(c) >> 4);
        auto it = boxes.find(box);
        if (it == boxes.end())
            boxes.insert(box, {byCount[i].first, c});
        else
            it->first += byCount[i].first;
    }
    QVector<QPair<int, QRgb>> shades = boxes.values().toVector();
    std::sort(shades.begin(), shades.end(), [](const QPair<int, QRgb> &a, const QPair<int, QRgb> &b) {
        return a.first > b.first;
    });
    for (int i = 0; i < shades.size() && table.size() < 256; ++i)
        table.append(shades[i].second);
    return rgb.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
}

bool everyCameraHasAFrame(const MoJuWizard &window, int cameras)
{
    for (int c = 0; c < cameras; ++c) {
        CammerWidget *view = window.cameraView(c);
        if (!view)
            return false;
        const std::vector<uint8_t> &picture = view->displayFrame;
        bool lit = false;
        for (size_t i = 0; i < picture.size() && !lit; i += 997)
            lit = picture[i] != 0;
        if (!lit)
            return false;
    }
    return true;
}

// out: an absolute path (the working directory changes).
int runScene(const Scene &scene, int language, const QString &out)
{
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path()))
        return 1;
    if (!copyFactoryFiles() || !writeSettings(language, scene))
        return 1;
    QDir().mkpath(QStringLiteral("logo"));
    SceneParts::logoPicture().save(QStringLiteral("logo/logo.png"));
    plugCameras(scene.cameras);
    qputenv(Startup::kModbusPortVariable, "0");
    // No board here: the IO link must not fall back to the host's UART.
    setUartDevicePattern(work.filePath(QStringLiteral("no-uart-ttyS%1")));
    DialogSeam::setWarnHandler([](const QString &text, QWidget *) {
        std::printf("%s: message \"%s\"\n", kProgram, qPrintable(text));
    });
    DialogSeam::setAskHandler([](const QString &text, QWidget *) {
        std::printf("%s: question \"%s\" answered Cancel\n", kProgram, qPrintable(text));
        return 0;
    });

    auto *window = new MoJuWizard(nullptr);
    gMainWindow = window;
    if (!window->startupComplete()) {
        std::fprintf(stderr, "%s: the main window did not start\n", kProgram);
        delete window;
        return 1;
    }
    window->setGeometry(0, 0, gScreenWidth, gScreenHeight);
    window->showFullScreen();
    TaskManager::instance(nullptr)->StartLoop();

    QElapsedTimer waiting;
    waiting.start();
    while (!everyCameraHasAFrame(*window, scene.cameras) && waiting.elapsed() < 10000)
        runFor(50);
    if (!everyCameraHasAFrame(*window, scene.cameras))
        std::fprintf(stderr, "%s: not every camera streams; grabbing what there is\n", kProgram);

    SceneContext context(*window, language);
    scene.setUp(context);
    runFor(context.settleMs);
    if (context.beforeGrab)
        context.beforeGrab();
    QCoreApplication::processEvents();
    QPixmap shot = ScreenKit::grabScreen(window);
    if (!context.crop.isEmpty())
        shot = shot.copy(context.crop);
    // The 256 most frequent colours and compression level 9 keep the
    // screens of the README small; the screens have few colours besides
    // the edges of their letters.
    const bool saved = toPalette(shot.toImage()).save(out, "PNG", 0);
    if (!saved)
        std::fprintf(stderr, "%s: cannot write %s\n", kProgram, qPrintable(out));
    else
        std::printf("%s: %s -> %s\n", kProgram, qPrintable(scene.name), qPrintable(out));
    delete window;
    QDir::setCurrent(QDir::rootPath());
    return saved ? 0 : 1;
}

int runAll(const QString &dir, const QList<int> &languages)
{
    QDir().mkpath(dir);
    int failures = 0;
    for (const Scene &scene : WindowShots::scenes()) {
        for (int language : languages) {
            const QString file =
                QDir(dir).absoluteFilePath(QStringLiteral("%1-%2.png").arg(scene.name, languageSuffix(language)));
            const int code = QProcess::execute(QCoreApplication::applicationFilePath(),
                                               {QStringLiteral("--scene"), scene.name, QStringLiteral("--lang"),
                                                QString::number(language), QStringLiteral("--out"), file});
            if (code != 0) {
                std::fprintf(stderr, "%s: scene %s (%s) failed\n", kProgram, qPrintable(scene.name),
                             qPrintable(languageSuffix(language)));
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Listing needs no screen: answered before the application connects to
    // a display (without one the platform would abort the program).
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--list") {
            for (const Scene &scene : WindowShots::scenes())
                std::printf("%-24s %d camera(s)  %s\n", qPrintable(scene.name), scene.cameras,
                            qPrintable(scene.description));
            return 0;
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString sceneName;
    QString out;
    QString allDir;
    int language = -1;
    for (int i = 1; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == QLatin1String("--scene") && hasValue) {
            sceneName = args[++i];
        } else if (args[i] == QLatin1String("--out") && hasValue) {
            out = args[++i];
        } else if (args[i] == QLatin1String("--all") && hasValue) {
            allDir = args[++i];
        } else if (args[i] == QLatin1String("--lang") && hasValue) {
            if (!ScreenKit::parseLanguage(args[++i], kProgram, &language))
                return 2;
        } else {
            usage();
            return 2;
        }
    }
    if (!allDir.isEmpty())
        return runAll(QDir::current().absoluteFilePath(allDir), language < 0 ? QList<int>{0, 1} : QList<int>{language});
    const Scene *scene = WindowShots::findScene(sceneName);
    if (!scene || out.isEmpty()) {
        if (!sceneName.isEmpty() && !scene)
            std::fprintf(stderr, "%s: no scene %s (--list names them)\n", kProgram, qPrintable(sceneName));
        usage();
        return 2;
    }
    out = QDir::current().absoluteFilePath(out);

    // What the program's main sets up before its window.
    gIoMutex = new QMutex;
    gImageMutex = new QMutex;
    CurrentLanguage = language < 0 ? 0 : language;
    fillTextTable();
    initWidgetResources();
    installFontSubstitutes();
    loadUiPixmaps();
    return runScene(*scene, CurrentLanguage, out);
}
