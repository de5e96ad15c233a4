#pragma once
// The built mouldmonitor started as a process in a test's working directory,
// offscreen, with one virtual camera (so no question about missing cameras
// waits for an answer) and the Modbus server on a port of the test's choice.
#include "eventually.h"
#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace testapp {

inline QByteArray infoLog(const QString &folder)
{
    const QStringList logs = QDir(folder).entryList({"log*.log"}, QDir::Files);
    if (logs.isEmpty())
        return {};
    QFile f(folder + "/" + logs.first());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void copyFactory(const ScopedWorkDir &dir, bool inPlace = false)
{
    QDir().mkpath(dir.file("paraGroup/default"));
    for (const char *name : {"PARAM.db", "SN.db"}) {
        ASSERT_TRUE(QFile::copy(QString(FACTORY_DIR) + "/" + name, dir.file(QString("paraGroup/default/") + name)));
        if (inPlace) {
            ASSERT_TRUE(QFile::copy(QString(FACTORY_DIR) + "/" + name, dir.file(name)));
            QFile::setPermissions(dir.file(name), QFile::permissions(dir.file(name)) | QFile::WriteOwner);
        }
    }
}

// What the program under test does, it does within about 15 s even on a
// loaded machine.
inline bool programDid(const std::function<bool()> &done, int timeoutMs = 15000)
{
    return eventually(done, timeoutMs);
}

// Its signal handling is in place before the version line is logged, so a
// test may signal it once that line is there.
class Program
{
public:
    explicit Program(const ScopedWorkDir &dir, quint16 modbusPort = 0, int virtualCameras = 1)
        : m_logFolder(dir.file("qmx_net/workspace/LOG"))
    {
        // Without a board linked as "COM1" the monitor falls back to the
        // host's first UART; a dangling link keeps it away from it.
        const QFileInfo com1(dir.file("COM1"));
        if (!com1.isSymLink() && !com1.exists())
            QFile::link(dir.file("no-board"), com1.filePath());
        m_process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOULDMONITOR_MODBUS_PORT", QString::number(modbusPort));
        env.insert("MOULDMONITOR_VIRTUAL_CAMERAS", QString::number(virtualCameras));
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
    QByteArray log() const { return infoLog(m_logFolder); }
    QString logFolder() const { return m_logFolder; }
    bool waitForLog(const QByteArray &text)
    {
        for (int i = 0; i < 600 && m_process.state() != QProcess::NotRunning; ++i) {
            // Only a log of this run: an earlier one is renamed at start-up.
            if (QDir(m_logFolder).exists()
                && !QDir(m_logFolder).entryList({"glog_*.txt"}).isEmpty() == m_expectRenamed
                && log().contains(text))
                return true;
            QThread::msleep(50);
        }
        return log().contains(text);
    }
    QProcess &process() { return m_process; }
    void expectRenamedLog(bool renamed) { m_expectRenamed = renamed; }

private:
    QString m_logFolder;
    QProcess m_process;
    bool m_expectRenamed = false;
};

} // namespace testapp
