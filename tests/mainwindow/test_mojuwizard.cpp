// The main window built as the program builds it, in a working directory of
// its own, on virtual cameras or the simulated camera, with fakes for the
// dialogs and the system commands.
#include "windowfixture.h"

#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "mainwindow/startup.h"
#include "modbusclient.h"
#include "platform/mvsdk/mvstandin.h"
#include "records/counters.h"
#include "records/temperaturechartdata.h"
#include "widgets/widgethost.h"

#include "ioboardsim.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimer>

namespace {
bool ranReboot(const SysCmd::FakeRunner &runner)
{
    return runner.commandLines().contains("reboot");
}

camsim::DeviceModel virtualCamera(const char *serial)
{
    return camsim::DeviceModel{serial, "MV-CA013-20GM", "Hikrobot", 640, 480, false};
}

const QStringList kNoSerials = {"0", "0", "0", "0", "0", "0", "0", "0"};
const QStringList kTwoSavedSerials = {"SERIAL-0001", "SERIAL-0002", "0", "0", "0", "0", "0", "0"};

class AnsweredStart : public WindowFixture, public testing::WithParamInterface<int>
{
};
} // namespace

// Whatever the operator answers, a start without cameras never restarts the
// machine; OK clears the saved serials.
TEST_P(AnsweredStart, WithoutCamerasItRunsOnTheSimulatedCamera)
{
    answer = GetParam();
    copyFactoryFiles(true);
    writeSerials(kTwoSavedSerials);
    MoJuWizard &w = buildWindow();

    EXPECT_TRUE(w.startupComplete());
    EXPECT_TRUE(gSimulatedCamera);
    EXPECT_EQ(gCameraCount, 2);
    ASSERT_NE(w.cameraView(0), nullptr);
    EXPECT_TRUE(w.cameraView(0)->isSimulated);
    EXPECT_EQ(w.shownCamera, 2) << "two cameras: all shown";
    EXPECT_EQ(questions, QStringList{uiText(134)});
    EXPECT_FALSE(ranReboot(*commands));
    EXPECT_EQ(savedSerials(), answer == 1 ? kNoSerials : kTwoSavedSerials);
    EXPECT_TRUE(recordRemarks().contains(uiText(150).arg(2)));
}

// With a camera count other than the saved one, OK clears the serials,
// closes the databases and restarts the machine through the command layer;
// start-up then ends there, so nothing afterwards touches a closed database.
TEST_P(AnsweredStart, ACameraCountChangeRestartsOnlyWhenTheOperatorAgrees)
{
    answer = GetParam();
    copyFactoryFiles(true);
    writeSerials(kTwoSavedSerials);
    mvsim::bus().plug(virtualCamera("SERIAL-0001"));
    QStringList stepsRun;
    const auto previous = Startup::setStepObserver([&](const char *step) { stepsRun << step; });
    MoJuWizard &w = buildWindow();
    Startup::setStepObserver(previous);

    EXPECT_FALSE(gSimulatedCamera);
    EXPECT_EQ(gCameraCount, 1);
    EXPECT_EQ(questions, QStringList{uiText(360)});
    if (answer == 1) {
        EXPECT_FALSE(w.startupComplete());
        EXPECT_TRUE(ranReboot(*commands));
        EXPECT_EQ(stepsRun.last(), "camera serial question");
        EXPECT_FALSE(w.dbIn.isOpen());
        EXPECT_FALSE(w.dbT.isOpen());
        EXPECT_FALSE(w.dbRecord.isOpen());
        EXPECT_EQ(w.modbus(), nullptr);
        EXPECT_EQ(savedSerials(), kNoSerials);
        EXPECT_FALSE(recordRemarks().contains(uiText(150).arg(1)));
    } else {
        EXPECT_TRUE(w.startupComplete());
        EXPECT_FALSE(ranReboot(*commands));
        EXPECT_EQ(stepsRun.size(), int(Startup::steps().size()));
        EXPECT_EQ(savedSerials(), kTwoSavedSerials);
        EXPECT_EQ(w.shownCamera, 0) << "one camera: shown alone";
        EXPECT_TRUE(recordRemarks().contains(uiText(150).arg(1)));
    }
}

INSTANTIATE_TEST_SUITE_P(CancelAndOk, AnsweredStart, testing::Values(0, 1));

TEST_F(WindowFixture, MissingParameterFilesAreReplacedAndSnDbIsUsableAfterItsCopy)
{
    copyFactoryFiles(false);
    MoJuWizard &w = buildWindow();
    EXPECT_EQ(warnings, (QStringList{QString::fromUtf8(Startup::kParamFileMissingText), uiText(160)}));
    EXPECT_TRUE(w.dbIn.isOpen());
    ASSERT_TRUE(w.dbT.isOpen()) << "SN.db must be opened again on its factory copy";
    // A serial save after the copy reaches the file.
    writeSerials(kTwoSavedSerials);
    EXPECT_TRUE(w.clearCameraSerials());
    EXPECT_EQ(savedSerials(), kNoSerials);
}

TEST_F(WindowFixture, FoldersTimersAndRegistersOfARunningStart)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    ASSERT_TRUE(w.startupComplete());
    for (const char *folder : {"alarmimage/camera1/detect1/NG", "alarmimage/camera2/detect8/OK", "cammer18",
                               "originalimage/cammer21", "RECORD", "ResStatistics", "paraGroup"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QDir(dir.file(folder)).exists());
    }
    EXPECT_FALSE(QDir(dir.file("alarmimage/camera3")).exists());
    EXPECT_TRUE(w.runTimer->isSingleShot());
    EXPECT_TRUE(w.runTimer->isActive());
    EXPECT_TRUE(w.checkDateTimer->isActive());
    EXPECT_EQ(w.checkDateTimer->interval(), 60000);
    EXPECT_EQ(w.runState, RunDetecting);
    EXPECT_EQ(w.manualDetect, gDetectCount);
    EXPECT_EQ(w.greyTable.size(), 256);
    EXPECT_EQ(w.greyTable[200], qRgb(200, 200, 200));

    ASSERT_NE(w.modbus(), nullptr);
    ASSERT_TRUE(w.modbus()->isListening());
    const auto registers = testmodbus::readRegisters(w.modbus()->serverPort(), 0, 3);
    ASSERT_TRUE(registers);
    EXPECT_EQ((*registers)[0], 1) << "detection running";
    EXPECT_EQ((*registers)[2], quint16(gSysParam->paramGroupIndex));
}

TEST_F(WindowFixture, AModbusClearZeroesTheCountersAndLogsIt)
{
    copyFactoryFiles(true);
    ASSERT_TRUE(dir.write("count.txt", "70000 3 5 1 0 0 0 0 0 0 0 0 0 0 0 0 70000 12 "));
    MoJuWizard &w = buildWindow();
    const quint16 port = w.modbus()->serverPort();
    auto counters = testmodbus::readRegisters(port, 50, 12);
    ASSERT_TRUE(counters);
    EXPECT_EQ((*counters)[0], 1);    // 70000 cycles, high word
    EXPECT_EQ((*counters)[1], 4464); // low word
    EXPECT_EQ((*counters)[9], 3);    // camera 0 NG, low word

    ASSERT_TRUE(testmodbus::writeRegisters(port, 0, {1, quint16(gSysParam->paramGroupIndex)}));
    ASSERT_TRUE(waitFor([] { return gCycleCount == 0; }));
    EXPECT_EQ(gTotalCount[0], 0);
    counters = testmodbus::readRegisters(port, 50, 12);
    ASSERT_TRUE(counters);
    EXPECT_EQ(*counters, QVector<quint16>(12, 0));
    EXPECT_TRUE(recordRemarks().contains(uiText(255)));
}

TEST_F(WindowFixture, AModbusPortThatCannotBeOpenedIsReportedOnceAndStartUpGoesOn)
{
    copyFactoryFiles(true);
    QTcpServer occupant;
    ASSERT_TRUE(occupant.listen(QHostAddress::Any));
    qputenv(Startup::kModbusPortVariable, QByteArray::number(occupant.serverPort()));
    MoJuWizard &w = buildWindow();
    EXPECT_TRUE(w.startupComplete());
    EXPECT_FALSE(w.modbus()->isListening());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QString::number(occupant.serverPort())));
    // Registers are still kept for a later client; nothing fails on them.
    w.PublishCounters();
}

TEST_F(WindowFixture, AnInputToggledAtTheBoardReachesRun)
{
    copyFactoryFiles(true);
    IoBoardSim board;
    ASSERT_TRUE(board.start(1, dir.path().toStdString())) << board.errorText();
    MoJuWizard &w = buildWindow();
    // Only the IO link may call Run from now on.
    w.runTimer->stop();
    QObject::disconnect(w.runTimer, nullptr, &w, nullptr);
    gControlPort->startIoThread();

    ASSERT_TRUE(waitFor([&] { return board.outputs() >= 0 && (board.outputs() & 1); }))
        << "output 0 (mould closing not allowed) must reach the board";
    const long long ticks = w.runTicks();
    board.setInput(3, true);
    ASSERT_TRUE(waitFor([&] { return w.inputChangesSeen() > 0; }));
    EXPECT_GT(w.runTicks(), ticks);
    EXPECT_TRUE(gControlPort->testBit(false, 3));
    destroyWindow();
    board.stop();
}

TEST_F(WindowFixture, TheCameraGridFillsTheWindowAndShowsEveryView)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    w.show();
    QCoreApplication::processEvents();
    ASSERT_NE(w.cameraBox, nullptr);
    EXPECT_FALSE(w.cameraBox->isWindow()) << "the grid floated as a window of its own";
    // The side menu stands beside the grid and the dock below it.
    ASSERT_NE(w.sideMenu, nullptr);
    ASSERT_NE(w.dock, nullptr);
    EXPECT_EQ(w.cameraBox->width() + w.sideMenu->width(), w.width());
    EXPECT_EQ(w.cameraBox->height() + w.dock->height(), w.height());
    for (int c = 0; c < gCameraCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(w.cameraView(c)->isVisible());
        EXPECT_GT(w.cameraView(c)->width(), w.width() / 4);
    }
}

TEST_F(WindowFixture, ADetectionResultReachesTheResultDatabaseInOneHandOver)
{
    copyFactoryFiles(true);
    MoJuWizard &w = buildWindow();
    TemperatureChartData *results = TemperatureChartData::instance();
    const int results0 = results->liveResultsCopy().size();
    const int inserts = results->insertCalls();
    ResultRecord record;
    record.cameraIndex = 1;
    record.roundstart = QDateTime::currentDateTime();
    record.roi_detail = {{0, 1}, {0, 2}, {0, 3}};
    record.roi_result = {1, 0, 1};
    DetectHost &host = w;
    host.handOverResult(record);
    EXPECT_EQ(results->currentRecord.roi_result, record.roi_result);
    EXPECT_EQ(host.currentRecord().cameraIndex, 1);
    EXPECT_EQ(results->liveResultsCopy().size(), results0 + 3);
    EXPECT_EQ(results->insertCalls(), inserts + 1);
}

TEST_F(WindowFixture, AGoneWindowLeavesNothingThatPointsAtIt)
{
    copyFactoryFiles(true);
    buildWindow();
    EXPECT_EQ(gMainWindow, window.get());
    EXPECT_EQ(&widgetHost(), static_cast<WidgetHost *>(window.get()));
    destroyWindow();
    EXPECT_EQ(gMainWindow, nullptr);
    EXPECT_EQ(gControlPort, nullptr);
    EXPECT_FALSE(setScreenOffWriter(nullptr)) << "setBacklight would write into a destroyed window";
    EXPECT_NE(&widgetHost(), nullptr);
    EXPECT_EQ(setWidgetHost(nullptr), nullptr) << "the default host is back";
}
