#pragma once
// Stand-in for the result database: the calls main makes, doing nothing.
#include <QObject>

class TemperatureChartData : public QObject
{
    Q_OBJECT
public:
    static TemperatureChartData *instance();
    void openDatabases();
    void setRegularInterval(int minutes);
    int regularInterval() const { return m_minutes; }

private:
    TemperatureChartData() = default;
    int m_minutes = 0;
};
