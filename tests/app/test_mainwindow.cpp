// The whole program end to end: started in its own working directory with
// the factory files, the IO board simulator linked as COM1, a virtual camera
// and the Modbus server on a free loopback port; checked from outside through
// the board, a Modbus client, the operation log database and the log file.
#include "program.h"

#include "foundation/texttable.h"
#include "ioboardsim.h"
#include "modbusclient.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <csignal>

using testapp::programDid;
using testapp::Program;

namespace {

quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 0;
    return probe.serverPort();
}

QStringList recordRemarks(const QString &file)
{
    QStringList remarks;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "e2eRecord");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.exec("SELECT remarks FROM RECORD");
            while (query.next())
                remarks << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase("e2eRecord");
    return remarks;
}

} // namespace

TEST(MainWindowEndToEnd, BoardModbusAndOperationLogOfARunningMonitor)
{
    fillTextTable();
    ScopedWorkDir dir;
    testapp::copyFactory(dir, true);
    // Counters from an earlier run, so that clearing them shows.
    ASSERT_TRUE(dir.write("count.txt", "70000 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 70000 12 "));
    IoBoardSim board;
    ASSERT_TRUE(board.start(1, dir.path().toStdString())) << board.errorText();
    const quint16 port = freePort();
    ASSERT_NE(port, 0);

    Program program(dir, port);
    ASSERT_TRUE(program.waitForLog("start-up done"));
    EXPECT_TRUE(program.log().contains(QString("Modbus server listening on port %1").arg(port).toUtf8()));

    // Detection runs: read register 0 is 1.
    std::optional<QVector<quint16>> registers;
    ASSERT_TRUE(programDid([&] { return (registers = testmodbus::readRegisters(port, 0, 3)).has_value(); }));
    EXPECT_EQ((*registers)[0], 1);

    // Mould closing is not allowed until the cycle has judged the mould:
    // output 0 is high at the board.
    ASSERT_TRUE(programDid([&] { return board.outputs() >= 0 && (board.outputs() & 1); }))
        << "outputs at the board: " << board.outputs();

    // An input toggled at the board reaches the main window's cycle tick.
    board.setInput(3, true);
    ASSERT_TRUE(program.waitForLog("Run: input word 0x008"));

    // A client clears the counters (function 16 on write register 0):
    // registers 50 to 61 read 0 and the operation log has the line.
    registers = testmodbus::readRegisters(port, 50, 12);
    ASSERT_TRUE(registers);
    EXPECT_EQ((*registers)[1], 4464) << "the counters of count.txt are published";
    const int rowsBefore = recordRemarks(dir.file("RECORD.db")).size();
    ASSERT_TRUE(testmodbus::writeRegisters(port, 0, {1, 0}));
    ASSERT_TRUE(programDid([&] {
        registers = testmodbus::readRegisters(port, 50, 12);
        return registers && *registers == QVector<quint16>(12, 0);
    }));
    ASSERT_TRUE(programDid([&] { return recordRemarks(dir.file("RECORD.db")).contains(uiText(255, 0)); }));
    EXPECT_GT(recordRemarks(dir.file("RECORD.db")).size(), rowsBefore);

    ::kill(program.process().processId(), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(20000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.log().contains("application exits with 0"));
    // The stop held the board before the IO thread ended.
    EXPECT_TRUE(program.log().contains("IO outputs held for the stop"));
    EXPECT_TRUE(board.outputs() >= 0 && (board.outputs() & 1)) << "outputs at the board: " << board.outputs();
    board.stop();
}
