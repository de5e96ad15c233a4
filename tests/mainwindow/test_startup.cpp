// The decisions of the start-up sequence, without a window.
#include "mainwindow/startup.h"

#include "camera/cameraregistry.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"

#include "platform/syscmd/fakesyscmd.h"
#include "workdir.h"

#include <QFile>
#include <QSqlDatabase>
#include <gtest/gtest.h>

TEST(StartupModbusPort, EnvironmentValueOrTheStandardPort)
{
    const struct
    {
        const char *value;
        quint16 port;
    } cases[] = {
        {"", 502},  {"1502", 1502}, {" 1502 ", 1502}, {"0", 0},         {"65535", 65535},
        {"65536", 502}, {"-1", 502},  {"port", 502},  {"15o2", 502},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Startup::modbusPortFor(c.value), c.port);
    }
}

TEST(StartupSerialQuestion, AskedOnlyForTheSimulatedCameraOrAChangedSavedCount)
{
    using Q = Startup::SerialQuestion;
    const struct
    {
        bool simulated;
        int enumerated;
        int saved;
        Q question;
        int entry;
    } cases[] = {
        {true, 0, 0, Q::NoCamera, 134},  // nothing found: always asked, never a restart
        {true, 0, 3, Q::NoCamera, 134},
        {false, 2, 2, Q::None, -1},
        {false, 2, 0, Q::None, -1},      // nothing saved yet: never asked
        {false, 1, 2, Q::CountChanged, 360},
        {false, 3, 2, Q::CountChanged, 360},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.simulated << " " << c.enumerated << " " << c.saved);
        const Q question = Startup::serialQuestion(c.simulated, c.enumerated, c.saved);
        EXPECT_EQ(question, c.question);
        EXPECT_EQ(Startup::serialQuestionEntry(question), c.entry);
    }
}

TEST(StartupReboot, ClosesTheDatabasesFirstAndRunsThroughTheCommandLayer)
{
    SysCmd::ScopedFakeRunner commands;
    QStringList order;
    commands->onRun = [&](const SysCmd::Call &call, SysCmd::Result *) { order << call.text(); };
    Startup::rebootAfterSerialClear([&] { order << "close databases"; });
    EXPECT_EQ(order, (QStringList{"close databases", "reboot"}));
}

TEST(StartupFactoryFiles, AMissingParameterFileIsNeverCreatedEmpty)
{
    ScopedWorkDir dir;
    {
        QSqlDatabase db = Startup::openSqlite("probe", "PARAM.db", true);
        EXPECT_FALSE(db.isOpen());
    }
    QSqlDatabase::removeDatabase("probe");
    EXPECT_FALSE(QFile::exists("PARAM.db"));
    EXPECT_FALSE(Startup::copyFactoryFile("PARAM.db")) << "no factory copy to take";

    ASSERT_TRUE(dir.write("paraGroup/default/PARAM.db", "factory"));
    ASSERT_TRUE(dir.write("PARAM.db", "broken"));
    ASSERT_TRUE(Startup::copyFactoryFile("PARAM.db"));
    QFile copied("PARAM.db");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("factory"));
}

TEST(StartupSteps, TheOrderOfTheSequence)
{
    QStringList names;
    for (const Startup::Step &step : Startup::steps())
        names << step.name;
    const auto before = [&](const char *a, const char *b) { return names.indexOf(a) >= 0 && names.indexOf(a) < names.indexOf(b); };
    // The settings need their database; the IO board and the cameras their
    // settings; the question about the serials needs the opened cameras;
    // the record of the start needs the log and the camera count.
    EXPECT_TRUE(before("PARAM.db", "settings"));
    EXPECT_TRUE(before("SN.db", "settings"));
    EXPECT_TRUE(before("settings", "IO board"));
    EXPECT_TRUE(before("settings", "camera enumeration"));
    EXPECT_TRUE(before("camera enumeration", "cameras and layout"));
    EXPECT_TRUE(before("cameras and layout", "camera serial question"));
    EXPECT_TRUE(before("camera serial question", "Modbus server and settings resources"));
    EXPECT_TRUE(before("cameras and layout", "image hand-over and cycle"));
    EXPECT_TRUE(before("RECORD.db", "start-up record"));
    EXPECT_TRUE(before("arm the cycle", "start-up record"));
    EXPECT_EQ(names.last(), "Modbus registers");
    EXPECT_EQ(names.removeDuplicates(), 0);
}

// A camera of this machine that is not open holds the mould: found and not
// opened, or saved and not found (when the operator kept the serials).
TEST(StartupMissingCameras, FoundButNotOpenedOrSavedButNotFound)
{
    const auto info = [](const char *serial) {
        CameraInfo i;
        i.iid = "mindcamera_IID";
        i.setSerial(serial);
        return i;
    };
    const struct
    {
        const char *name;
        QStringList saved;
        QStringList found;
        QStringList notOpened;
        bool simulated;
        QStringList missing;
    } cases[] = {
        {"nothing saved, all open", {}, {"SERIAL-0001"}, {}, false, {}},
        {"nothing saved, one fails", {}, {"SERIAL-0001", "SERIAL-0002"}, {"SERIAL-0002"}, false, {"SERIAL-0002"}},
        {"saved, one fails", {"SERIAL-0001", "SERIAL-0002"}, {"SERIAL-0001", "SERIAL-0002"}, {"SERIAL-0002"}, false,
         {"SERIAL-0002"}},
        {"saved, one not found", {"SERIAL-0001", "SERIAL-0002"}, {"SERIAL-0001"}, {}, false, {"SERIAL-0002"}},
        {"saved, a new one added", {"SERIAL-0001"}, {"SERIAL-0001", "SERIAL-0003"}, {}, false, {}},
        {"saved, none found: the simulated camera", {"SERIAL-0001"}, {}, {}, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (int slot = 0; slot < kCameraSerialSlots; ++slot)
            setCameraSerial(slot, slot < c.saved.size() ? c.saved[slot] : QStringLiteral("0"));
        OpenedCameras opened;
        opened.simulated = c.simulated;
        QList<CameraInfo> found;
        for (const QString &serial : c.found)
            found << info(qPrintable(serial));
        for (const QString &serial : c.notOpened)
            opened.notOpened << info(qPrintable(serial));
        EXPECT_EQ(Startup::missingCameras(opened, found), c.missing);
    }
    for (int slot = 0; slot < kCameraSerialSlots; ++slot)
        setCameraSerial(slot, QStringLiteral("0"));
}
