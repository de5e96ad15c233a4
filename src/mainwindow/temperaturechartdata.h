#pragma once
// Stand-in for the result database until the records issue builds it: the
// calls main and the detection hand-over make. It keeps the current record
// and counts what would be stored; nothing is written to disk yet.
#include "detect/resultrecord.h"

#include <QObject>

class TemperatureChartData : public QObject
{
    Q_OBJECT
public:
    static TemperatureChartData *instance();
    void openDatabases();
    void setRegularInterval(int minutes);
    int regularInterval() const { return m_minutes; }

    // The current result record and the three calls that store a new one.
    ResultRecord currentRecord;
    void setCurrentRecord(const ResultRecord &record);
    void appendLiveSeries();
    void insertResult();

    // What the stand-in was asked to store so far.
    int liveSeriesEntries() const { return m_liveSeriesEntries; }
    int queuedInserts() const { return m_queuedInserts; }

private:
    TemperatureChartData() = default;
    int m_minutes = 0;
    int m_liveSeriesEntries = 0;
    int m_queuedInserts = 0;
};
