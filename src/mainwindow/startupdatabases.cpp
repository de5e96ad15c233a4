// The start-up steps of the parameter, serial and record databases, the
// settings read from them, the data folders and the day's records.
#include "mainwindow/startupsteps.h"

#include "detect/detectalgorithm.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/settingsstore.h"
#include "foundation/sqlhelper.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "records/counters.h"
#include "records/operationlog.h"
#include "records/productionday.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace Startup {

bool copyFactoryFile(const QString &name)
{
    const QString target = QStringLiteral("./") + name;
    const QString source = QString::fromLatin1(kFactoryFolder) + name;
    if (!QFile::exists(source)) {
        qCritical().noquote() << "cannot copy the factory" << name << ": there is no" << source;
        return false;
    }
    QFile::remove(target);
    if (!QFile::copy(source, target)) {
        qCritical().noquote() << "cannot copy the factory" << name;
        return false;
    }
    // Factory files may be installed read-only; the working copy is written.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return true;
}

QSqlDatabase openSqlite(const QString &connection, const QString &file, bool mustExist)
{
    const SqlHelper::IfMissing ifMissing = mustExist ? SqlHelper::IfMissing::Fail : SqlHelper::IfMissing::Create;
    QString error;
    QSqlDatabase db = SqlHelper::openSqlite({connection, file, QString(), SqlHelper::IfOpen::Reopen, ifMissing}, &error);
    if (error == QLatin1String(SqlHelper::kFileMissing))
        qCritical().noquote() << "cannot open" << file << ":" << error;
    else if (!db.isOpen())
        qCritical().noquote() << "cannot open" << file << error;
    return db;
}

} // namespace Startup

bool StartupAccess::paramDatabase(MoJuWizard &w)
{
    if (!QFile::exists(QStringLiteral("PARAM.db"))) {
        DialogSeam::warn(QString::fromUtf8(Startup::kParamFileMissingText));
        Startup::copyFactoryFile(QStringLiteral("PARAM.db"));
    }
    w.m_dbIn = Startup::openSqlite(QString::fromLatin1(SettingsStore::kParamConnection), QStringLiteral("PARAM.db"), true);
    return true;
}

bool StartupAccess::recordDatabase(MoJuWizard &w)
{
    w.m_operationLog = std::make_unique<OperationLog>();
    w.m_operationLog->openDatabase();
    w.m_dbRecord = QSqlDatabase::database(QString::fromLatin1(OperationLogFiles::kConnection), false);
    return true;
}

bool StartupAccess::serialDatabase(MoJuWizard &w)
{
    const QString connection = QString::fromLatin1(SettingsStore::kSerialConnection);
    w.m_dbT = Startup::openSqlite(connection, QStringLiteral("SN.db"), true);
    if (!w.m_dbT.isOpen()) {
        DialogSeam::warn(uiText(160));
        w.m_dbT.close();
        // Opened again on the copy, so the serials of this run can be saved.
        if (Startup::copyFactoryFile(QStringLiteral("SN.db")))
            w.m_dbT = Startup::openSqlite(connection, QStringLiteral("SN.db"), true);
    }
    return true;
}

bool StartupAccess::settings(MoJuWizard &w)
{
    delete gSysParam;
    gSysParam = new SysParam;
    loadSysParam(gSysParam, &w.m_cycleState.side);
    delete gSysParamEdit;
    gSysParamEdit = new SysParam;
    const SysParam &p = *gSysParam;
    gStatisticsEnabled = p.statisticsEnabled;
    w.m_cycleState.curDetect = p.productCheck == 1 ? 0 : 1;
    gMaxTemplates = p.maxTemplateCount;
    gNgImageKeep = p.ngImageKeep;
    gOkImageKeep = p.okImageKeep;
    gComPort = p.ioComPort;
    gColorConvertMode = p.grayChannel;
    gShowVersionQ = 1 - p.noLensOptimization;
    return true;
}

bool StartupAccess::dataFolders(MoJuWizard &w)
{
    for (int c = 0; c < gCameraCount; ++c) {
        for (int d = 0; d < kMaxPositions; ++d) {
            w.m_cycleState.imageState[c][d] = 0;
            const QString base = QStringLiteral("%1//camera%2//detect%3//").arg(QStringLiteral("./alarmimage")).arg(c + 1).arg(d + 1);
            for (const char *kind : {"NG", "OK"})
                QDir(base + QLatin1String(kind)).mkpath(QStringLiteral("."));
            QDir().mkpath(QStringLiteral("./cammer%1%2").arg(c + 1).arg(d + 1));
            QDir().mkpath(QStringLiteral("%1//cammer%2%3").arg(QStringLiteral("./originalimage")).arg(c + 1).arg(d + 1));
        }
    }
    return true;
}

bool StartupAccess::dailyRecordMove(MoJuWizard &w)
{
    QDir(QStringLiteral("./ResStatistics")).mkpath(QStringLiteral("."));
    w.m_operationLog->prepareDailyMove();
    StatisticsData::Options statistics;
    statistics.cameraCount = gCameraCount;
    statistics.detectCount = gDetectCount;
    w.m_statisticsData = std::make_unique<StatisticsData>(statistics);
    gStatisticsData = w.m_statisticsData.get();
    gStatisticsData->checkDayChange();
    return true;
}

bool StartupAccess::counters(MoJuWizard &)
{
    Counters::loadCountFile();
    return true;
}
