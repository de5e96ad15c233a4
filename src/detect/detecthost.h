#pragma once
// What the detection run needs of the main window and the result database.
// The main window implements it; tests use a fake. Everything is called on
// the GUI thread.
#include "detect/resultrecord.h"

#include <QString>

class DetectHost
{
public:
    virtual ~DetectHost() = default;

    // One line of the operation log (MoJuWizard::InsertRecord).
    virtual void InsertRecord(const QString &text) = 0;
    // One measured value for the Modbus registers of this cycle
    // (MoJuWizard::AppendModbusValue).
    virtual void AppendModbusValue(int value) = 0;
    // The detection position the cycle is running (MoJuWizard::currentDetect).
    virtual int currentDetect() const = 0;

    // A copy of the result database's current record; the implementer
    // creates the database object when it does not exist yet.
    virtual ResultRecord currentRecord() = 0;
    // A finished record of one camera and position, called once per run that
    // measured at least one region. The implementer stores it by calling, in
    // this order and with nothing in between, TemperatureChartData's
    // setCurrentRecord(record), appendLiveSeries() and insertResult(): the
    // live curves and the inserted row must both see this record.
    virtual void handOverResult(const ResultRecord &record) = 0;
};
