#include "workdir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QByteArray infoLog(const QString &folder)
{
    const QStringList logs = QDir(folder).entryList({"log*.log"}, QDir::Files);
    if (logs.isEmpty())
        return {};
    QFile f(folder + "/" + logs.first());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// mouldmonitor started in dir. Its signal handling is in place before the
// version line is logged, so a test may signal it once that line is there.
class Program
{
public:
    explicit Program(const ScopedWorkDir &dir)
    {
        m_process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(QString::fromUtf8(MOULDMONITOR_BINARY), QStringList());
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool waitForLog(const QString &folder, const QByteArray &text)
    {
        for (int i = 0; i < 300 && m_process.state() != QProcess::NotRunning; ++i) {
            // Only a log of this run: an earlier one is renamed at start-up.
            if (QDir(folder).exists() && !QDir(folder).entryList({"glog_*.txt"}).isEmpty() == m_expectRenamed
                && infoLog(folder).contains(text))
                return true;
            QThread::msleep(50);
        }
        return infoLog(folder).contains(text);
    }
    QProcess &process() { return m_process; }
    void expectRenamedLog(bool renamed) { m_expectRenamed = renamed; }

private:
    QProcess m_process;
    bool m_expectRenamed = false;
};

void copyFactory(const ScopedWorkDir &dir)
{
    QDir().mkpath(dir.file("paraGroup/default"));
    for (const char *name : {"PARAM.db", "SN.db"})
        ASSERT_TRUE(QFile::copy(QString(FACTORY_DIR) + "/" + name, dir.file(QString("paraGroup/default/") + name)));
}

} // namespace

TEST(Startup, MissingParamDbIsReplacedAndTheFirstRecordIsTheVersion)
{
    ScopedWorkDir dir; // no ./images, no PARAM.db, no SN.db
    copyFactory(dir);
    Program program(dir);
    const QString logFolder = dir.file("qmx_net/workspace/LOG");
    ASSERT_TRUE(program.waitForLog(logFolder, "start-up done"));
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
        ASSERT_TRUE(program.waitForLog(logFolder, "start-up done"));
        ::kill(program.process().processId(), SIGINT);
        ASSERT_TRUE(program.process().waitForFinished(20000));
        EXPECT_EQ(program.process().exitCode(), 0);
    }
    const QStringList renamed = QDir(logFolder).entryList({"glog_*.txt"}, QDir::Files);
    EXPECT_EQ(renamed.size(), 1);
    // Only the first run warned: PARAM.db and SN.db were there the second time.
    EXPECT_FALSE(infoLog(logFolder).contains("message:"));
}
