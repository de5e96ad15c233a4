#include "windowfixture.h"

#include "eventually.h"

#include "camera/cameraregistry.h"
#include "foundation/texttable.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/startup.h"
#include "platform/mvsdk/mvstandin.h"
#include "platform/serial/serialportname.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace {
QSqlDatabase openProbe(const QString &connection, const QString &file)
{
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase("QSQLITE", connection);
    db.close();
    db.setDatabaseName(file);
    db.open();
    return db;
}
} // namespace

void WindowFixture::SetUp()
{
    fillTextTable();
    resetCameraRegistry();
    mvsim::bus().clear();
    qputenv(Startup::kModbusPortVariable, "0");
    // Without a "COM1" link in the working directory the IO link falls back
    // to the host's first UART; tests must never open it.
    setUartDevicePattern(dir.file("no-uart-ttyS%1"));
    m_previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { warnings << text; });
    m_previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
        questions << text;
        return answer;
    });
}

void WindowFixture::TearDown()
{
    destroyWindow();
    DialogSeam::setWarnHandler(m_previousWarn);
    DialogSeam::setAskHandler(m_previousAsk);
    mvsim::bus().clear();
    resetCameraRegistry();
    qunsetenv(Startup::kModbusPortVariable);
    setUartDevicePattern(QString());
}

void WindowFixture::copyFactoryFiles(bool inPlace)
{
    QDir().mkpath(dir.file("paraGroup/default"));
    for (const char *name : {"PARAM.db", "SN.db"}) {
        const QString source = QString(FACTORY_DIR) + "/" + name;
        ASSERT_TRUE(QFile::copy(source, dir.file(QString("paraGroup/default/") + name))) << name;
        if (inPlace) {
            ASSERT_TRUE(QFile::copy(source, dir.file(name))) << name;
        }
        QFile::setPermissions(dir.file(name), QFile::permissions(dir.file(name)) | QFile::WriteOwner);
    }
}

MoJuWizard &WindowFixture::buildWindow()
{
    window = std::make_unique<MoJuWizard>();
    return *window;
}

void WindowFixture::destroyWindow()
{
    window.reset();
    QCoreApplication::processEvents();
}

QStringList WindowFixture::recordRemarks() const
{
    QStringList remarks;
    {
        QSqlDatabase db = openProbe("probeRecord", dir.file("RECORD.db"));
        QSqlQuery query(db);
        query.exec("SELECT remarks FROM RECORD");
        while (query.next())
            remarks << query.value(0).toString();
    }
    QSqlDatabase::removeDatabase("probeRecord");
    return remarks;
}

QStringList WindowFixture::savedSerials() const
{
    QStringList serials;
    {
        QSqlDatabase db = openProbe("probeSerials", dir.file("SN.db"));
        for (int slot = 0; slot < 8; ++slot) {
            QSqlQuery query(db);
            query.prepare("SELECT value FROM sysparam WHERE name=?");
            query.addBindValue(QString("serialNB%1").arg(slot));
            query.exec();
            serials << (query.next() ? query.value(0).toString() : QString());
        }
    }
    QSqlDatabase::removeDatabase("probeSerials");
    return serials;
}

void WindowFixture::writeSerials(const QStringList &serials)
{
    {
        QSqlDatabase db = openProbe("probeSerials", dir.file("SN.db"));
        for (int slot = 0; slot < serials.size(); ++slot) {
            QSqlQuery query(db);
            query.prepare("UPDATE sysparam SET value=? WHERE name=?");
            query.addBindValue(serials[slot]);
            query.addBindValue(QString("serialNB%1").arg(slot));
            ASSERT_TRUE(query.exec());
        }
    }
    QSqlDatabase::removeDatabase("probeSerials");
}

bool WindowFixture::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return eventuallyWithEvents(done, timeoutMs);
}
