#pragma once
// The hourly counter store and the production day: OK and NG detections per
// camera, position and clock hour in table resstatistics of
// "ResStatistics.db"; the day start in "restime.txt"; and the daily move of
// "ResStatistics.db" into "./ResStatistics/<yyyy-MM-dd>.db" once the date has
// changed. GUI thread only; the date comes from an injectable clock.
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class TemperatureChartData;

namespace ProductionDayFiles {
constexpr const char *kDayStartFile = "restime.txt";
constexpr const char *kConnection = "dbResStatistics";
constexpr const char *kDateFormat = "yyyy-MM-dd";
// Index 8 of cameras and positions stands for all of them.
constexpr int kAll = 8;
} // namespace ProductionDayFiles

// The counts of one row: OK (value1) and NG (value2) per hour 0..23.
struct CountRow
{
    int32_t value1[24] = {};
    int32_t value2[24] = {};
};

class StatisticsData
{
public:
    using Clock = std::function<QDateTime()>;
    struct Options
    {
        int cameraCount = 0; // cameras in use: rows C0.. C<n-1> are read and written
        int detectCount = 2; // positions in use
        Clock clock;         // local time when empty
        // The result database whose file moves with the day and whose live
        // maps are cleared; TemperatureChartData::instance() when null.
        TemperatureChartData *results = nullptr;
        // How long the day change waits for a reader to close the file.
        int releaseTimeoutMs = 5000;
        // Pauses of the GUI thread after a day change and after a move.
        int dayChangePauseMs = 10;
        int movePauseMs = 200;
        // How long a save waits for another writer of the file (the GUI
        // thread must not stall), and the pause before a refused save is
        // tried again. The counts stay in memory meanwhile.
        int busyTimeoutMs = 50;
        int retryMs = 1000;
    };

    // Makes sure the tables exist, opens the store (a file that cannot be
    // opened: warning entry 544, then "reboot"), loads the counts and the day
    // start.
    explicit StatisticsData(const Options &options);
    ~StatisticsData();
    StatisticsData(const StatisticsData &) = delete;
    StatisticsData &operator=(const StatisticsData &) = delete;

    // Counts one detection (hour 0..23, camera and detection 0..8); the day
    // check runs first. False only for indices out of range.
    bool addResult(int hour, bool ok, int camera, int detection);
    // The production-day check: when the calendar date of dayStart is not
    // today, moves the day's file into the archive and starts a new day.
    // True when a new day was started.
    bool checkDayChange();

    bool loadCounts();
    // Every row in use in one transaction; false when nothing was saved
    // (then tried again after retryMs, and before the day's file moves).
    bool saveCounts();
    // Counts in memory that the file does not have yet.
    bool countsPending() const { return m_countsPending; }
    void loadDayStart();
    // Moves "ResStatistics.db" into the archive under date (a name already
    // taken gets "_1", "_2", ...) and makes a new file with both tables.
    // False, logged at error level, when the file could not be moved.
    bool archiveDay(const QString &date);

    // camera 0..8, detection 0..8 (8 = the camera's or all cameras' row).
    const CountRow &row(int camera, int detection) const;

    uint32_t dayStart = 0;
    QString dayName;
    // Where the last move put the day's file; empty before any move.
    QString lastArchivedFile() const { return m_lastArchivedFile; }
    // Failed moves since the last successful one.
    int failedMoves() const { return m_failedMoves; }

private:
    QDateTime now() const;
    // The move under the file lock; beforeReaders runs once the new file is
    // in place, before any reader may look.
    bool moveDay(const QString &date, const std::function<void()> &beforeReaders);
    bool openConnection();
    void closeConnection();
    bool writeDayStart(uint32_t value);
    bool writeCounts();
    CountRow *rowFor(int camera, int detection);
    TemperatureChartData *results() const;

    Options m_options;
    // [camera 0..8][position 0..8]; index 8 is the whole camera / all cameras.
    CountRow m_rows[9][9];
    QString m_lastArchivedFile;
    int m_failedMoves = 0;
    bool m_countsPending = false;
    std::unique_ptr<QTimer> m_retryTimer;
};

// The lasting store, built by the main window.
extern StatisticsData *gStatisticsData;
