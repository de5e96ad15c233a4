#pragma once
// Result day files that look like a production run: one cycle about every
// 86400 / cyclesPerDay seconds, one res_report row per camera and position
// of a cycle with its region results, a few NG cycles, re-detected runs,
// temperature regions drifting around their set value, and a periodic
// sample every 30 minutes. The same seed gives the same files.
#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

namespace ResultFixtures {

struct Options
{
    int cyclesPerDay = 2000;
    int cameras = 4;
    int regions = 10;
    // Positions checked per cycle: 1 = the cavity check (position 1) only,
    // 2 = product (0) and cavity (1).
    int positionsPerCycle = 1;
    // Share of region checks that fail (a failing region makes its row and
    // cycle NG).
    double regionNgRate = 0.0008;
    // Share of rows run a second time in the same cycle (a re-detection).
    double redetectRate = 0.01;
    // The camera whose first temperatureRegions regions are temperature
    // regions (function 9); -1: none.
    int temperatureCamera = 3;
    int temperatureRegions = 2;
    uint32_t seed = 1;
};

// The heaviest day the system is built for: a cycle every 10 s all day
// (8,640 cycles), 8 cameras, both positions, 20 regions each: 138,240 rows
// and 2,764,800 region results.
Options heavyDay();

// Writes one day's rows into file (tables made when missing). Returns the
// rows written, -1 when the file cannot be written.
int writeDay(const QString &file, const QDate &date, const Options &options);
// Only the cycles that start before 'until' (a part of today).
int writeDayUntil(const QString &file, const QDate &date, const QTime &until, const Options &options);

// days day files ending with lastDay, into "<workDir>/ResStatistics/<date>.db";
// when lastDayIsCurrent, the last day goes into "<workDir>/ResStatistics.db"
// up to the time of day 'now'. Returns the rows written, -1 on failure.
int writeDays(const QString &workDir, const QDate &lastDay, int days, bool lastDayIsCurrent, const QTime &now,
              const Options &options);

} // namespace ResultFixtures
