#pragma once
// Picking a period or a moment by touch: the period field FromTimeToTime of
// the statistics and temperature dialogs, the period picker DateTimeWidget it
// opens (refusing an end that is not after its start), and the date and time
// editor modifyTimeWidget of the settings. GUI thread only.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QMetaType>
#include <QPointer>
#include <QWidget>
#include <functional>

class CalendarWidget;
class _EditDateTime;
class DateTimeWidget;
class QPushButton;

// A period: start, then end.
struct dayTime
{
    QDateTime start;
    QDateTime end;
};
Q_DECLARE_METATYPE(dayTime)

// The period picker a FromTimeToTime has open, or null (guarded: a freed
// picker reads as null). While it is set, a press on a period field opens
// nothing; the owning dialog clears it with closeOpenPickers().
extern QPointer<DateTimeWidget> gOpenPeriodPicker;
// Closes the open period picker and time roller and clears both globals.
void closeOpenPickers();

class DateTimeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit DateTimeWidget(QWidget *parent = nullptr);

    _EditDateTime *startDateField() const { return m_startDateField; }
    _EditDateTime *startTimeField() const { return m_startTimeField; }
    _EditDateTime *endDateField() const { return m_endDateField; }
    _EditDateTime *endTimeField() const { return m_endTimeField; }
    CalendarWidget *fromCalendar() const { return m_fromCalendar; }
    CalendarWidget *toCalendar() const { return m_toCalendar; }
    QPushButton *clearButton() const { return m_clearButton; }
    QPushButton *confirmButton() const { return m_confirmButton; }
    QPushButton *closeButton() const { return m_closeButton; }
    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }

    // The picker's clock for "now" (tests fix it); empty: the local time.
    static std::function<QDateTime()> setClock(std::function<QDateTime()> clock);

public slots:
    void addFromDate(const QDate &date);
    void addToDate(const QDate &date);
    void clearAll();
    void setDateTime();
    void rejectDialog();

signals:
    void sendDateTime(const dayTime &period);

protected:
    bool event(QEvent *event) override;

private:
    _EditDateTime *m_startDateField;
    _EditDateTime *m_startTimeField;
    _EditDateTime *m_endDateField;
    _EditDateTime *m_endTimeField;
    CalendarWidget *m_fromCalendar;
    CalendarWidget *m_toCalendar;
    QPushButton *m_clearButton;
    QPushButton *m_confirmButton;
    QPushButton *m_closeButton;
    QDate m_startDate;
    QDate m_endDate;
    QDateTime m_start;
    QDateTime m_end;
};

class modifyTimeWidget : public QDialog
{
    Q_OBJECT
public:
    explicit modifyTimeWidget(QWidget *parent = nullptr);

    CalendarWidget *calendar() const { return m_calendar; }
    _EditDateTime *dateField() const { return m_dateField; }
    _EditDateTime *timeField() const { return m_timeField; }
    QDateTime moment() const { return m_result; }

public slots:
    void addDate(const QDate &date);
    void clearAll();
    void acceptDialog();

signals:
    void sendModifyTime(const QDateTime &moment);

protected:
    bool event(QEvent *event) override;

private:
    CalendarWidget *m_calendar;
    _EditDateTime *m_dateField;
    _EditDateTime *m_timeField;
    QDate m_date;
    QDateTime m_result;
};

class FromTimeToTime : public QWidget
{
    Q_OBJECT
public:
    explicit FromTimeToTime(QWidget *parent = nullptr);

    // Presses on the field so far; the owning dialog reads and resets it.
    int pressCount = 0;
    QDateTime startTime;
    QDateTime endTime;

    _EditDateTime *startField() const { return m_startField; }
    _EditDateTime *endField() const { return m_endField; }

    void setStartTime(const QDateTime &time);
    void setEndTime(const QDateTime &time);
    // Empties both texts; the start and end values stay.
    void clearAll();

protected:
    bool event(QEvent *event) override;

private:
    void openPicker();

    _EditDateTime *m_startField;
    _EditDateTime *m_endField;
};
