#pragma once
// The parts the date and time pickers share: a calendar with its own title
// bar, a date or time field that opens the time roller when pressed, and the
// hour/minute/second roller itself. GUI thread only.
#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTime>

class QLabel;
class QToolButton;
class RollingBoxY;
class _RollingTime;

// The time roller a time field has open, or null. Guarded: a roller that is
// freed reads as null. A press on a picker dialog or on another time field
// closes it.
extern QPointer<_RollingTime> gOpenTimeRoller;
// Closes the open time roller (if any) and clears gOpenTimeRoller.
void closeOpenTimeRoller();

class CalendarWidget : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit CalendarWidget(QWidget *parent = nullptr);

    QDate storedDate() const { return m_date; }
    // Selects and stores date (a preset); the page follows without carrying
    // the old day over. An invalid date changes nothing.
    void selectDate(const QDate &date);
    QLabel *dateLabel() const { return m_dateLabel; }
    QToolButton *prevButton() const { return m_prevButton; }
    QToolButton *nextButton() const { return m_nextButton; }

public slots:
    void setDate();
    // Paging keeps the day of the month (the last day of a shorter month).
    void setNextDate();

private:
    void showStoredDate();

    QDate m_date;
    bool m_selecting = false;
    QLabel *m_dateLabel;
    QToolButton *m_prevButton;
    QToolButton *m_nextButton;
};

class _EditDateTime : public QLineEdit
{
    Q_OBJECT
public:
    // kind 0 date field (read-only), 1 time field (opens the roller), 2 display field.
    _EditDateTime(QWidget *parent, int kind);

    int kind() const { return m_kind; }
    QTime storedTime() const { return m_time; }

public slots:
    void addTime(const QTime &time);

protected:
    bool event(QEvent *event) override;

private:
    void openRoller();

    int m_kind;
    QTime m_time;
};

class _RollingTime : public QDialog
{
    Q_OBJECT
public:
    explicit _RollingTime(QWidget *parent = nullptr);

    RollingBoxY *hours() const { return m_hours; }
    RollingBoxY *minutes() const { return m_minutes; }
    RollingBoxY *seconds() const { return m_seconds; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

public slots:
    void addDayTime();

signals:
    void confirmOnClicked(const QTime &time);

private:
    RollingBoxY *m_hours;
    RollingBoxY *m_minutes;
    RollingBoxY *m_seconds;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
