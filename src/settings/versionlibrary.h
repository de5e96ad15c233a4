#pragma once
// The version library without a widget: the walk of the update server's
// directory listings below "/monitor/" (one column per folder, version
// archives named "V17..." or "v17..."), the paging of each column, and the
// download of one archive as the update archive "newupdate<suffix>" in the
// program folder after a backup of that folder with tar.
//
// The download goes to a file beside the target and is checked (complete,
// the archive kind its name says) before anything else happens; only then is
// the backup made, older backups and older update archives removed and the
// archive renamed into place. A failed or timed-out download deletes nothing.
// GUI thread; network waits are nested event loops that keep servicing the
// thread's events, and the backup runs on a pool thread.
#include "settings/installpaths.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <functional>

class QDomDocument;
class QDomElement;
class QNetworkAccessManager;

// "gz", "tar", "rar", in this order.
extern const QStringList gUpdateExtensions;

struct VersionList
{
    QStringList names;
    QStringList urls;
};

// What one listing page offers (Algorithms of the walk, without fetching).
struct ListingContent
{
    bool wellFormed = false;
    QString parseError;     // "Error: Parse error at line ..." when not well formed
    QStringList versions;   // names beginning "V17" or "v17"
    QStringList folders;    // folder names without a "V" (a column each)
    bool hasV17Folder = false;
};

namespace VersionListing {
// A listing body ("<hr>" already removed or not) into document; false, with
// the parse error's line in error, when it is no XML.
bool parseDocument(const QString &body, QDomDocument &document, QString &error);
// Parses a listing body (parseDocument) and reads its "body" children the
// way the walk does.
ListingContent read(const QString &body);
// Reads the "body" children of a parsed listing's document element.
ListingContent readElement(const QDomElement &root);
// The archive kind at the end of a version name: ".tar.gz", ".tar", ".rar"
// or ".gz"; empty when the name ends in none of them.
QString archiveSuffix(const QString &name);
// Whether the bytes begin as an archive of that suffix does (gzip, tar, RAR).
bool looksLikeArchive(const QByteArray &head, const QString &suffix);
// "bin-AOI-<yyyy-MM-dd-hh:mm:ss>.tar.gz".
QString backupName(const QDateTime &when);
// Older backups: names holding ".tar.gz" whose first two "-"-parts are
// "bin" and "AOI".
bool isBackupName(const QString &fileName);
// Older update archives: names that are "newupdate" up to their first ".".
bool isUpdateName(const QString &fileName);
} // namespace VersionListing

// Pages of 7 buttons per column.
class VersionPaging
{
public:
    static constexpr int kPerPage = 7;
    explicit VersionPaging(int count = 0);
    int count() const { return m_count; }
    int pageCount() const;
    int currentPage() const { return m_page; }
    // Ids shown on the current page.
    QVector<int> shownIds() const;
    // "上一页": back one page, the first page stays.
    void previous();
    // "下一页": on one page, the last page stays.
    void next();

private:
    int m_count = 0;
    int m_page = 0;
};

enum class DownloadOutcome {
    Installed,      // archive in place, backup made
    InstalledWithoutBackup, // archive in place; the backup failed (logged), older backups kept
    UnknownVersion, // no such name in the lists
    NoSuffix,       // the name ends in no archive kind
    TimedOut,       // no complete answer within the limit ("error" logged)
    NetworkError,   // an error answer
    BadArchive,     // incomplete, or not the archive its name says
    WriteFailed,    // the file could not be written or put in place ("path error" logged)
};

class VersionLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr int kListingTimeoutMs = 1000;
    static constexpr int kDownloadTimeoutMs = 30000;
    // A listing tree deeper than this is not followed.
    static constexpr int kMaxDepth = 8;

    // baseUrl ends with "/" (the listing of "/monitor/"); the installation's
    // when empty.
    explicit VersionLibrary(QString baseUrl = {}, QObject *parent = nullptr);
    ~VersionLibrary() override;

    void setListingTimeout(int ms) { m_listingTimeoutMs = ms; }
    void setDownloadTimeout(int ms) { m_downloadTimeoutMs = ms; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Fetches the base listing and walks the tree, depth first. Every
    // listing has its own time limit; connected() tells the outcome of the
    // last fetch that did not end in an error answer.
    void fetchAll();
    bool connected() const { return m_connected; }
    QStringList folderNames() const { return m_folderNames; }
    QList<VersionList> versionLists() const { return m_versionLists; }
    // The URL of the first version of that name, searching the lists in order.
    QString urlOf(const QString &name) const;
    // The URL of the listing most recently fetched without error.
    QString listingUrl() const { return m_listingUrl; }

    // One listing's text, fetched from listingUrl(): parsed, then walked
    // (walkListing); false, with the parse error logged, when it is no XML.
    bool parseListing(const QString &text);
    // The versions it offers become a list; its folders become columns and
    // are fetched and walked at once (depth first), as is its "V17" folder.
    void walkListing(const QDomElement &root);

    DownloadOutcome downloadVersion(const QString &name);

    // Older backups in "<backup root>" and older update archives in the
    // program folder, all but the file named keep.
    static void removeOldBackups(const QString &keep);
    static void removeOldUpdates(const QString &keep);

signals:
    void downloadProgress(qint64 received, qint64 total);

private:
    void fetchListing(const QString &url, int depth);
    DownloadOutcome install(const QString &partFile, const QString &suffix);
    QDateTime now() const;

    QString m_baseUrl;
    QString m_listingUrl;
    int m_listingDepth = 0;
    bool m_connected = true;
    QStringList m_folderNames;
    QList<VersionList> m_versionLists;
    QSet<QString> m_visited;
    int m_listingTimeoutMs = kListingTimeoutMs;
    int m_downloadTimeoutMs = kDownloadTimeoutMs;
    std::function<QDateTime()> m_clock;
    QNetworkAccessManager *m_network = nullptr;
};
