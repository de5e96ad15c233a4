// settingsshots [--lang 0|1|2|3] [--page 0..4|order|exit|versions] [--screenshot FILE]
// Shows the settings dialog over a stand-in main window on a 1920 x 1080
// screen: two cameras (the second a thermal one), a few days of operation
// records in a temporary working directory. --page order opens the
// camera-order dialog over it, exit the exit message on the advanced page,
// versions the version library over an update server of its own on
// loopback. With --screenshot the screen is grabbed into FILE once it has
// settled and the program ends. Nothing is saved.
#include "foundation/texttable.h"
#include "records/operationlog.h"
#include "screenkit.h"
#include "settings/cameraorderdialog.h"
#include "settings/settingshost.h"
#include "settings/systemparamdialog.h"
#include "settings/versiondownloaddialog.h"
#include "updateserver.h"
#include "widgets/tipbox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Two cameras; what the dialog sends them is only printed.
class ShotHost : public SettingsHost
{
public:
    int cameraCount() const override { return cameras; }
    void insertRecord(const QString &text) override { std::printf("log: %s\n", qPrintable(text)); }
    void applyCameraSetting(int, CameraSetting, bool) override {}
    void setTriggerMode(int, bool) override {}
    void restartCameras() override {}
    bool copyParaAndSave(int) override { return true; }
    void setupLocator(int, int) override {}
    void setupAligner(int, int) override {}
    void trainPosition(int, int) override {}
    void repaintCamera(int) override {}
    void setFirstSideActive(int) override {}
    bool saveSettings(const SysParam &) override { return true; }
    bool isThermalCamera(int camera) const override { return camera == 1; }
    int shownCamera() const override { return shown; }
    void showCamera(int camera) override { shown = camera; }
    void loadCameraDefaults(int) override {}
    void autoAdjustCamera(int) override {}
    bool saveRawFrames() const override { return rawFrames; }
    void setSaveRawFrames(bool on) override { rawFrames = on; }
    void publishCounters() override {}
    bool saveCameraSerials(const int *) override { return true; }
    void flushAll() override {}

    int cameras = 2;
    int shown = 2;
    bool rawFrames = false;
};

void fillRecords(const QString &root)
{
    const struct { const char *file; const char *connection; } days[] = {
        {"RECORD.db", OperationLogFiles::kConnection},
        {"RECORD/2026-12-11.db", "day1"},
        {"RECORD/2026-12-12.db", "day2"},
    };
    QDir(root).mkpath(QStringLiteral("RECORD"));
    const char *const lines[] = {"软件启动", "修改系统参数，成品检测的延时从0改为5", "检测计数已被清零", "手动检测"};
    for (const auto &day : days) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(day.connection));
        db.setDatabaseName(QDir(root).filePath(QLatin1String(day.file)));
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("create table RECORD (time text, level text, content text)"));
        for (int i = 0; i < 4; ++i) {
            q.prepare(QStringLiteral("insert into RECORD values (?, ?, ?)"));
            q.addBindValue(QStringLiteral("%1.%2.00").arg(8 + i, 2, 10, QChar('0')).arg(10 * i, 2, 10, QChar('0')));
            q.addBindValue(uiText(155));
            q.addBindValue(QString::fromUtf8(lines[i]));
            q.exec();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The settings dialog on one screen."));
    parser.addHelpOption();
    QCommandLineOption langOption(QStringLiteral("lang"), QStringLiteral("Language 0 to 3."), QStringLiteral("n"),
                                  QStringLiteral("0"));
    QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page 0 to 4, or order, exit, versions."),
                                  QStringLiteral("page"), QStringLiteral("0"));
    QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("Grab the screen into FILE and quit."),
                                  QStringLiteral("FILE"));
    parser.addOptions({langOption, pageOption, shotOption});
    parser.process(app);

    int language = 0;
    if (!ScreenKit::parseLanguage(parser.value(langOption), "settingsshots", &language))
        return 2;
    bool ok = false;
    const QString page = parser.value(pageOption);
    const int pageIndex = page.toInt(&ok);
    const bool scene = page == QLatin1String("order") || page == QLatin1String("exit")
                       || page == QLatin1String("versions");
    if (!scene && (!ok || pageIndex < 0 || pageIndex > 4)) {
        std::fprintf(stderr, "settingsshots: --page takes 0 to 4, order, exit or versions\n");
        return 2;
    }

    // Named from the folder the tool was started from, before the scratch
    // folder becomes the working directory.
    const QString shotFile =
        parser.isSet(shotOption) ? QDir::current().absoluteFilePath(parser.value(shotOption)) : QString();
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "settingsshots: cannot make a working folder\n");
        return 1;
    }
    ScreenKit::startTouchScreen(language);
    fillRecords(work.path());
    QDir().mkpath(QStringLiteral("paraGroup/default"));
    QDir().mkpath(QStringLiteral("paraGroup/mouldA"));

    SysParam current;
    current.enableDefect = 1;
    current.enableSpot = 1;
    current.showAllParams = 1;
    current.motionCorrection = 0;
    current.productCheck = 1;
    current.passwordEnabled = 1;
    current.filterSize = 3;
    current.alarmArea = 100;
    current.reDetectCount = 1;
    current.trigInDelay[0] = 15;
    current.trigInDelay[1] = 5;
    current.inputTimeout = 60;
    current.ejectorPulse = 15;
    current.clampPulse = 10;
    current.maxOffset = 200;
    current.minSpot = 3;
    current.screenOffTime = 600;
    current.maxTemplateCount = 10;
    current.ngImageKeep = 100;
    current.grabSpeed = 12;
    current.machineModeNext = static_cast<int32_t>(MachineMode::TwoColour);
    current.sideMode = 2;
    current.statisticsEnabled = 1;
    for (int c = 0; c < SysParam::kCameras; ++c) {
        current.exposeTime[c] = 30;
        current.adjustPlus[c] = 32;
        current.sharp[c] = 10;
        current.contrast[c] = 50;
        current.gamma[c] = 70;
    }
    current.contrast[1] = 1;
    SysParam working = current;
    ShotHost host;

    // The main window stands behind the dialog.
    QWidget background;
    background.setGeometry(0, 0, 1920, 1080);
    background.setStyleSheet(QStringLiteral("background:#1B2126;"));
    background.show();

    SystemParamDialog dialog(current, working, host);
    if (!scene)
        dialog.tabWidget()->setCurrentIndex(pageIndex);
    else if (page != QLatin1String("order"))
        dialog.tabWidget()->setCurrentIndex(3);
    dialog.show();

    // The exit message as the operator sees it before the program ends.
    std::unique_ptr<tipbox> exitMessage;
    if (page == QLatin1String("exit")) {
        exitMessage = std::make_unique<tipbox>(1, &dialog, 600, 420);
        exitMessage->setText(uiText(296));
        exitMessage->show();
    }

    // A server with two columns; one archive a ".tar.gz", listed once.
    QTemporaryDir served;
    UpdateServer server(served.path());
    std::unique_ptr<VersionDownloadDialog> versions;
    if (page == QLatin1String("versions")) {
        for (const char *name : {"Release/V17/V17.4.0.19.tar.gz", "Release/V17/V17.4.0.20.tar.gz",
                                 "Release/V17/V17.4.0.21.tar", "Test/V17/V17.5.0.1.rar"}) {
            QDir().mkpath(QFileInfo(served.filePath(QLatin1String(name))).absolutePath());
            QFile file(served.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("archive");
        }
        if (!server.start()) {
            std::fprintf(stderr, "settingsshots: the update server cannot listen\n");
            return 1;
        }
        versions = std::make_unique<VersionDownloadDialog>(&dialog, new VersionLibrary(server.baseUrl()));
        versions->show();
    }

    std::unique_ptr<WidgetChangeCamera> order;
    if (page == QLatin1String("order")) {
        host.cameras = 4;
        order = std::make_unique<WidgetChangeCamera>(host, &dialog);
        order->show();
    }

    if (!shotFile.isEmpty())
        ScreenKit::grabScreenAndQuit(&background, shotFile, "settingsshots");
    const int result = app.exec();
    order.reset();
    versions.reset();
    exitMessage.reset();
    return result;
}
