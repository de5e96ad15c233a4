#include "program.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using testapp::copyFactory;
using testapp::infoLog;
using testapp::Program;

TEST(Startup, MissingParamDbIsReplacedAndTheFirstRecordIsTheVersion)
{
    ScopedWorkDir dir; // no ./images, no PARAM.db, no SN.db
    copyFactory(dir);
    Program program(dir);
    const QString logFolder = program.logFolder();
    ASSERT_TRUE(program.waitForLog("start-up done"));
    EXPECT_TRUE(infoLog(logFolder).contains("系统参数文件错误，请还原\n参数组或联系供应商！"));
    EXPECT_TRUE(QFile::exists(dir.file("PARAM.db")));
    EXPECT_TRUE(QFile::exists(dir.file("SN.db")));
    EXPECT_TRUE(QFile::exists(dir.file("RECORD.db")));

    ::kill(program.process().processId(), SIGTERM);
    ASSERT_TRUE(program.process().waitForFinished(20000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);

    const QByteArray log = infoLog(logFolder);
    const int firstRecord = log.indexOf("\nI");
    ASSERT_GE(firstRecord, 0);
    const QByteArray line = log.mid(firstRecord + 1, log.indexOf('\n', firstRecord + 1) - firstRecord - 1);
    EXPECT_TRUE(line.endsWith("] application 17.4.0.19  release")) << line.toStdString();
    EXPECT_TRUE(log.contains("application exits with 0"));
}

TEST(Startup, SecondRunKeepsTheParameterFilesAndRenamesTheFirstLog)
{
    ScopedWorkDir dir;
    copyFactory(dir);
    const QString logFolder = dir.file("qmx_net/workspace/LOG");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Program program(dir);
        // The second run must first have renamed the first run's log, or
        // the line found would be the old one.
        program.expectRenamedLog(run == 1);
        ASSERT_TRUE(program.waitForLog("start-up done"));
        ::kill(program.process().processId(), SIGINT);
        ASSERT_TRUE(program.process().waitForFinished(20000));
        EXPECT_EQ(program.process().exitCode(), 0);
    }
    const QStringList renamed = QDir(logFolder).entryList({"glog_*.txt"}, QDir::Files);
    EXPECT_EQ(renamed.size(), 1);
    // Only the first run warned: PARAM.db and SN.db were there the second time.
    EXPECT_FALSE(infoLog(logFolder).contains("message:"));
}
