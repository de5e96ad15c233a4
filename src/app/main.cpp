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
#include "mainwindow/temperaturechartdata.h"
#include "foundation/texttable.h"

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
    TaskManager::instance(nullptr);
    qInfo() << "application" << "17.4.0.19" << " release";

    gIoMutex = new QMutex;
    gImageMutex = new QMutex;
    fillTextTable();
    installDialogHandlers();
    loadUiPixmaps();

    TemperatureChartData *results = TemperatureChartData::instance();
    results->openDatabases();
    gMainWindow = new MoJuWizard(nullptr);
    results->setRegularInterval(gSysParam->regularTime);
    gMainWindow->showFullScreen();
    TaskManager::instance(nullptr)->StartLoop();
    qInfo() << "start-up done";

    const int code = gApplication->exec();
    qInfo() << "application exits with" << code;
    return code;
}
