#include "settings/versionlibrary.h"

#include "platform/syscmd/syscmd.h"
#include "settings/backgroundwork.h"
#include "settings/filecopy.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <cmath>

const QStringList gUpdateExtensions{QStringLiteral("gz"), QStringLiteral("tar"), QStringLiteral("rar")};

namespace {

constexpr const char *kPartFile = "newupdate.download";
constexpr int kArchiveHeadBytes = 512;
constexpr int kTarWaitMs = 10 * 60 * 1000;

bool isVersionName(const QString &name)
{
    return name.startsWith(QLatin1String("V17")) || name.startsWith(QLatin1String("v17"));
}

QStringList listingLines(const QString &text)
{
    QStringList lines;
    for (const QString &piece : text.split(QLatin1Char('/')))
        lines << piece.split(QStringLiteral("\r\n"));
    return lines;
}

} // namespace

namespace VersionListing {

bool parseDocument(const QString &body, QDomDocument &document, QString &error)
{
    QString text = body;
    text.remove(QStringLiteral("<hr>"));
    QString message;
    int line = 0, column = 0;
    if (document.setContent(text, false, &message, &line, &column))
        return true;
    error = QStringLiteral("Error: Parse error at line %1, column %2: %3").arg(line).arg(column).arg(message);
    return false;
}

ListingContent read(const QString &body)
{
    QDomDocument document;
    ListingContent content;
    if (!parseDocument(body, document, content.parseError))
        return content;
    return readElement(document.documentElement());
}

ListingContent readElement(const QDomElement &root)
{
    ListingContent content;
    content.wellFormed = true;
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("body"))
            continue;
        const QStringList lines = listingLines(element.text());
        const int m = lines.size();
        QStringList versions;
        for (int i = 0; i + 1 < m; ++i) {
            // One archive per line: "V17.4.0.20.tar.gz" also holds ".tar",
            // but names no second archive "V17.4.0.20.tar".
            QString longest;
            for (const QString &extension : gUpdateExtensions) {
                const int p = lines[i].lastIndexOf(QLatin1Char('.') + extension);
                if (p < 0)
                    continue;
                const QString name = lines[i].left(p + 1 + extension.size());
                if (isVersionName(name) && name.size() > longest.size())
                    longest = name;
            }
            if (!longest.isEmpty())
                versions << longest;
        }
        if (!versions.isEmpty()) {
            content.versions << versions;
            return content;
        }
        for (int k = 0; k + 2 < m; ++k) {
            if (!lines[k + 1].startsWith(QLatin1Char(' ')))
                continue;
            if (!lines[k].contains(QLatin1Char('V')))
                content.folders << lines[k];
            else if (lines[k] == QLatin1String("V17"))
                content.hasV17Folder = true;
        }
    }
    return content;
}

QString archiveSuffix(const QString &name)
{
    for (const char *suffix : {".tar.gz", ".tar", ".rar", ".gz"}) {
        if (!name.endsWith(QLatin1String(suffix)))
            continue;
        // A name that is nothing but the extension names no version.
        return name.size() > static_cast<int>(qstrlen(suffix)) ? QString::fromLatin1(suffix) : QString();
    }
    return {};
}

bool looksLikeArchive(const QByteArray &head, const QString &suffix)
{
    if (suffix.endsWith(QLatin1String(".gz")))
        return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f && static_cast<unsigned char>(head[1]) == 0x8b;
    if (suffix == QLatin1String(".tar"))
        return head.size() >= 262 && head.mid(257, 5) == "ustar";
    if (suffix == QLatin1String(".rar"))
        return head.startsWith(QByteArray("Rar!\x1a\x07", 6));
    return false;
}

QString backupName(const QDateTime &when)
{
    return QStringLiteral("bin-AOI-%1.tar.gz").arg(when.toString(QStringLiteral("yyyy-MM-dd-hh:mm:ss")));
}

bool isBackupName(const QString &fileName)
{
    const QStringList parts = fileName.split(QLatin1Char('-'));
    return fileName.contains(QLatin1String(".tar.gz")) && parts.size() >= 2 && parts[0] == QLatin1String("bin")
           && parts[1] == QLatin1String("AOI");
}

bool isUpdateName(const QString &fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0) == QLatin1String("newupdate");
}

} // namespace VersionListing

VersionPaging::VersionPaging(int count) : m_count(qMax(0, count)) {}

int VersionPaging::pageCount() const
{
    return (m_count + kPerPage - 1) / kPerPage;
}

QVector<int> VersionPaging::shownIds() const
{
    QVector<int> ids;
    for (int id = m_page * kPerPage; id < qMin(m_count, (m_page + 1) * kPerPage); ++id)
        ids << id;
    return ids;
}

void VersionPaging::previous()
{
    if (m_page > 0)
        --m_page;
}

void VersionPaging::next()
{
    if (pageCount() != m_page + 1 && m_page + 1 < pageCount())
        ++m_page;
}

VersionLibrary::VersionLibrary(QString baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(baseUrl.isEmpty() ? InstallPaths::current().updateServerUrl : std::move(baseUrl)),
      m_network(new QNetworkAccessManager(this))
{
    if (!m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl += QLatin1Char('/');
    m_listingUrl = m_baseUrl;
}

VersionLibrary::~VersionLibrary() = default;

QDateTime VersionLibrary::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void VersionLibrary::fetchAll()
{
    m_connected = true;
    m_listingUrl = m_baseUrl;
    m_folderNames.clear();
    m_versionLists.clear();
    m_visited.clear();
    fetchListing(m_baseUrl, 0);
}

QString VersionLibrary::urlOf(const QString &name) const
{
    for (const VersionList &list : m_versionLists) {
        const int k = list.names.indexOf(name);
        if (k >= 0)
            return list.urls.value(k);
    }
    return {};
}

void VersionLibrary::fetchListing(const QString &url, int depth)
{
    // A listing that names a folder seen before (or a very deep tree) would
    // otherwise be walked for ever.
    if (depth > kMaxDepth || m_visited.contains(url))
        return;
    m_visited.insert(url);

    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_listingTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    if (!reply->isFinished()) {
        m_connected = false;
        qInfo() << "error";
        reply->abort();
        reply->deleteLater();
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        reply->deleteLater();
        return;
    }
    m_connected = true;
    const QString body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    m_listingUrl = url;
    m_listingDepth = depth;
    parseListing(body);
}

bool VersionLibrary::parseListing(const QString &text)
{
    QDomDocument document;
    QString error;
    if (!VersionListing::parseDocument(text, document, error)) {
        qInfo().noquote() << error;
        return false;
    }
    walkListing(document.documentElement());
    return true;
}

void VersionLibrary::walkListing(const QDomElement &root)
{
    // The fetches below move listingUrl on; this listing's place stays.
    const QString url = m_listingUrl;
    const int depth = m_listingDepth;
    const ListingContent content = VersionListing::readElement(root);
    if (!content.versions.isEmpty()) {
        VersionList list;
        for (const QString &name : content.versions) {
            list.names << name;
            list.urls << url + name;
        }
        m_versionLists << list;
        return;
    }
    for (const QString &folder : content.folders) {
        const QString folderUrl = m_baseUrl + folder + QLatin1Char('/');
        // A folder met again (a listing naming itself) is neither a new
        // column nor walked again.
        if (m_visited.contains(folderUrl))
            continue;
        m_folderNames << folder;
        fetchListing(folderUrl, depth + 1);
    }
    // The version folder lies inside the listing being walked, whatever
    // listing was fetched last on the way.
    if (content.hasV17Folder)
        fetchListing(url + QStringLiteral("V17/"), depth + 1);
}

DownloadOutcome VersionLibrary::downloadVersion(const QString &name)
{
    const QString url = urlOf(name);
    if (url.isEmpty())
        return DownloadOutcome::UnknownVersion;
    const QString suffix = VersionListing::archiveSuffix(name);
    if (suffix.isEmpty()) {
        qWarning().noquote() << "version download: no archive kind in" << name;
        return DownloadOutcome::NoSuffix;
    }
    const InstallPaths paths = InstallPaths::current();
    const QString partFile = paths.programFile(QString::fromLatin1(kPartFile));
    QFile part(partFile);
    if (!QFileInfo(paths.programRoot).isDir() || !part.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qInfo() << "path error";
        return DownloadOutcome::WriteFailed;
    }

    QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(url)));
    bool writeFailed = false;
    connect(reply, &QNetworkReply::readyRead, this, [&] {
        const QByteArray chunk = reply->readAll();
        if (part.write(chunk) != chunk.size())
            writeFailed = true;
    });
    connect(reply, &QNetworkReply::downloadProgress, this, &VersionLibrary::downloadProgress);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_downloadTimeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    auto discard = [&](DownloadOutcome outcome) {
        reply->disconnect(this);
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
        part.close();
        part.remove();
        return outcome;
    };
    if (!reply->isFinished()) {
        qInfo() << "error";
        return discard(DownloadOutcome::TimedOut);
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning().noquote() << "version download:" << url << reply->errorString();
        return discard(DownloadOutcome::NetworkError);
    }
    const QByteArray rest = reply->readAll();
    if (part.write(rest) != rest.size())
        writeFailed = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (writeFailed || !part.flush()) {
        qInfo() << "path error";
        return discard(DownloadOutcome::WriteFailed);
    }
    const qint64 size = part.size();
    if (size == 0 || (length.isValid() && length.toLongLong() != size)) {
        qWarning().noquote() << "version download:" << name << "is incomplete:" << size << "of" << length.toLongLong();
        return discard(DownloadOutcome::BadArchive);
    }
    part.close();
    reply->disconnect(this);
    reply->deleteLater();
    QByteArray head;
    if (part.open(QIODevice::ReadOnly)) {
        head = part.read(kArchiveHeadBytes);
        part.close();
    }
    if (!VersionListing::looksLikeArchive(head, suffix)) {
        qWarning().noquote() << "version download:" << name << "is not a" << suffix << "archive";
        part.remove();
        return DownloadOutcome::BadArchive;
    }
    DownloadOutcome outcome = DownloadOutcome::WriteFailed;
    BackgroundWork::runAndWait([&] { outcome = install(partFile, suffix); });
    return outcome;
}

DownloadOutcome VersionLibrary::install(const QString &partFile, const QString &suffix)
{
    const InstallPaths paths = InstallPaths::current();
    const QDir program(paths.programRoot);
    const QString programName = program.dirName();
    const QString backup = VersionListing::backupName(now());
    const QString backupPath = QDir(paths.backupRoot).filePath(backup);

    bool backedUp = false;
    if (QDir().mkpath(paths.backupRoot)) {
        QStringList args{QStringLiteral("--force-local")};
        // Neither the backups, the download nor the stick go into the backup.
        for (const QString &inner : {paths.backupRoot, paths.mountRoot, partFile}) {
            if (FileCopy::isInside(inner, paths.programRoot) && QDir::cleanPath(inner) != QDir::cleanPath(paths.programRoot))
                args << QStringLiteral("--exclude=%1/%2").arg(programName, program.relativeFilePath(inner));
        }
        QDir parent(paths.programRoot);
        parent.cdUp();
        args << QStringLiteral("-zcf") << backupPath << QStringLiteral("-C") << parent.absolutePath() << programName;
        const SysCmd::Result tar = SysCmd::run(QStringLiteral("tar"), args, kTarWaitMs);
        // Exit code 1: some file changed while it was read; the archive is whole.
        backedUp = tar.started && tar.finished && (tar.exitCode == 0 || tar.exitCode == 1)
                   && QFileInfo(backupPath).size() > 0;
    }
    if (backedUp)
        removeOldBackups(backup);
    else
        qWarning().noquote() << "version download: the backup" << backupPath << "could not be made; older backups kept";

    const QString targetName = QStringLiteral("newupdate") + suffix;
    if (!FileCopy::replaceByRename(partFile, program.filePath(targetName))) {
        qInfo() << "path error";
        QFile::remove(partFile);
        return DownloadOutcome::WriteFailed;
    }
    removeOldUpdates(targetName);
    qInfo().noquote() << "version download: placed" << program.filePath(targetName);
    return backedUp ? DownloadOutcome::Installed : DownloadOutcome::InstalledWithoutBackup;
}

void VersionLibrary::removeOldBackups(const QString &keep)
{
    const QDir root(InstallPaths::current().backupRoot);
    for (const QString &file : root.entryList(QDir::Files)) {
        if (file != keep && VersionListing::isBackupName(file))
            QFile::remove(root.filePath(file));
    }
}

void VersionLibrary::removeOldUpdates(const QString &keep)
{
    const QDir program(InstallPaths::current().programRoot);
    for (const QString &file : program.entryList(QDir::Files)) {
        if (file != keep && VersionListing::isUpdateName(file))
            QFile::remove(program.filePath(file));
    }
}
