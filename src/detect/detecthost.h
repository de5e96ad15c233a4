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

    // One line of the operation log.
    virtual void InsertRecord(const QString &text) = 0;
    // One measured value for the Modbus registers of this cycle.
    virtual void AppendModbusValue(int value) = 0;
    // The detection position the cycle is running.
    virtual int currentDetect() const = 0;

    // The result database's current record (the database object is created
    // when it does not exist yet) and the calls that store a new one.
    virtual ResultRecord currentRecord() = 0;
    virtual void setCurrentRecord(const ResultRecord &record) = 0;
    virtual void appendLiveSeries() = 0;
    virtual void insertResult() = 0;
};
