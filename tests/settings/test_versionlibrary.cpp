#include "settings/versionlibrary.h"

#include "logcapture.h"
#include "platform/syscmd/fakesyscmd.h"
#include "settingstestfiles.h"
#include "updateserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

QByteArray gzipBytes(const QByteArray &payload)
{
    return QByteArray("\x1f\x8b\x08\x00", 4) + payload;
}

QByteArray tarBytes(const QByteArray &payload)
{
    QByteArray block(512, '\0');
    block.replace(257, 5, "ustar");
    return block + payload;
}

// A body the way the server's listing puts it.
QString listingBody(const QString &lines)
{
    return "<html>\r\n<body>\r\n<h1>Index of /monitor/A/</h1><hr><pre><a href=\"../\">../</a>\r\n" + lines
           + "</pre><hr></body>\r\n</html>\r\n";
}

TEST(VersionListingTest, OnlyV17ArchivesAreOfferedEachOnce)
{
    const ListingContent content = VersionListing::read(listingBody(
        "<a>V17.4.0.19.tar.gz</a>   13-Dec-2026 08:00   123\r\n"
        "<a>v17_test.rar</a>   13-Dec-2026 08:00   5\r\n"
        "<a>V16.0.tar.gz</a>   13-Dec-2026 08:00   5\r\n"
        "<a>release.zip</a>   13-Dec-2026 08:00   5\r\n"
        "<a>V17.txt</a>   13-Dec-2026 08:00   5\r\n"));
    ASSERT_TRUE(content.wellFormed);
    EXPECT_EQ(content.versions, (QStringList{"V17.4.0.19.tar.gz", "v17_test.rar"}));
    EXPECT_TRUE(content.folders.isEmpty());
}

TEST(VersionListingTest, FoldersAreNamesFollowedByABlankLedLine)
{
    const ListingContent content = VersionListing::read(listingBody(
        "<a>A/</a>   13-Dec-2026 08:00   -\r\n"
        "<a>Vision/</a>   13-Dec-2026 08:00   -\r\n"
        "<a>V17/</a>   13-Dec-2026 08:00   -\r\n"
        "<a>B/</a>   13-Dec-2026 08:00   -\r\n"));
    ASSERT_TRUE(content.wellFormed);
    EXPECT_EQ(content.folders, (QStringList{"A", "B"}));
    EXPECT_TRUE(content.hasV17Folder);
}

TEST(VersionListingTest, AListingThatIsNoXmlOffersNothing)
{
    const ListingContent content = VersionListing::read("<html><body><p>V17.1.tar.gz 1</body></html>");
    EXPECT_FALSE(content.wellFormed);
    EXPECT_TRUE(content.parseError.startsWith("Error: Parse error at line ")) << content.parseError.toStdString();
    EXPECT_TRUE(content.versions.isEmpty());
}

TEST(VersionListingTest, TheSuffixIsTheRealTrailingExtension)
{
    const struct
    {
        const char *name;
        const char *suffix;
    } cases[] = {
        {"V17.4.0.19.tar.gz", ".tar.gz"}, {"V17.4.0.19.tar", ".tar"}, {"v17_test.rar", ".rar"},
        {"V17rar.tar.gz", ".tar.gz"},     {"V17gz.1.tar", ".tar"},    {"V17.4.gz", ".gz"},
        {"V17.zip", ""},                  {"V17gz", ""},              {".tar.gz", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VersionListing::archiveSuffix(c.name), c.suffix);
    }
}

TEST(VersionListingTest, ArchiveKindsAreRecognisedByTheirFirstBytes)
{
    EXPECT_TRUE(VersionListing::looksLikeArchive(gzipBytes("x"), ".tar.gz"));
    EXPECT_TRUE(VersionListing::looksLikeArchive(tarBytes("x"), ".tar"));
    EXPECT_TRUE(VersionListing::looksLikeArchive(QByteArray("Rar!\x1a\x07\x00", 7), ".rar"));
    EXPECT_FALSE(VersionListing::looksLikeArchive("<html>404</html>", ".tar.gz"));
    EXPECT_FALSE(VersionListing::looksLikeArchive(gzipBytes("x"), ".tar"));
    EXPECT_FALSE(VersionListing::looksLikeArchive("", ".rar"));
}

TEST(VersionListingTest, BackupAndUpdateNames)
{
    EXPECT_EQ(VersionListing::backupName(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9))),
              "bin-AOI-2026-12-13-08:05:09.tar.gz");
    EXPECT_TRUE(VersionListing::isBackupName("bin-AOI-2026-12-13-08:05:09.tar.gz"));
    EXPECT_FALSE(VersionListing::isBackupName("bin-AOI-x.tar"));
    EXPECT_FALSE(VersionListing::isBackupName("bin-AOX-x.tar.gz"));
    EXPECT_TRUE(VersionListing::isUpdateName("newupdate.rar"));
    EXPECT_TRUE(VersionListing::isUpdateName("newupdate.tar.gz"));
    EXPECT_FALSE(VersionListing::isUpdateName("newupdates.tar.gz"));
}

TEST(VersionPagingTest, PagesOfSevenAndEndsThatStay)
{
    VersionPaging paging(15);
    EXPECT_EQ(paging.pageCount(), 3);
    EXPECT_EQ(paging.shownIds(), (QVector<int>{0, 1, 2, 3, 4, 5, 6}));
    paging.previous();
    EXPECT_EQ(paging.currentPage(), 0) << "the first page stays";
    paging.next();
    EXPECT_EQ(paging.shownIds(), (QVector<int>{7, 8, 9, 10, 11, 12, 13}));
    paging.next();
    EXPECT_EQ(paging.shownIds(), (QVector<int>{14}));
    paging.next();
    EXPECT_EQ(paging.currentPage(), 2) << "the last page stays";
    paging.previous();
    EXPECT_EQ(paging.currentPage(), 1);

    VersionPaging empty(0);
    empty.next();
    EXPECT_EQ(empty.currentPage(), 0);
    EXPECT_TRUE(empty.shownIds().isEmpty());
}

class VersionLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid() && served.isValid());
        paths.programRoot = program.filePath("bin-AOI");
        paths.backupRoot = program.path();
        paths.mountRoot = program.filePath("bin-AOI/mnt");
        ASSERT_TRUE(writeFile(paths.programRoot + "/PARAM.db", "settings"));
        ASSERT_TRUE(writeFile(paths.programRoot + "/mnt/stick.txt", "not backed up"));
        ASSERT_TRUE(writeFile(paths.programRoot + "/newupdate.rar", "older update"));
        ASSERT_TRUE(writeFile(program.filePath("bin-AOI-2020-01-01-00:00:00.tar.gz"), "older backup"));
        ASSERT_TRUE(writeFile(program.filePath("other.tar.gz"), "not a backup"));

        ASSERT_TRUE(writeFile(served.filePath("A/V17/V17.4.0.19.tar.gz"), gzipBytes("new version")));
        ASSERT_TRUE(writeFile(served.filePath("A/V17/V17.4.0.20.tar"), tarBytes("tar version")));
        ASSERT_TRUE(writeFile(served.filePath("A/V17/V17.9.9.tar.gz"), "<html>not found</html>"));
        ASSERT_TRUE(writeFile(served.filePath("B/v17_test.rar"), QByteArray("Rar!\x1a\x07\x00 rar", 11)));
        ASSERT_TRUE(writeFile(served.filePath("B/release.zip"), "zip"));
        for (int k = 0; k < 15; ++k)
            ASSERT_TRUE(writeFile(served.filePath(QStringLiteral("C/V17/V17.0.%1.rar").arg(k, 2, 10, QChar('0'))),
                                  QByteArray("Rar!\x1a\x07\x00", 7)));
        ASSERT_TRUE(QDir().mkpath(served.filePath("Vision")));
        server = std::make_unique<UpdateServer>(served.path());
        ASSERT_TRUE(server->start());
        paths.updateServerUrl = server->baseUrl();
        installed = std::make_unique<ScopedInstallPaths>(paths);
    }

    std::unique_ptr<VersionLibrary> fetchedLibrary()
    {
        auto library = std::make_unique<VersionLibrary>();
        library->setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(8, 30, 0)); });
        library->fetchAll();
        return library;
    }

    void expectNothingChanged()
    {
        EXPECT_EQ(readFile(paths.programRoot + "/newupdate.rar"), "older update");
        EXPECT_EQ(readFile(program.filePath("bin-AOI-2020-01-01-00:00:00.tar.gz")), "older backup");
        EXPECT_FALSE(QFileInfo::exists(paths.programRoot + "/newupdate.tar.gz"));
        EXPECT_FALSE(QFileInfo::exists(paths.programRoot + "/newupdate.download"));
        EXPECT_FALSE(QFileInfo::exists(program.filePath("bin-AOI-2026-12-13-08:30:00.tar.gz")));
    }

    ScopedWorkDir work;
    QTemporaryDir program;
    QTemporaryDir served;
    InstallPaths paths;
    std::unique_ptr<UpdateServer> server;
    std::unique_ptr<ScopedInstallPaths> installed;
};

TEST_F(VersionLibraryTest, TheWalkFindsOneColumnPerFolderAndTheirVersions)
{
    // The server runs in this thread: it answers only because the fetch's
    // wait keeps servicing the thread's events.
    const auto library = fetchedLibrary();
    EXPECT_TRUE(library->connected());
    EXPECT_EQ(library->folderNames(), (QStringList{"A", "B", "C"}));
    const QList<VersionList> lists = library->versionLists();
    ASSERT_EQ(lists.size(), 3);
    // Each archive once: no "V17.4.0.19.tar" beside "V17.4.0.19.tar.gz".
    EXPECT_EQ(lists[0].names, (QStringList{"V17.4.0.19.tar.gz", "V17.4.0.20.tar", "V17.9.9.tar.gz"}));
    EXPECT_EQ(lists[0].urls[0], server->baseUrl() + "A/V17/V17.4.0.19.tar.gz");
    EXPECT_EQ(lists[1].names, (QStringList{"v17_test.rar"}));
    EXPECT_EQ(lists[1].urls[0], server->baseUrl() + "B/v17_test.rar");
    EXPECT_EQ(lists[2].names.size(), 15);
    VersionPaging paging(lists[2].names.size());
    EXPECT_EQ(paging.pageCount(), 3);
    EXPECT_EQ(library->urlOf("V17.0.14.rar"), server->baseUrl() + "C/V17/V17.0.14.rar");
}

TEST_F(VersionLibraryTest, AFolderThatListsItselfIsWalkedOnce)
{
    ASSERT_TRUE(QDir().mkpath(served.filePath("B/B")));
    const auto library = fetchedLibrary();
    EXPECT_EQ(library->folderNames(), (QStringList{"A", "B", "C"}));
}

TEST_F(VersionLibraryTest, DownloadChecksTheArchiveThenBacksUpRotatesAndPlacesIt)
{
    const auto library = fetchedLibrary();
    EXPECT_EQ(library->downloadVersion("V17.4.0.19.tar.gz"), DownloadOutcome::Installed);
    EXPECT_EQ(readFile(paths.programRoot + "/newupdate.tar.gz"), gzipBytes("new version"));
    EXPECT_FALSE(QFileInfo::exists(paths.programRoot + "/newupdate.rar")) << "older update archives go";
    EXPECT_FALSE(QFileInfo::exists(paths.programRoot + "/newupdate.download"));
    EXPECT_FALSE(QFileInfo::exists(program.filePath("bin-AOI-2020-01-01-00:00:00.tar.gz"))) << "older backups go";
    EXPECT_EQ(readFile(program.filePath("other.tar.gz")), "not a backup");

    const QString backup = program.filePath("bin-AOI-2026-12-13-08:30:00.tar.gz");
    ASSERT_TRUE(QFileInfo(backup).size() > 0);
    QProcess list;
    list.start("tar", {"--force-local", "-tzf", backup});
    ASSERT_TRUE(list.waitForFinished(60000));
    const QStringList members = QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(members.contains("bin-AOI/PARAM.db")) << members.join(",").toStdString();
    EXPECT_TRUE(members.contains("bin-AOI/newupdate.rar")) << "the backup is taken before the rotation";
    EXPECT_TRUE(members.filter("mnt").isEmpty()) << "the stick is not backed up";
    EXPECT_TRUE(members.filter("newupdate.download").isEmpty());

    EXPECT_EQ(library->downloadVersion("V17.4.0.20.tar"), DownloadOutcome::Installed);
    EXPECT_EQ(readFile(paths.programRoot + "/newupdate.tar"), tarBytes("tar version"));
    EXPECT_FALSE(QFileInfo::exists(paths.programRoot + "/newupdate.tar.gz"));
}

TEST_F(VersionLibraryTest, TheBackupIsTarWithItsArgumentsAndAFailedOneKeepsOlderBackups)
{
    const auto library = fetchedLibrary();
    SysCmd::ScopedFakeRunner fake; // tar "runs" but writes nothing
    EXPECT_EQ(library->downloadVersion("v17_test.rar"), DownloadOutcome::InstalledWithoutBackup);
    ASSERT_EQ(fake->calls().size(), 1);
    EXPECT_EQ(fake->calls()[0].program, "tar");
    EXPECT_EQ(fake->calls()[0].args,
              (QStringList{"--force-local", "--exclude=bin-AOI/mnt", "--exclude=bin-AOI/newupdate.download", "-zcf",
                           program.filePath("bin-AOI-2026-12-13-08:30:00.tar.gz"), "-C", program.path(), "bin-AOI"}));
    EXPECT_EQ(readFile(paths.programRoot + "/newupdate.rar"), QByteArray("Rar!\x1a\x07\x00 rar", 11));
    EXPECT_EQ(readFile(program.filePath("bin-AOI-2020-01-01-00:00:00.tar.gz")), "older backup");
}

TEST_F(VersionLibraryTest, AFailedDownloadDeletesNothing)
{
    const auto library = fetchedLibrary();
    struct Case
    {
        const char *name;
        QString version;
        std::function<void()> arrange;
        DownloadOutcome outcome;
    } cases[] = {
        {"not the archive its name says", "V17.9.9.tar.gz", [] {}, DownloadOutcome::BadArchive},
        {"a name cut at its .tar is not offered", "V17.4.0.19.tar", [] {}, DownloadOutcome::UnknownVersion},
        {"gone from the server", "V17.4.0.20.tar", [this] { QFile::remove(served.filePath("A/V17/V17.4.0.20.tar")); },
         DownloadOutcome::NetworkError},
        {"not in the lists", "V17.1.tar.gz", [] {}, DownloadOutcome::UnknownVersion},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(library->downloadVersion(c.version), c.outcome);
        expectNothingChanged();
    }
}

TEST_F(VersionLibraryTest, ADownloadCutShortIsRefused)
{
    const auto library = fetchedLibrary();
    server->setTruncateDownloads(true);
    const DownloadOutcome outcome = library->downloadVersion("V17.4.0.19.tar.gz");
    EXPECT_TRUE(outcome == DownloadOutcome::BadArchive || outcome == DownloadOutcome::NetworkError);
    expectNothingChanged();
}

TEST_F(VersionLibraryTest, ASilentServerTimesOut)
{
    const auto library = fetchedLibrary();
    server->setSilent(true);
    library->setDownloadTimeout(200);
    {
        LogCapture capture;
        EXPECT_EQ(library->downloadVersion("V17.4.0.19.tar.gz"), DownloadOutcome::TimedOut);
        EXPECT_EQ(capture.count("info: error"), 1);
    }
    expectNothingChanged();

    VersionLibrary listing;
    listing.setListingTimeout(100);
    LogCapture capture;
    listing.fetchAll();
    EXPECT_FALSE(listing.connected());
    EXPECT_TRUE(listing.versionLists().isEmpty());
    EXPECT_EQ(capture.count("info: error"), 1);
}

TEST_F(VersionLibraryTest, ARefusedConnectionIsAnErrorAnswerNotALostServer)
{
    const quint16 port = server->serverPort();
    server->close();
    VersionLibrary library(QStringLiteral("http://127.0.0.1:%1/monitor/").arg(port));
    library.fetchAll();
    EXPECT_TRUE(library.connected());
    EXPECT_TRUE(library.folderNames().isEmpty());
    EXPECT_TRUE(library.versionLists().isEmpty());
}

} // namespace
