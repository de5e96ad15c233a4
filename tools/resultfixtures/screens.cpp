// recordsscreens --dialog statistics|temperature [--lang N] [--search]
//                [--screenshot FILE]
// Shows the production statistics or the temperature chart dialog at
// 1920 x 1080 over a week of fixture results (written into a temporary
// working directory): live on today, or with --search for the last week
// (statistics) or the last six hours (temperature). With --screenshot the
// screen is grabbed into FILE once the view has settled, and it ends.
#include "resultfixtures/resultfixtures.h"
#include "screenkit.h"

#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "recorddialogs/statisticsdialog.h"
#include "recorddialogs/temperaturechartdialog.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"
#include "widgets/periodpicker.h"
#include "widgets/tipbox.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption dialogOption("dialog", "statistics or temperature", "name", "statistics");
    const QCommandLineOption langOption("lang", "language 0..3", "n", "0");
    const QCommandLineOption searchOption("search", "show a searched period");
    const QCommandLineOption shotOption("screenshot", "grab the screen into FILE", "file");
    parser.addOptions({dialogOption, langOption, searchOption, shotOption});
    parser.addHelpOption();
    parser.process(app);

    int language = 0;
    if (!ScreenKit::parseLanguage(parser.value(langOption), "recordsscreens", &language))
        return 2;
    gDetectCount = 2;
    ScreenKit::startTouchScreen(language);

    // Named from the folder the tool was started from, before the fixture
    // folder becomes the working directory.
    const QString shotFile =
        parser.isSet(shotOption) ? QDir::current().absoluteFilePath(parser.value(shotOption)) : QString();
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "recordsscreens: cannot make a working folder\n");
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTime();
    ResultFixtures::Options options;
    options.cyclesPerDay = 2000;
    if (ResultFixtures::writeDays(dir.path(), now.date(), 7, true, now.time(), options) < 0) {
        std::fprintf(stderr, "recordsscreens: cannot write the fixture files\n");
        return 1;
    }
    TemperatureChartData *data = TemperatureChartData::instance();
    data->openDatabases();
    data->waitForFirstRead();

    QWidget backdrop;
    backdrop.setGeometry(0, 0, 1920, 1080);
    backdrop.setStyleSheet("background-color: #262E34;");
    backdrop.show();

    const bool search = parser.isSet(searchOption);
    QWidget *shown = nullptr;
    if (parser.value(dialogOption) == QLatin1String("temperature")) {
        auto *chart = new TemperatureChartWidget(nullptr, data, 4);
        data->history().temperatureMode = 0;
        chart->startRealTime();
        chart->show();
        if (search) {
            chart->periodField()->setStartTime(now.addSecs(-6 * 3600));
            chart->periodField()->setEndTime(now);
            chart->startSearch();
        }
        shown = chart;
    } else {
        auto *statistics = new StatisticsWidget(nullptr, data, 4);
        statistics->resetToToday();
        statistics->show();
        if (search) {
            statistics->periodField()->setStartTime(QDateTime(now.date().addDays(-6), QTime(0, 0)));
            statistics->periodField()->setEndTime(now);
            statistics->startSearch();
        }
        shown = statistics;
    }

    if (!shotFile.isEmpty())
        ScreenKit::grabScreenAndQuit(shown, shotFile, "recordsscreens", 3000);
    return app.exec();
}
