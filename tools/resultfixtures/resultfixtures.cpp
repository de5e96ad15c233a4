#include "resultfixtures/resultfixtures.h"

#include "records/resultdatabase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QDebug>

#include <atomic>
#include <cmath>
#include <random>

namespace ResultFixtures {
namespace {
const char *const kInsert = "INSERT INTO res_report (roundstart, detectstart, idx_camera, idx_detect, roi_detail, "
                            "roi_result, result, description) values (?, ?, ?, ?, ?, ?, ?, ?)";

struct Writer
{
    QSqlQuery *insert = nullptr;
    std::mt19937 random;
    std::uniform_real_distribution<double> unit{0.0, 1.0};
    int rows = 0;

    bool row(const QDateTime &roundstart, const QDateTime &detectstart, int camera, int detect,
             const QList<QList<int32_t>> &detail, const QList<int32_t> &result, bool periodic)
    {
        const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
        bool ok = true;
        for (int32_t r : result)
            ok = ok && r == 1;
        insert->addBindValue(roundstart.toString(format));
        insert->addBindValue(detectstart.toString(format));
        insert->addBindValue(camera);
        insert->addBindValue(detect);
        insert->addBindValue(roiDetailToJson(detail));
        insert->addBindValue(roiResultToJson(result));
        insert->addBindValue(ok ? 1 : 0);
        insert->addBindValue(periodic ? QString::fromLatin1(ResultFiles::kRegularDescription) : QString(""));
        if (!insert->exec()) {
            qCritical().noquote() << "resultfixtures: insert failed --" << insert->lastError().text();
            return false;
        }
        ++rows;
        return true;
    }
};

int write(const QString &file, const QDate &date, const QTime &until, const Options &o)
{
    if (!createResultTable(file))
        return -1;
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("resultfixtures-%1").arg(++serial);
    int written = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open() && db.transaction()) {
            QSqlQuery insert(db);
            insert.prepare(QString::fromLatin1(kInsert));
            Writer w;
            w.insert = &insert;
            w.random.seed(o.seed * 7919u + static_cast<uint32_t>(date.toJulianDay()));
            const double spacing = 86400.0 / std::max(o.cyclesPerDay, 1);
            const QDateTime midnight(date, QTime(0, 0));
            qint64 lastPeriodicSlot = -1;
            bool ok = true;
            for (int c = 0; c < o.cyclesPerDay && ok; ++c) {
                const qint64 ms = static_cast<qint64>((c + w.unit(w.random) * 0.5) * spacing * 1000.0);
                const QDateTime roundstart = midnight.addMSecs(ms);
                if (roundstart.date() != date || (until.isValid() && roundstart.time() >= until))
                    break;
                const qint64 slot = ms / (30 * 60 * 1000);
                bool periodic = slot != lastPeriodicSlot;
                lastPeriodicSlot = slot;
                const double hours = ms / 3600000.0;
                for (int p = 0; p < o.positionsPerCycle && ok; ++p) {
                    const int detect = o.positionsPerCycle == 1 ? 1 : p;
                    for (int camera = 0; camera < o.cameras && ok; ++camera) {
                        int runs = w.unit(w.random) < o.redetectRate ? 2 : 1;
                        for (int run = 0; run < runs && ok; ++run) {
                            QList<QList<int32_t>> detail;
                            QList<int32_t> result;
                            for (int r = 0; r < o.regions; ++r) {
                                if (camera == o.temperatureCamera && r < o.temperatureRegions) {
                                    const double set = 180.0 + 20.0 * r;
                                    const double temp = set + 6.0 * std::sin(hours * 0.9 + r + camera)
                                                        + 2.0 * (w.unit(w.random) - 0.5);
                                    const int value = static_cast<int>(std::lround(temp));
                                    detail.append({9, value, static_cast<int32_t>(set) + 15, 0});
                                    result.append(value <= set + 15 ? 1 : 0);
                                    continue;
                                }
                                const bool ng = run == 0 && w.unit(w.random) < o.regionNgRate;
                                const int score = ng ? 300 + static_cast<int>(w.unit(w.random) * 500)
                                                     : 900 + static_cast<int>(w.unit(w.random) * 90);
                                detail.append({r % 3 == 2 ? 6 : 0, 121, score, 800});
                                result.append(ng ? 0 : 1);
                            }
                            const QDateTime detectstart = roundstart.addMSecs(300 + run * 1500 + camera * 15);
                            ok = w.row(roundstart, detectstart, camera, detect, detail, result, periodic);
                            periodic = false;
                        }
                    }
                }
            }
            if (ok && db.commit())
                written = w.rows;
            else
                db.rollback();
            insert.finish();
        } else {
            qCritical().noquote() << "resultfixtures: cannot write" << file << "--" << db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}
} // namespace

Options heavyDay()
{
    Options options;
    options.cyclesPerDay = 8640;
    options.cameras = 8;
    options.regions = 20;
    options.positionsPerCycle = 2;
    return options;
}

int writeDay(const QString &file, const QDate &date, const Options &options)
{
    return write(file, date, QTime(), options);
}

int writeDayUntil(const QString &file, const QDate &date, const QTime &until, const Options &options)
{
    return write(file, date, until, options);
}

int writeDays(const QString &workDir, const QDate &lastDay, int days, bool lastDayIsCurrent, const QTime &now,
              const Options &options)
{
    QDir dir(workDir);
    if (!dir.mkpath(QStringLiteral("ResStatistics")))
        return -1;
    int total = 0;
    for (int i = days - 1; i >= 0; --i) {
        const QDate date = lastDay.addDays(-i);
        int rows;
        if (i == 0 && lastDayIsCurrent)
            rows = writeDayUntil(dir.filePath(QString::fromLatin1(ResultFiles::kResultFile)), date, now, options);
        else
            rows = writeDay(dir.filePath(QStringLiteral("ResStatistics/%1.db").arg(date.toString(QStringLiteral("yyyy-MM-dd")))),
                            date, options);
        if (rows < 0)
            return -1;
        total += rows;
    }
    return total;
}

} // namespace ResultFixtures
