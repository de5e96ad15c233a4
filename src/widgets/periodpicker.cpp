#include "widgets/periodpicker.h"

#include "foundation/dialogseam.h"
#include "widgets/timefields.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QPointer<DateTimeWidget> gOpenPeriodPicker;

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTimeFormat = QStringLiteral("hh:mm:ss");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

std::function<QDateTime()> &pickerClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    return pickerClock() ? pickerClock()() : QDateTime::currentDateTime();
}

QPushButton *flatButton(const QString &text, const QString &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFixedHeight(30);
    button->setStyleSheet(QStringLiteral("color:%1;border: none;background-color: transparent;").arg(colour));
    return button;
}

// A date (kind 0) or time (kind 1) field of a picker's top bar.
_EditDateTime *pickerField(QWidget *bar, int kind, const QString &placeholder, int width)
{
    auto *edit = new _EditDateTime(bar, kind);
    edit->setPlaceholderText(placeholder);
    edit->setFixedSize(width, 30);
    return edit;
}

// The bottom bar of a picker: "清空" and "确定" at its right end.
QWidget *clearConfirmBar(QWidget *dialog, const QSize &size, const QMargins &margins, QPushButton **clear,
                         QPushButton **confirm)
{
    auto *bottombar = new QWidget(dialog);
    bottombar->setObjectName(QStringLiteral("bottombar"));
    bottombar->setFixedSize(size);
    auto *bottomLayout = new QHBoxLayout(bottombar);
    *clear = flatButton(QStringLiteral("清空"), QStringLiteral("#2687F2"), bottombar);
    *confirm = flatButton(QStringLiteral("确定"), QStringLiteral("black"), bottombar);
    bottomLayout->addStretch();
    bottomLayout->addWidget(*clear);
    bottomLayout->addWidget(*confirm);
    bottomLayout->setSpacing(20);
    bottomLayout->setContentsMargins(margins);
    return bottombar;
}

// The picker's bars one below the other, without space between them.
void stackBars(QDialog *dialog, QWidget *topbar, QWidget *dateWgt, QWidget *bottombar)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->setSpacing(0);
    layout->addWidget(topbar);
    layout->addWidget(dateWgt);
    layout->addWidget(bottombar);
    layout->addStretch();
}
} // namespace

void closeOpenPickers()
{
    closeOpenTimeRoller();
    DateTimeWidget *picker = gOpenPeriodPicker.data();
    gOpenPeriodPicker.clear();
    if (picker)
        picker->close();
}

// -------------------------------------------------------------- DateTimeWidget

std::function<QDateTime()> DateTimeWidget::setClock(std::function<QDateTime()> clock)
{
    auto previous = pickerClock();
    pickerClock() = std::move(clock);
    return previous;
}

DateTimeWidget::DateTimeWidget(QWidget *parent)
    : QDialog(parent)
{
    setFixedSize(860, 540);
    setFont(QFont(QStringLiteral("SimHei"), 13));

    auto *topbar = new QWidget(this);
    topbar->setObjectName(QStringLiteral("topbar"));
    topbar->setFixedSize(840, 60);
    auto *topLayout = new QHBoxLayout(topbar);
    m_startDateField = pickerField(topbar, 0, QStringLiteral("开始日期"), 150);
    m_startTimeField = pickerField(topbar, 1, QStringLiteral("开始时间"), 150);
    m_endDateField = pickerField(topbar, 0, QStringLiteral("结束日期"), 150);
    m_endTimeField = pickerField(topbar, 1, QStringLiteral("结束时间"), 150);
    auto *arrow = new QLabel(QStringLiteral(">"), topbar);
    arrow->setFixedSize(20, 30);
    arrow->setAlignment(Qt::AlignCenter);
    topLayout->addWidget(m_startDateField);
    topLayout->addWidget(m_startTimeField);
    topLayout->addWidget(arrow);
    topLayout->addWidget(m_endDateField);
    topLayout->addWidget(m_endTimeField);
    topLayout->setSpacing(10);
    topLayout->setContentsMargins(10, 15, 10, 15);

    auto *dateWgt = new QWidget(this);
    dateWgt->setObjectName(QStringLiteral("dateWgt"));
    dateWgt->setFixedSize(840, 400);
    auto *dateLayout = new QHBoxLayout(dateWgt);
    m_fromCalendar = new CalendarWidget(dateWgt);
    m_fromCalendar->setFixedSize(400, 400);
    auto *line = new QFrame(dateWgt);
    line->setFrameShape(QFrame::VLine);
    line->setStyleSheet(QStringLiteral("QFrame{color: rgba(0,0,0,0.5);width: 1px;}"));
    m_toCalendar = new CalendarWidget(dateWgt);
    m_toCalendar->setFixedSize(400, 400);
    dateLayout->addWidget(m_fromCalendar);
    dateLayout->addWidget(line);
    dateLayout->addWidget(m_toCalendar);
    dateLayout->setSpacing(5);
    dateLayout->setContentsMargins(5, 0, 0, 0);
    connect(m_fromCalendar, &QCalendarWidget::clicked, this, &DateTimeWidget::addFromDate);
    connect(m_toCalendar, &QCalendarWidget::clicked, this, &DateTimeWidget::addToDate);

    QWidget *bottombar = clearConfirmBar(this, QSize(840, 50), QMargins(0, 20, 20, 0), &m_clearButton, &m_confirmButton);
    connect(m_clearButton, &QPushButton::clicked, this, &DateTimeWidget::clearAll);
    connect(m_confirmButton, &QPushButton::clicked, this, &DateTimeWidget::setDateTime);
    stackBars(this, topbar, dateWgt, bottombar);

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("cancelbtn"));
    m_closeButton->setGeometry(835, 5, 20, 20);
    connect(m_closeButton, &QPushButton::clicked, this, &DateTimeWidget::rejectDialog);

    setObjectName(QStringLiteral("dateTimeWidget"));
    setStyleSheet(QStringLiteral("QWidget#dateTimeWidget{background-color: white;}"
                                 "QWidget#topbar{border-bottom: 1px solid rgba(0,0,0,0.5);}"
                                 "QWidget#bottombar{border-top: 1px solid rgba(0,0,0,0.5);}"
                                 "QPushButton#cancelbtn{background-color: red;border-radius: 10px;"
                                 "border-image: url(:/Close.png)}"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
}

void DateTimeWidget::addFromDate(const QDate &date)
{
    m_startDateField->setText(date.toString(kDateFormat));
    m_startDate = date;
}

void DateTimeWidget::addToDate(const QDate &date)
{
    m_endDateField->setText(date.toString(kDateFormat));
    m_endDate = date;
}

void DateTimeWidget::clearAll()
{
    for (_EditDateTime *field : {m_startDateField, m_startTimeField, m_endDateField, m_endTimeField})
        field->clear();
}

void DateTimeWidget::setDateTime()
{
    QDateTime start(m_startDate, m_startTimeField->storedTime());
    QDateTime end(m_endDate, m_endTimeField->storedTime());
    if (!end.isValid())
        end = now();
    if (!start.isValid())
        start = now().addDays(-1);
    if (start >= end) {
        if (DialogSeam::ask(QStringLiteral("日期检索错误!\n是否重新检索"), this) == 1)
            return;
        end = now();
        start = end.addDays(-1);
    }
    m_start = start;
    m_end = end;
    emit sendDateTime(dayTime{start, end});
    closeOpenTimeRoller();
    gOpenPeriodPicker.clear();
    accept();
}

void DateTimeWidget::rejectDialog()
{
    gOpenPeriodPicker.clear();
    reject();
}

bool DateTimeWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        closeOpenTimeRoller();
    return QDialog::event(event);
}

// ------------------------------------------------------------ modifyTimeWidget

modifyTimeWidget::modifyTimeWidget(QWidget *parent)
    : QDialog(parent)
    , m_date(QDate::currentDate())
{
    setFixedSize(420, 480);
    setFont(QFont(QStringLiteral("SimHei"), 12));

    auto *topbar = new QWidget(this);
    topbar->setObjectName(QStringLiteral("topbar"));
    topbar->setFixedSize(400, 60);
    auto *topLayout = new QHBoxLayout(topbar);
    m_dateField = pickerField(topbar, 0, QStringLiteral("修改日期"), 135);
    m_dateField->setText(m_date.toString(kDateFormat));
    m_timeField = pickerField(topbar, 1, QStringLiteral("修改时间"), 135);
    m_timeField->setText(QTime::currentTime().toString(kTimeFormat));
    topLayout->addStretch();
    topLayout->addWidget(m_dateField);
    topLayout->addSpacing(40);
    topLayout->addWidget(m_timeField);
    topLayout->addStretch();
    topLayout->setContentsMargins(10, 15, 10, 15);

    auto *dateWgt = new QWidget(this);
    dateWgt->setObjectName(QStringLiteral("dateWgt"));
    dateWgt->setFixedSize(400, 320);
    auto *dateLayout = new QHBoxLayout(dateWgt);
    m_calendar = new CalendarWidget(dateWgt);
    m_calendar->setMinimumSize(380, 300);
    dateLayout->addWidget(m_calendar, 0, Qt::AlignCenter);
    connect(m_calendar, &QCalendarWidget::clicked, this, &modifyTimeWidget::addDate);

    QPushButton *clear = nullptr;
    QPushButton *confirm = nullptr;
    QWidget *bottombar = clearConfirmBar(this, QSize(400, 60), QMargins(0, 0, 20, 0), &clear, &confirm);
    connect(clear, &QPushButton::clicked, this, &modifyTimeWidget::clearAll);
    connect(confirm, &QPushButton::clicked, this, &modifyTimeWidget::acceptDialog);
    stackBars(this, topbar, dateWgt, bottombar);

    setObjectName(QStringLiteral("modifyDateTimeWidget"));
    setStyleSheet(QStringLiteral("QDialog#modifyDateTimeWidget{background-color: white;}"
                                 "QWidget#topbar{background-color: white;}"
                                 "QWidget#bottombar{background-color: white;}"
                                 "QWidget#dateWgt{background-color: white;border-top: 1px solid black;"
                                 "border-bottom: 1px solid black;}"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
}

void modifyTimeWidget::addDate(const QDate &date)
{
    m_dateField->setText(date.toString(kDateFormat));
    m_date = date;
}

void modifyTimeWidget::clearAll()
{
    m_dateField->clear();
    m_timeField->clear();
}

void modifyTimeWidget::acceptDialog()
{
    closeOpenTimeRoller();
    m_result = QDateTime(m_date, QTime::fromString(m_timeField->text(), kTimeFormat));
    emit sendModifyTime(m_result);
    accept();
}

bool modifyTimeWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        closeOpenTimeRoller();
    return QDialog::event(event);
}

// -------------------------------------------------------------- FromTimeToTime

FromTimeToTime::FromTimeToTime(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(420, 40);
    m_startField = new _EditDateTime(this, 2);
    m_endField = new _EditDateTime(this, 2);
    auto *dash = new QLabel(QStringLiteral("-"), this);
    dash->setFixedSize(10, 40);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (auto pair : {std::make_pair(m_startField, QStringLiteral("开始日期")),
                      std::make_pair(m_endField, QStringLiteral("结束日期"))}) {
        pair.first->setPlaceholderText(pair.second);
        pair.first->setFixedSize(180, 40);
        pair.first->setAlignment(Qt::AlignCenter);
        pair.first->setEnabled(false);
    }
    layout->addWidget(m_startField);
    layout->addWidget(dash);
    layout->addWidget(m_endField);
    setObjectName(QStringLiteral("fromtimetotime"));
    setStyleSheet(QStringLiteral("QWidget#fromtimetotime{background-color: white;border-radius: 4px;}"
                                 "QLabel{background-color: white;color: black;}"));
}

void FromTimeToTime::setStartTime(const QDateTime &time)
{
    startTime = time;
    m_startField->setText(time.toString(kDateTimeFormat));
}

void FromTimeToTime::setEndTime(const QDateTime &time)
{
    endTime = time;
    m_endField->setText(time.toString(kDateTimeFormat));
}

void FromTimeToTime::clearAll()
{
    m_startField->clear();
    m_endField->clear();
}

bool FromTimeToTime::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        ++pressCount;
        if (!gOpenPeriodPicker) {
            // The picker runs modally; this field may be gone when it returns.
            QPointer<FromTimeToTime> self(this);
            openPicker();
            if (!self)
                return true;
        }
    }
    return QWidget::event(event);
}

void FromTimeToTime::openPicker()
{
    // A new picker closes the one open before.
    closeOpenTimeRoller();
    const QPoint at = mapToGlobal(QPoint(0, height()));
    QPointer<DateTimeWidget> picker(new DateTimeWidget(nullptr));
    picker->fromCalendar()->selectDate(startTime.date());
    picker->addFromDate(startTime.date());
    picker->startTimeField()->addTime(startTime.time());
    picker->toCalendar()->selectDate(endTime.date());
    picker->addToDate(endTime.date());
    picker->endTimeField()->addTime(endTime.time());
    gOpenPeriodPicker = picker.data();
    picker->move(at);
    QPointer<FromTimeToTime> self(this);
    const int result = picker->exec();
    if (self && picker && result == 1) {
        setStartTime(picker->start());
        setEndTime(picker->end());
    }
    delete picker.data();
}
