// resultfixtures [--days N] [--cycles N] [--cameras N] [--regions N]
//                [--seed N] [--heavy] [--no-current] [DIR]
// Writes N days of result files ending today into DIR (default: the
// working directory): "ResStatistics/<date>.db" for earlier days and
// "ResStatistics.db" for today up to now. --heavy: the heaviest day the
// system is built for (8,640 cycles, 8 cameras, 2 positions, 20 regions).
#include "resultfixtures/resultfixtures.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ResultFixtures::Options options;
    int days = 7;
    bool current = true;
    QString dir = QDir::currentPath();
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto number = [&](int fallback) {
            bool ok = false;
            const int value = i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : 0;
            if (ok)
                ++i;
            return ok ? value : fallback;
        };
        if (a == QLatin1String("--days"))
            days = number(days);
        else if (a == QLatin1String("--cycles"))
            options.cyclesPerDay = number(options.cyclesPerDay);
        else if (a == QLatin1String("--cameras"))
            options.cameras = number(options.cameras);
        else if (a == QLatin1String("--regions"))
            options.regions = number(options.regions);
        else if (a == QLatin1String("--seed"))
            options.seed = static_cast<uint32_t>(number(static_cast<int>(options.seed)));
        else if (a == QLatin1String("--heavy"))
            options = ResultFixtures::heavyDay();
        else if (a == QLatin1String("--no-current"))
            current = false;
        else if (a.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
            return 2;
        } else
            dir = a;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const int rows = ResultFixtures::writeDays(dir, now.date(), days, current, now.time(), options);
    if (rows < 0) {
        std::fprintf(stderr, "cannot write the result files into %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("%d rows in %d day files under %s\n", rows, days, qPrintable(dir));
    return 0;
}
