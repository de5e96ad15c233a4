#pragma once
// The places on disk and on the network that the installation decides: the
// program folder (the panel PC's "/root/bin-AOI", which the update archives
// and the USB export use), the folder that receives the program backups made
// before a downloaded update ("/root" there), the mount point of the USB
// stick ("/mnt" there) and the update server's base URL (the address below
// which "/monitor/" is listed). On a panel PC build they default to those
// places; on every other build to the working directory and folders inside
// it, so that nothing outside the working directory is ever touched. Each can
// be set from the environment:
//   MOULDMONITOR_PROGRAM_ROOT, MOULDMONITOR_BACKUP_ROOT,
//   MOULDMONITOR_MOUNT_ROOT, MOULDMONITOR_UPDATE_URL.
#include <QString>

struct InstallPaths
{
    QString programRoot;
    QString backupRoot;
    QString mountRoot;
    // Ends with "/"; the listing of this URL is the root of the version walk.
    QString updateServerUrl;

    static constexpr const char *kProgramRootVariable = "MOULDMONITOR_PROGRAM_ROOT";
    static constexpr const char *kBackupRootVariable = "MOULDMONITOR_BACKUP_ROOT";
    static constexpr const char *kMountRootVariable = "MOULDMONITOR_MOUNT_ROOT";
    static constexpr const char *kUpdateUrlVariable = "MOULDMONITOR_UPDATE_URL";
    // The update server of a fresh installation: tools/updateserver started
    // with its default port on the same machine.
    static constexpr const char *kDefaultUpdateUrl = "http://127.0.0.1:8017/monitor/";

    // The build's defaults with the environment's values over them. Folders
    // inside the working directory are resolved against the current one at
    // the time of the call.
    static InstallPaths fromEnvironment();
    // What the system uses now: the paths set with setCurrent, otherwise
    // fromEnvironment().
    static InstallPaths current();
    // Replaces what current() returns (tests, a demo); returns the previous
    // setting. An empty programRoot clears the setting.
    static InstallPaths setCurrent(const InstallPaths &paths);

    // "<programRoot>/<relative>".
    QString programFile(const QString &relative) const;
};

// Installs paths for the lifetime of a test and puts the previous ones back.
class ScopedInstallPaths
{
public:
    explicit ScopedInstallPaths(const InstallPaths &paths) : m_previous(InstallPaths::setCurrent(paths)) {}
    ~ScopedInstallPaths() { InstallPaths::setCurrent(m_previous); }
    ScopedInstallPaths(const ScopedInstallPaths &) = delete;
    ScopedInstallPaths &operator=(const ScopedInstallPaths &) = delete;

private:
    InstallPaths m_previous;
};
