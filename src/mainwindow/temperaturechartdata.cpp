#include "mainwindow/temperaturechartdata.h"

#include "foundation/globals.h"

TemperatureChartData *TemperatureChartData::instance()
{
    if (!gTemperatureChartData)
        gTemperatureChartData = new TemperatureChartData;
    return gTemperatureChartData;
}

void TemperatureChartData::openDatabases()
{
}

void TemperatureChartData::setRegularInterval(int minutes)
{
    m_minutes = minutes;
}

void TemperatureChartData::setCurrentRecord(const ResultRecord &record)
{
    currentRecord = record;
}

void TemperatureChartData::appendLiveSeries()
{
    m_liveSeriesEntries += currentRecord.roi_result.size();
}

void TemperatureChartData::insertResult()
{
    ++m_queuedInserts;
}
