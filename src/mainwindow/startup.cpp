#include "mainwindow/startup.h"

#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/startupsteps.h"
#include "mainwindow/windowglobals.h"
#include "widgets/warnbox.h"

#include <QDateTime>
#include <QDebug>

namespace Startup {

namespace {
StepObserver &stepObserver()
{
    static StepObserver observer;
    return observer;
}
} // namespace

StepObserver setStepObserver(StepObserver observer)
{
    StepObserver previous = std::move(stepObserver());
    stepObserver() = std::move(observer);
    return previous;
}

} // namespace Startup

int StartupAccess::enumeratedCameras = 0;
int StartupAccess::notOpenedCameras = 0;

bool StartupAccess::defaults(MoJuWizard &w)
{
    gMainWindow = &w;
    w.m_cycleState.runState = RunDetecting;
    w.m_cycleState.detectPhase = PhaseWaiting;
    w.AccessLevel = 0;
    w.m_cycleState.forcedInput = -1;
    w.m_cycleState.forcedDetect = -1;
    w.m_cycleState.camerasOkShown = true;
    return true;
}

bool StartupAccess::cycleFlags(MoJuWizard &w)
{
    std::fill(std::begin(w.m_cycleState.roiOutputLatch), std::end(w.m_cycleState.roiOutputLatch), false);
    w.m_cycleState.manualDetect = gDetectCount;
    w.m_cycleState.manualRun = false;
    w.installEventFilter(&w);
    gInitBox->hide();
    return true;
}

bool StartupAccess::startupRecord(MoJuWizard &w)
{
    w.InsertRecord(uiText(150).arg(gCameraCount));
    return true;
}

bool StartupAccess::cycleClock(MoJuWizard &w)
{
    w.m_cycleState.cycleTime = 0;
    w.m_cycleState.lastCycleStart = int(QDateTime::currentMSecsSinceEpoch() / 100);
    return true;
}

namespace Startup {

const std::vector<Step> &steps()
{
    static const std::vector<Step> table = {
        {"member defaults", &StartupAccess::defaults},
        {"screen geometry", &StartupAccess::screenGeometry},
        {"start-up notice", &StartupAccess::initBox},
        {"camera makes", &StartupAccess::cameraMakesAndMasks},
        {"timers", &StartupAccess::timers},
        {"PARAM.db", &StartupAccess::paramDatabase},
        {"RECORD.db", &StartupAccess::recordDatabase},
        {"SN.db", &StartupAccess::serialDatabase},
        {"settings", &StartupAccess::settings},
        {"camera enumeration", &StartupAccess::enumerateCameras},
        {"shared dialogs", &StartupAccess::sharedDialogs},
        {"IO board", &StartupAccess::ioBoard},
        {"grey table", &StartupAccess::greyTable},
        {"cameras and layout", &StartupAccess::openCamerasAndLayout},
        {"camera serial question", &StartupAccess::serialQuestion},
        {"Modbus server and settings resources", &StartupAccess::modbusAndSettingsResources},
        {"data folders", &StartupAccess::dataFolders},
        {"image hand-over and cycle", &StartupAccess::imageHandoverAndCycle},
        {"daily record move", &StartupAccess::dailyRecordMove},
        {"start detection", &StartupAccess::startDetection},
        {"cycle flags", &StartupAccess::cycleFlags},
        {"arm the cycle", &StartupAccess::armCycle},
        {"start-up record", &StartupAccess::startupRecord},
        {"cycle clock", &StartupAccess::cycleClock},
        {"counters", &StartupAccess::counters},
        {"restart grabbing", &StartupAccess::restartGrabbing},
        {"dialogs on top", &StartupAccess::dialogsOnTop},
        {"Modbus registers", &StartupAccess::publishRegisters},
    };
    return table;
}

bool run(MoJuWizard &window, const std::function<void(const char *)> &afterStep)
{
    for (const Step &step : steps()) {
        const bool goOn = step.run(window);
        if (afterStep)
            afterStep(step.name);
        if (stepObserver())
            stepObserver()(step.name);
        if (!goOn) {
            qInfo().noquote() << "start-up ended after step:" << step.name;
            return false;
        }
    }
    return true;
}

} // namespace Startup
