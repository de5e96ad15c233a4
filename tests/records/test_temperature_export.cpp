#include "records/temperatureexport.h"
#include "records/temperaturechartdata.h"

#include "eventually.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QDateTime kMoment = QDateTime::fromString("2026-03-10 15:40:12.573", kFormat);

ResultQuery query(int camera, int detect, int region = -1)
{
    ResultQuery q;
    q.camera = camera;
    q.detect = detect;
    q.region = region;
    q.from = QDateTime::fromString("2026-03-09 08:00:00.000", kFormat);
    q.to = QDateTime::fromString("2026-03-10 08:00:00.500", kFormat);
    return q;
}

// A stand-in for the export tool: records its arguments one a line, says
// it has finished and ends with the code given.
void placeTool(int exitCode, bool executable = true)
{
    QDir().mkpath("qmx_net/export_temperature");
    QFile tool(ExportFiles::kToolPath);
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"%1/args.txt\"; done\n"
                              "printf 'export finished\\r\\n'\nexit %2\n")
                   .arg(QDir::currentPath())
                   .arg(exitCode)
                   .toUtf8());
    tool.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        p |= QFile::ExeOwner;
    tool.setPermissions(p);
}

QStringList recordedArgs()
{
    QFile file("args.txt");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(TemperatureExportArguments, FiltersRangeFoldersAndMode)
{
    struct Case
    {
        int camera, detect, region, mode;
        QStringList expected;
    };
    const QStringList head{"-t", "2026-03-09 08:00:00.000", "2026-03-10 08:00:00.500"};
    const QStringList tail{"-dir", "/out/x_result/", "-w", "/work dir/"};
    const Case cases[] = {
        {-1, -1, -1, 1, head + QStringList{"-c", "-1", "-d", "-1"} + tail},
        // The region filter is never passed.
        {-1, 1, 4, 2, head + QStringList{"-c", "-1", "-d", "1"} + tail + QStringList{"-detail", "Regular recording"}},
        {3, 0, -1, 1, head + QStringList{"-c", "3", "-d", "0"} + tail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(TemperatureExport::arguments(query(c.camera, c.detect, c.region), c.mode, "/out/x_result", "/work dir"),
                  c.expected);
    }
    EXPECT_EQ(TemperatureExport::targetFolder("/out", kMoment), "/out/2026-03-10_15.40.12.573_result");
}

TEST(TemperatureExportRun, RunsTheToolOnceAtATimeAndAnnouncesTheEnd)
{
    ScopedWorkDir dir;
    placeTool(0);
    TemperatureExport exporter([] { return kMoment; });
    QSignalSpy finished(&exporter, &TemperatureExport::exportFinish);
    QSignalSpy failed(&exporter, &TemperatureExport::exportFailed);
    QDir().mkpath("usb stick");
    const QString folder = dir.file("usb stick");
    ASSERT_EQ(exporter.exportData(query(-1, 1), TemperatureExport::PeriodicRows, folder), TemperatureExport::Started);
    EXPECT_TRUE(exporter.exportRunning());
    EXPECT_EQ(exporter.exportData(query(-1, 1), TemperatureExport::AllRows, folder), TemperatureExport::AlreadyRunning);
    ASSERT_TRUE(eventuallySignalled(finished, 10000));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(exporter.exportRunning());
    const QString target = folder + "/2026-03-10_15.40.12.573_result";
    EXPECT_TRUE(QDir(target).exists());
    EXPECT_EQ(recordedArgs(), TemperatureExport::arguments(query(-1, 1), 2, target, QDir::currentPath()));
    // Idle again: the next export starts.
    EXPECT_EQ(exporter.exportData(query(0, 0), TemperatureExport::AllRows, folder), TemperatureExport::Started);
    EXPECT_TRUE(exporter.waitForFinished(10000));
}

TEST(TemperatureExportRun, RefusalsAndFailuresLeaveItIdle)
{
    ScopedWorkDir dir;
    TemperatureExport exporter([] { return kMoment; });
    QSignalSpy finished(&exporter, &TemperatureExport::exportFinish);
    QSignalSpy failed(&exporter, &TemperatureExport::exportFailed);

    // No tool: said at once, nothing runs.
    EXPECT_EQ(exporter.exportData(query(-1, -1), 1, dir.path()), TemperatureExport::ToolMissing);
    EXPECT_FALSE(exporter.exportRunning());
    EXPECT_FALSE(exportStatusText(TemperatureExport::ToolMissing).isEmpty());

    // No period: refused.
    placeTool(0);
    ResultQuery empty = query(-1, -1);
    empty.from = QDateTime();
    EXPECT_EQ(exporter.exportData(empty, 1, dir.path()), TemperatureExport::InvalidRange);

    // A tool that cannot be started: the flag goes back, the failure is told.
    placeTool(0, false);
    ASSERT_EQ(exporter.exportData(query(-1, -1), 1, dir.path()), TemperatureExport::Started);
    ASSERT_TRUE(eventuallySignalled(failed, 10000));
    EXPECT_FALSE(exporter.exportRunning());
    EXPECT_TRUE(finished.isEmpty());

    // A tool that ends with an error is no success.
    failed.clear();
    placeTool(3);
    ASSERT_EQ(exporter.exportData(query(-1, -1), 1, dir.path()), TemperatureExport::Started);
    ASSERT_TRUE(eventuallySignalled(failed, 10000));
    EXPECT_TRUE(failed.first().first().toString().contains("3"));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_FALSE(exporter.exportRunning());
}

TEST(TemperatureExportRun, TheResultDatabaseExportsItsQuery)
{
    ScopedWorkDir dir;
    placeTool(0);
    TemperatureChartData data([] { return kMoment; });
    QSignalSpy finished(&data, &TemperatureChartData::exportFinish);
    data.setQuery(query(2, 1));
    EXPECT_EQ(data.exportData(1, dir.path()), int(TemperatureExport::Started));
    EXPECT_EQ(data.exportData(1, dir.path()), int(TemperatureExport::AlreadyRunning));
    ASSERT_TRUE(eventuallySignalled(finished, 10000));
    EXPECT_TRUE(recordedArgs().contains("2"));
}

} // namespace
