#include "app/virtualcameras.h"
#include "camera/thermal/thermalmakes.h"
#include "detect/thermalregionreader.h"
#include "widgets/dialoghandlers.h"
#include "foundation/globals.h"
#include "widgets/uipixmaps.h"
#include "foundation/logmanager.h"
#include "mainwindow/mapplication.h"
#include "mainwindow/mojuwizard.h"
#include "foundation/quitonsignal.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "mainwindow/taskmanager.h"
#include "settings/paramgroups.h"
#include "records/temperaturechartdata.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QLoggingCategory>
#include <QMetaType>
#include <QMutex>
#include <QTextCodec>

int main(int argc, char *argv[])
{
    tuneMemoryForFrames();
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, true);
    QLoggingCategory::defaultCategory()->setEnabled(QtInfoMsg, true);
    if (!gApplication)
        gApplication = new MApplication(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qRegisterMetaType<QList<int>>("QList<int>");
    if (!gLogManager)
        gLogManager = new LogManager(nullptr);
    // After glog's crash handler, which claims SIGTERM, and before anything
    // is logged: a stop request from then on always ends the loop cleanly.
    installQuitOnSignals(0);
    // Every way out holds the board first: clamp and ejector "not allowed"
    // while the teardown runs and after this process has gone.
    setBeforeQuit([] {
        if (gControlPort)
            gControlPort->holdOutputs();
    });
    ParamGroups::setInstanceStarter(&ParamGroups::startDetached);
    TaskManager::instance(nullptr);
    qInfo() << "application" << "17.4.0.19" << " release";
    qInfo() << "process id" << QCoreApplication::applicationPid();

    gIoMutex = new QMutex;
    gImageMutex = new QMutex;
    fillTextTable();
    // Nobody at the panel (demos, end-to-end runs): no dialog may wait for
    // a touch. Messages are only logged and every question counts as Cancel.
    if (qEnvironmentVariableIntValue("MOULDMONITOR_UNATTENDED") != 0) {
        initWidgetResources();
        installFontSubstitutes();
        qInfo() << "MOULDMONITOR_UNATTENDED set: dialogs are logged, questions answered Cancel";
    } else {
        installDialogHandlers();
    }
    loadUiPixmaps();

    plugVirtualCamerasFromEnvironment();
    // The thermal makes join the registry; their regions come from the views.
    registerThermalCameraMakes();
    installThermalRegionReader();
    TemperatureChartData *results = TemperatureChartData::instance();
    results->openDatabases();
    auto *window = new MoJuWizard(nullptr);
    gMainWindow = window;
    if (!window->startupComplete()) {
        // The databases are closed and the machine restarts: running on
        // would write into closed files.
        qInfo() << "start-up ended early; the application exits";
        delete window;
        return 0;
    }
    results->setRegularInterval(gSysParam->regularTime);
    gControlPort->startIoThread();
    window->showFullScreen();
    TaskManager::instance(nullptr)->StartLoop();
    qInfo() << "start-up done";

    const int code = gApplication->exec();
    // Also when the loop ended without a stop request (the last window closed).
    runBeforeQuit();
    // The IO, Modbus and image threads end with the window, before the
    // process tears its globals down under them.
    delete window;
    if (ParamGroups::restartRequested())
        ParamGroups::startNewInstance();
    qInfo() << "application exits with" << code;
    return code;
}
