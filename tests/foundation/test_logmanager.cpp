#include "foundation/logmanager.h"

#include "workdir.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <glog/logging.h>
#include <gtest/gtest.h>

#include <csignal>

namespace {

const QDateTime kNoon(QDate(2024, 5, 6), QTime(12, 0, 7));
const QDateTime kBase(QDate(2024, 1, 1), QTime(0, 0, 0));

// Writes a file and gives it a modification time minutes after kBase.
void makeFile(const ScopedWorkDir &dir, const QString &relative, int minutes, const QByteArray &content = "x")
{
    ASSERT_TRUE(dir.write(relative, content));
    QFile f(dir.file(relative));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(kBase.addSecs(60 * minutes), QFileDevice::FileModificationTime));
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(LogRename, LeftoversOfOneSecondAllSurviveWithUniqueNames)
{
    ScopedWorkDir dir;
    makeFile(dir, "LOG/log20240101-1.log", 1, "oldest");
    makeFile(dir, "LOG/log20240101-2.log", 3, "newest");
    makeFile(dir, "LOG/log20240101-3.log", 2, "middle");
    makeFile(dir, "LOG/ERROR_20240101.log", 4, "error");

    const QStringList renamed = LogFiles::renameEarlierLogs(dir.file("LOG"), [] { return kNoon; });

    EXPECT_EQ(renamed, (QStringList{"glog_20240506_120007.txt", "glog_20240506_120007_1.txt",
                                    "glog_20240506_120007_2.txt"}));
    EXPECT_EQ(readAll(dir.file("LOG/glog_20240506_120007.txt")), "newest");
    EXPECT_EQ(readAll(dir.file("LOG/glog_20240506_120007_1.txt")), "middle");
    EXPECT_EQ(readAll(dir.file("LOG/glog_20240506_120007_2.txt")), "oldest");
    EXPECT_EQ(readAll(dir.file("LOG/ERROR_20240101.log")), "error");
    EXPECT_EQ(filesIn(dir.file("LOG")).size(), 4);
}

TEST(LogRename, AnEarlierRenamedLogIsNeverOverwritten)
{
    ScopedWorkDir dir;
    makeFile(dir, "LOG/glog_20240506_120007.txt", 1, "from the run before");
    makeFile(dir, "LOG/log.log", 2, "last run");
    LogFiles::renameEarlierLogs(dir.file("LOG"), [] { return kNoon; });
    EXPECT_EQ(readAll(dir.file("LOG/glog_20240506_120007.txt")), "from the run before");
    EXPECT_EQ(readAll(dir.file("LOG/glog_20240506_120007_1.txt")), "last run");
}

TEST(LogRename, ReadsTheClockForEveryFile)
{
    ScopedWorkDir dir;
    makeFile(dir, "LOG/logA.log", 1);
    makeFile(dir, "LOG/logB.log", 2);
    int calls = 0;
    const QStringList renamed =
        LogFiles::renameEarlierLogs(dir.file("LOG"), [&] { return kNoon.addSecs(calls++); });
    EXPECT_EQ(renamed, (QStringList{"glog_20240506_120007.txt", "glog_20240506_120008.txt"}));
}

struct PruneCase
{
    int files;
    int limit;
    int deleted;
};

class LogPrune : public testing::TestWithParam<PruneCase> {};

TEST_P(LogPrune, DeletesTheOldestDownToTheLimit)
{
    ScopedWorkDir dir;
    const PruneCase c = GetParam();
    for (int i = 0; i < c.files; ++i)
        makeFile(dir, QStringLiteral("LOG/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), i);
    const QStringList deleted = LogFiles::pruneFolder(dir.file("LOG"), c.limit);
    ASSERT_EQ(deleted.size(), c.deleted);
    const QStringList left = filesIn(dir.file("LOG"));
    EXPECT_EQ(left.size(), c.files - c.deleted);
    // Exactly the oldest went.
    for (int i = 0; i < c.deleted; ++i)
        EXPECT_FALSE(left.contains(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
}

INSTANTIATE_TEST_SUITE_P(Limits, LogPrune,
                         testing::Values(PruneCase{60, 50, 10}, PruneCase{50, 50, 0}, PruneCase{51, 50, 1},
                                         PruneCase{10, 10, 0}, PruneCase{13, 10, 3}, PruneCase{0, 10, 0}));

TEST(LogPruneEdges, EqualTimesGoInNameOrderAndHiddenFilesStay)
{
    ScopedWorkDir dir;
    makeFile(dir, "LOG/b.txt", 5);
    makeFile(dir, "LOG/a.txt", 5);
    makeFile(dir, "LOG/c.txt", 5);
    makeFile(dir, "LOG/.hidden", 0);
    QDir().mkpath(dir.file("LOG/sub"));
    const QStringList deleted = LogFiles::pruneFolder(dir.file("LOG"), 1);
    // Newest first, ties by ascending name: a, b, c; the last ones go.
    EXPECT_EQ(deleted, (QStringList{"c.txt", "b.txt"}));
    EXPECT_TRUE(QFile::exists(dir.file("LOG/a.txt")));
    EXPECT_TRUE(QFile::exists(dir.file("LOG/.hidden")));
    EXPECT_TRUE(QDir(dir.file("LOG/sub")).exists());
}

TEST(LogPruneEdges, MissingFolderIsNoError)
{
    ScopedWorkDir dir;
    EXPECT_TRUE(LogFiles::pruneFolder(dir.file("qmx_net/workspace/log_stdout"), 10).isEmpty());
    EXPECT_FALSE(QDir(dir.file("qmx_net/workspace/log_stdout")).exists());
}

// glog is process-wide: this is the one test of the program that starts it.
TEST(LogManager, StartsGlogAfterTidyingAndRoutesMessagesBySeverity)
{
    ScopedWorkDir dir;
    for (int i = 0; i < 55; ++i)
        makeFile(dir, QStringLiteral("qmx_net/workspace/LOG/old%1.txt").arg(i, 2, 10, QLatin1Char('0')), i);
    makeFile(dir, "qmx_net/workspace/LOG/log_previous.log", 100, "previous run");
    for (int i = 0; i < 12; ++i)
        makeFile(dir, QStringLiteral("qmx_net/workspace/log_stdout/out%1").arg(i), i);

    const QtMessageHandler before = qInstallMessageHandler(nullptr);
    LogManager manager;
    qInfo() << "application" << "17.4.0.19" << " release";
    qDebug() << "debug text that is dropped";
    qWarning() << "a warning line";
    qCritical() << "a critical line";
    qInstallMessageHandler(before);

    const QString logFolder = dir.file("qmx_net/workspace/LOG");
    const QStringList all = filesIn(logFolder);
    const QStringList renamed = all.filter(QRegularExpression("^glog_\\d{8}_\\d{6}\\.txt$"));
    ASSERT_EQ(renamed.size(), 1) << all.join(' ').toStdString();
    EXPECT_EQ(readAll(logFolder + "/" + renamed.first()), "previous run");
    // 56 earlier files pruned to 50 before glog opened its own.
    const QStringList old = all.filter(QRegularExpression("^old\\d\\d\\.txt$"));
    EXPECT_EQ(old.size(), 49);
    EXPECT_FALSE(old.contains("old00.txt"));
    EXPECT_EQ(filesIn(dir.file("qmx_net/workspace/log_stdout")).size(), 10);

    const QStringList infoLogs = all.filter(QRegularExpression("^log.*\\.log$"));
    // One information log: warnings share it rather than colliding with it.
    ASSERT_EQ(infoLogs.size(), 1) << all.join(' ').toStdString();
    QByteArray info;
    for (const QString &name : infoLogs)
        info += readAll(logFolder + "/" + name);
    // The first record after glog's header is the version line.
    const QList<QByteArray> lines = info.split('\n');
    QByteArray firstRecord;
    for (const QByteArray &line : lines) {
        if (line.startsWith('I') || line.startsWith('W') || line.startsWith('E')) {
            firstRecord = line;
            break;
        }
    }
    EXPECT_TRUE(firstRecord.endsWith("] application 17.4.0.19  release")) << firstRecord.toStdString();
    EXPECT_FALSE(info.contains("debug text that is dropped"));
    EXPECT_TRUE(info.contains("a warning line"));
    EXPECT_TRUE(info.contains("a critical line"));

    const QStringList errorLogs = all.filter(QRegularExpression("^ERROR_.*\\.log$"));
    ASSERT_EQ(errorLogs.size(), 1);
    const QByteArray errors = readAll(logFolder + "/" + errorLogs.first());
    EXPECT_TRUE(errors.contains("a critical line"));
    EXPECT_FALSE(errors.contains("a warning line"));
    EXPECT_TRUE(all.contains("crash.log")) << "the crash file is open before any crash";
}

TEST(CrashWriter, PiecesLandByteForByteInThePreparedFile)
{
    ScopedWorkDir dir;
    ASSERT_TRUE(CrashLog::prepareCrashFile(dir.file("crash.log")));
    ASSERT_TRUE(dir.write("second.log", "kept\n"));

    QByteArray big(1 << 20, 'x');
    for (int i = 0; i < big.size(); i += 4096)
        big[i] = char('a' + (i / 4096) % 26);
    struct Piece { QByteArray bytes; };
    const Piece pieces[] = {
        {"*** Aborted at 1700000000 (unix time)\n"},
        {QByteArray("with\0nul\n", 9)},
        {big},
        {""},
    };
    QByteArray expected;
    for (const Piece &piece : pieces) {
        glogFailureWriter(piece.bytes.constData(), static_cast<size_t>(piece.bytes.size()));
        expected += piece.bytes;
    }
    glogFailureWriter(nullptr, 10);
    EXPECT_EQ(readAll(dir.file("crash.log")), expected);

    // A file prepared later takes over, appended to, and the first is left as it was.
    ASSERT_TRUE(CrashLog::prepareCrashFile(dir.file("second.log")));
    glogFailureWriter("SIGSEGV\n", 8);
    EXPECT_EQ(readAll(dir.file("second.log")), "kept\nSIGSEGV\n");
    EXPECT_EQ(readAll(dir.file("crash.log")).size(), expected.size());

    EXPECT_FALSE(CrashLog::prepareCrashFile(dir.file("no/such/folder/crash.log")));
    glogFailureWriter("after\n", 6);
    EXPECT_EQ(readAll(dir.file("second.log")), "kept\nSIGSEGV\nafter\n") << "a failed prepare keeps the file before";
}

// The whole path a real crash takes: glog's signal handler calls the writer.
TEST(CrashWriter, GlogSignalHandlerWritesTheReportIntoTheFile)
{
    // Forked, not re-run: the child must write into this test's folder.
    testing::FLAGS_gtest_death_test_style = "fast";
    ScopedWorkDir dir;
    const QString path = dir.file("crash.log");
    EXPECT_DEATH(
        {
            CrashLog::prepareCrashFile(path);
            google::InstallFailureSignalHandler();
            google::InstallFailureWriter(&glogFailureWriter);
            std::raise(SIGSEGV);
        },
        "");
    const QByteArray report = readAll(path);
    EXPECT_TRUE(report.contains("SIGSEGV")) << report.toStdString();
    EXPECT_TRUE(report.contains("*** Aborted at")) << report.toStdString();
}
