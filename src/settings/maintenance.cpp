#include "settings/maintenance.h"

#include "foundation/settingsstore.h"
#include "foundation/sqlhelper.h"
#include "foundation/systemhelpers.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "machine/controlport.h"
#include "platform/syscmd/syscmd.h"
#include "records/operationlog.h"
#include "settings/backgroundwork.h"
#include "settings/filecopy.h"
#include "settings/paramgroups.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>

#include <cstring>

namespace {

constexpr const char *kFactoryArchive = "paraGroup/default/20clearsh.tar.gz";
constexpr const char *kRawFrameRoot = "./originalimage";
constexpr int kCalibrationPauseMs = 500;
constexpr int kRebootWaitMs = 1000;

} // namespace

namespace Maintenance {

bool reopenDatabases()
{
    bool ok = true;
    for (const char *name : {SettingsStore::kSerialConnection, SettingsStore::kParamConnection,
                             OperationLogFiles::kConnection}) {
        if (!QSqlDatabase::contains(name))
            continue;
        if (!SqlHelper::openRegistered(name).isOpen()) {
            qCritical().noquote() << "maintenance: cannot open the connection" << name << "again";
            ok = false;
        }
    }
    return ok;
}

QString mountStickDefault()
{
    const InstallPaths paths = InstallPaths::current();
    if (SysCmd::executesForReal())
        return mountUsbDisk();
    if (QFileInfo(paths.mountRoot).isDir()) {
        qInfo().noquote() << "USB stick: the folder" << paths.mountRoot << "stands in for the stick";
        return paths.mountRoot;
    }
    return {};
}

QString updateTargetName(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString file = parts.isEmpty() ? QString() : parts.last();
    for (const char *suffix : {".tar.gz", ".tar.xz", ".rar"}) {
        if (file.contains(QLatin1String(suffix)))
            return QStringLiteral("newupdate") + QLatin1String(suffix);
    }
    return {};
}

} // namespace Maintenance

MaintenanceActions::MaintenanceActions(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks)) {}

QString MaintenanceActions::mountStick()
{
    QString stick;
    BackgroundWork::runAndWait([&] { stick = m_hooks.mountStick ? m_hooks.mountStick() : Maintenance::mountStickDefault(); });
    return stick;
}

void MaintenanceActions::pause(int ms)
{
    if (m_hooks.pause)
        m_hooks.pause(ms);
    else
        BackgroundWork::pause(ms);
}

void MaintenanceActions::holdOutputs()
{
    if (m_hooks.holdOutputs)
        m_hooks.holdOutputs();
    else if (gControlPort)
        gControlPort->holdOutputs();
}

void MaintenanceActions::releaseOutputs()
{
    if (m_hooks.releaseOutputs)
        m_hooks.releaseOutputs();
    else if (gControlPort)
        gControlPort->releaseHold();
}

bool MaintenanceActions::reopen()
{
    return m_hooks.reopenDatabases ? m_hooks.reopenDatabases() : Maintenance::reopenDatabases();
}

ExportResult MaintenanceActions::exportData(const QString &stick, int cameraCount, int detectCount,
                                            const QDateTime &now)
{
    ExportResult result;
    const InstallPaths paths = InstallPaths::current();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
    result.folder = QDir(stick).filePath(stamp);
    const QString programName = QDir(paths.programRoot).dirName();
    const QString target = QDir(result.folder).filePath(programName);
    // The copy must not take the stick, the mount folder or the backups
    // along when they lie inside the program folder (on the panel PC the
    // backups lie beside it, in its parent, which excludes nothing).
    QStringList exclude;
    for (const QString &inner : {paths.mountRoot, paths.backupRoot, stick}) {
        if (!inner.isEmpty() && FileCopy::isInside(inner, paths.programRoot)
            && QDir::cleanPath(QFileInfo(inner).absoluteFilePath()) != QDir::cleanPath(paths.programRoot))
            exclude << inner;
    }

    BackgroundWork::runAndWait([&] {
        if (m_hooks.beforeExportCopy)
            m_hooks.beforeExportCopy();
        if (stick.isEmpty() || !QFileInfo(stick).isDir()) {
            result.failures << QStringLiteral("no stick at %1").arg(stick);
            return;
        }
        if (!QDir().mkpath(result.folder)) {
            result.failures << QStringLiteral("cannot make %1").arg(result.folder);
            return;
        }
        const FileCopy::Report report = FileCopy::copyTree(
            paths.programRoot, target, exclude, [this](qint64 done, qint64 total) { emit progress(done, total); },
            FileCopy::Mode::Live);
        result.filesCopied = report.filesCopied;
        result.databasesCopied = report.databasesCopied;
        result.skipped = report.vanished;
        for (const QString &gone : qAsConst(result.skipped))
            qInfo().noquote() << "export:" << gone << "vanished before its turn; skipped";
        result.failures << report.failures;
        if (!report.ok)
            return;
        // Only frames that are on the stick now, read back and compared.
        const QDir program(paths.programRoot);
        for (int i = 1; i <= cameraCount; ++i) {
            for (int j = 1; j <= detectCount; ++j) {
                const QDir folder(QDir(QString::fromLatin1(kRawFrameRoot)).filePath(ParamGroups::templateFolderName(i, j)));
                const QStringList frames = folder.entryList(QDir::Files | QDir::Hidden);
                for (const QString &frame : frames) {
                    const QString path = QFileInfo(folder.filePath(frame)).absoluteFilePath();
                    const QString relative = program.relativeFilePath(path);
                    if (!FileCopy::isInside(path, paths.programRoot) || !report.copied.contains(relative)
                        || !FileCopy::sameContent(path, QDir(target).filePath(relative)))
                        continue;
                    if (QFile::remove(path))
                        ++result.rawFramesRemoved;
                    else
                        result.failures << QStringLiteral("cannot remove %1").arg(path);
                }
            }
        }
        result.ok = true;
    });

    // Flushes the stick's buffers and releases it whatever happened, so it
    // can be pulled.
    BackgroundWork::runAndWait([&] {
        SysCmd::run(QStringLiteral("sync"), {}, SysCmd::kWaitForever);
        SysCmd::run(QStringLiteral("umount"), {paths.mountRoot}, kUsbCommandWaitMs);
    });
    if (result.ok)
        qInfo().noquote() << QStringLiteral("export to %1 done: %2 files (%3 databases), %4 vanished before their "
                                            "turn, %5 raw frames removed")
                                 .arg(result.folder)
                                 .arg(result.filesCopied)
                                 .arg(result.databasesCopied)
                                 .arg(result.skipped.size())
                                 .arg(result.rawFramesRemoved);
    else
        qCritical().noquote() << "export to" << result.folder << "failed:" << result.failures.join("; ");
    return result;
}

UpdateOutcome MaintenanceActions::installUpdate(const QString &archivePath)
{
    const QString targetName = Maintenance::updateTargetName(archivePath);
    if (targetName.isEmpty()) {
        qWarning().noquote() << "update: not an update archive:" << archivePath;
        return UpdateOutcome::NotAnArchive;
    }
    const QString target = InstallPaths::current().programFile(targetName);
    bool copied = false;
    QString why;
    const qint64 size = QFileInfo(archivePath).size();
    emit progress(0, size);
    BackgroundWork::runAndWait([&] { copied = FileCopy::copyFileChecked(archivePath, target, &why); });
    emit progress(copied ? size : 0, size);
    if (!copied) {
        qCritical().noquote() << "update:" << why;
        return UpdateOutcome::CopyFailed;
    }
    qInfo().noquote() << "update: archive" << archivePath << "placed as" << target;
    // The files are settled on disk for the updater; the program runs on
    // until the next start, so its databases are needed again.
    if (m_hooks.flushAll)
        m_hooks.flushAll();
    reopen();
    return UpdateOutcome::Copied;
}

FactoryResetOutcome MaintenanceActions::restoreFactorySettings()
{
    const QString source = QString::fromLatin1(kFactoryArchive);
    if (!QFileInfo(source).isFile()) {
        qWarning().noquote() << "factory reset: no" << source;
        return FactoryResetOutcome::NoArchive;
    }
    const InstallPaths paths = InstallPaths::current();
    // The updater takes one archive at the next start; an update the
    // operator placed must not be lost to the reset, nor compete with it.
    for (const char *pending : {"newupdate.tar.gz", "newupdate.tar.xz", "newupdate.rar"}) {
        if (QFileInfo::exists(paths.programFile(QLatin1String(pending)))) {
            qWarning().noquote() << "factory reset refused: the update" << paths.programFile(QLatin1String(pending))
                                 << "waits to be installed";
            return FactoryResetOutcome::PendingUpdate;
        }
    }
    const QString target = paths.programFile(QStringLiteral("newupdate.tar.gz"));
    const QString staged = target + QStringLiteral(".factory");
    bool copied = false;
    QString why;
    BackgroundWork::runAndWait([&] {
        copied = FileCopy::copyFileChecked(source, staged, &why);
        // QFile::rename never replaces an existing file, should one have
        // appeared meanwhile.
        if (copied && !QFile::rename(staged, target)) {
            why = QStringLiteral("cannot put %1 in place").arg(target);
            copied = false;
        }
        if (!copied)
            QFile::remove(staged);
    });
    if (!copied) {
        qCritical().noquote() << "factory reset:" << why;
        return FactoryResetOutcome::CopyFailed;
    }
    qInfo().noquote() << "factory reset: archive placed as" << target;
    return FactoryResetOutcome::Placed;
}

PasswordChange MaintenanceActions::changePassword(const QString &first, const QString &second, SysParam &working)
{
    if (first.isEmpty() || second.isEmpty())
        return PasswordChange::Empty;
    if (first != second)
        return PasswordChange::Mismatch;
    QByteArray bytes = first.toLatin1();
    // A NUL would end the stored text early.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    bytes.truncate(Maintenance::kPasswordStoredBytes);
    std::memset(working.password, 0, sizeof working.password);
    std::memcpy(working.password, bytes.constData(), static_cast<size_t>(bytes.size()));
    return PasswordChange::Changed;
}

bool MaintenanceActions::setClock(const QDateTime &when)
{
    bool ok = false;
    BackgroundWork::runAndWait([&] {
        const SysCmd::Result date = SysCmd::run(QStringLiteral("date"),
                                                {QStringLiteral("-s"), when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
                                                kClockCommandWaitMs);
        const SysCmd::Result hwclock = SysCmd::run(QStringLiteral("hwclock"), {QStringLiteral("--systohc")},
                                                   kClockCommandWaitMs);
        ok = date.ok() && hwclock.ok();
    });
    if (!ok)
        qWarning() << "set time: the clock commands did not both run";
    return ok;
}

bool MaintenanceActions::rebootOrReopen(const QString &program, const QStringList &args)
{
    SysCmd::Result result;
    BackgroundWork::runAndWait([&] { result = SysCmd::run(program, args, kRebootWaitMs); });
    if (result.started)
        return true;
    // Nothing will end this program: its board and databases must work again.
    qWarning().noquote() << "maintenance:" << SysCmd::describe(program, args) << "did not run; the program goes on";
    releaseOutputs();
    reopen();
    return false;
}

bool MaintenanceActions::rebootAfterClockChange()
{
    holdOutputs();
    if (m_hooks.insertRecord)
        m_hooks.insertRecord(uiText(Maintenance::kTextTimeChanged));
    pause(1000);
    if (m_hooks.flushAll)
        m_hooks.flushAll();
    pause(1000);
    return rebootOrReopen(QStringLiteral("reboot"), {});
}

bool MaintenanceActions::calibrateTouch()
{
    const QString tool = InstallPaths::current().programFile(QStringLiteral("tsc"));
    BackgroundWork::runAndWait([&] { SysCmd::run(tool, {}, SysCmd::kWaitForever); });
    holdOutputs();
    pause(kCalibrationPauseMs);
    if (m_hooks.flushAll)
        m_hooks.flushAll();
    return rebootOrReopen(QStringLiteral("reboot"), {});
}

bool MaintenanceActions::shutdownMachine(bool restart)
{
    holdOutputs();
    pause(1000);
    if (m_hooks.flushAll)
        m_hooks.flushAll();
    return rebootOrReopen(QStringLiteral("shutdown"), {restart ? QStringLiteral("-r") : QStringLiteral("-h"),
                                                      QStringLiteral("now")});
}
