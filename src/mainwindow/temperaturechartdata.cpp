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
