#include "widgets/timefields.h"

#include "foundation/texttable.h"
#include "widgets/rollingbox.h"
#include "widgets/widgetkit.h"

#include <QEvent>
#include <QEventTransition>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QState>
#include <QStateMachine>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<_RollingTime> gOpenTimeRoller;

void closeOpenTimeRoller()
{
    _RollingTime *roller = gOpenTimeRoller.data();
    gOpenTimeRoller.clear();
    if (roller)
        roller->close();
}

namespace {
// Two states (normal, hovered) that switch the button's icon on Enter / Leave.
void addHoverIcons(QToolButton *button, const QString &normal, const QString &hovered)
{
    auto *machine = new QStateMachine(button);
    auto *rest = new QState(machine);
    auto *over = new QState(machine);
    rest->assignProperty(button, "icon", QIcon(normal));
    over->assignProperty(button, "icon", QIcon(hovered));
    auto *enter = new QEventTransition(button, QEvent::Enter);
    enter->setTargetState(over);
    rest->addTransition(enter);
    auto *leave = new QEventTransition(button, QEvent::Leave);
    leave->setTargetState(rest);
    over->addTransition(leave);
    machine->setInitialState(rest);
    button->setIcon(QIcon(normal));
    machine->start();
}
} // namespace

// -------------------------------------------------------------- CalendarWidget

CalendarWidget::CalendarWidget(QWidget *parent)
    : QCalendarWidget(parent)
{
    initTouchKitResources();
    m_date = selectedDate();
    // Day names in the interface language, not the system's.
    static const QLocale::Language languages[] = {QLocale::Chinese, QLocale::English, QLocale::Chinese,
                                                  QLocale::Japanese};
    static const QLocale::Country countries[] = {QLocale::China, QLocale::UnitedStates, QLocale::Taiwan,
                                                 QLocale::Japan};
    const int language = (CurrentLanguage >= 0 && CurrentLanguage < 4) ? CurrentLanguage : 0;
    setLocale(QLocale(languages[language], countries[language]));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A locale change moves the month's days to the new locale's first
    // weekday but leaves the highlighted cell where it was: the day before
    // or after the selected date would be shown selected. Setting the first
    // weekday lays the selection out again, but only when the day differs.
    setFirstDayOfWeek(firstDayOfWeek() == Qt::Sunday ? Qt::Monday : Qt::Sunday);
    setFirstDayOfWeek(Qt::Sunday);
    setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);

    m_prevButton = findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"));
    m_nextButton = findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
    if (m_prevButton)
        m_prevButton->setObjectName(QStringLiteral("prevBtn"));
    if (m_nextButton)
        m_nextButton->setObjectName(QStringLiteral("nextBtn"));

    QTextCharFormat format;
    format.setForeground(QColor(51, 51, 51));
    format.setBackground(Qt::white);
    QFont font(QStringLiteral("SimHei"), 12);
    font.setWeight(QFont::Medium);
    format.setFont(font);
    setHeaderTextFormat(format);
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
        setWeekdayTextFormat(Qt::DayOfWeek(day), format);

    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("CalendarTopWidget"));
    top->setFixedHeight(50);
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setSpacing(4);
    topLayout->setContentsMargins(5, 5, 5, 5);
    m_dateLabel = new QLabel(top);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    topLayout->addStretch();
    if (m_prevButton)
        topLayout->addWidget(m_prevButton);
    topLayout->addSpacing(40);
    topLayout->addWidget(m_dateLabel);
    topLayout->addSpacing(40);
    if (m_nextButton)
        topLayout->addWidget(m_nextButton);
    topLayout->addStretch();
    if (auto *own = qobject_cast<QVBoxLayout *>(layout()))
        own->insertWidget(0, top);
    if (QWidget *navigation = findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar")))
        navigation->hide();
    setObjectName(QStringLiteral("CalendarWidget"));

    if (m_prevButton)
        addHoverIcons(m_prevButton, QStringLiteral(":/Arrow2Left.png"), QStringLiteral(":/Arrow2Left_hovered.png"));
    if (m_nextButton)
        addHoverIcons(m_nextButton, QStringLiteral(":/Arrow2Right.png"),
                      QStringLiteral(":/Arrow2Right_hovered.png"));

    const QString buttonRule = QStringLiteral("QToolButton#%1{border: none;background-color: white;}"
                                              "QToolButton#%1:hover{border: none;background-color: white;}");
    setStyleSheet(buttonRule.arg(QStringLiteral("prevBtn")) + buttonRule.arg(QStringLiteral("nextBtn"))
                  + QStringLiteral("QLabel#%1{color:black;background-color: transparent;font-size: 18px;"
                                   "font-family: SimHei}")
                        .arg(QStringLiteral("dateLabel"))
                  + QStringLiteral("QCalendarView{background-color: white;}"
                                   "QWidget#CalendarTopWidget{background-color: white;}"));
    showStoredDate();
    connect(this, &QCalendarWidget::clicked, this, &CalendarWidget::setDate);
    connect(this, &QCalendarWidget::currentPageChanged, this, &CalendarWidget::setNextDate);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
}

void CalendarWidget::selectDate(const QDate &date)
{
    if (!date.isValid())
        return;
    m_selecting = true;
    setSelectedDate(date);
    m_selecting = false;
    m_date = selectedDate();
    showStoredDate();
}

void CalendarWidget::showStoredDate()
{
    m_dateLabel->setText(m_date.toString(QStringLiteral("yyyy年MM月dd日")));
}

void CalendarWidget::setDate()
{
    m_date = selectedDate();
    showStoredDate();
}

void CalendarWidget::setNextDate()
{
    // The page change of a preset selection keeps the preset date; only
    // paging carries the stored day over.
    if (m_selecting)
        return;
    const int day = m_date.isValid() ? m_date.day() : 1;
    const QDate first(yearShown(), monthShown(), 1);
    const QDate date(yearShown(), monthShown(), qMin(day, first.daysInMonth()));
    setSelectedDate(date);
    m_date = date;
    showStoredDate();
}

// -------------------------------------------------------------- _EditDateTime

_EditDateTime::_EditDateTime(QWidget *parent, int kind)
    : QLineEdit(parent)
    , m_kind(kind)
{
    setFont(QFont(QStringLiteral("SimHei"), 10));
    setStyleSheet(QStringLiteral("QLineEdit{background-color: white;border-radius: 4px;border: %1;color: black;}")
                      .arg(kind == 2 ? QStringLiteral("none") : QStringLiteral("1px solid rgba(0, 0, 0, 0.5)")));
    if (kind == 0)
        setReadOnly(true);
}

void _EditDateTime::addTime(const QTime &time)
{
    m_time = time;
    setText(time.toString(QStringLiteral("hh:mm:ss")));
}

bool _EditDateTime::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && m_kind == 1)
        openRoller();
    return QLineEdit::event(event);
}

void _EditDateTime::openRoller()
{
    // Just below the field, wherever it is nested.
    const QPoint at = mapToGlobal(QPoint(0, height() + 10));
    closeOpenTimeRoller();
    auto *roller = new _RollingTime(nullptr);
    roller->setAttribute(Qt::WA_DeleteOnClose);
    if (m_time.isValid()) {
        roller->hours()->setValue(m_time.hour());
        roller->minutes()->setValue(m_time.minute());
        roller->seconds()->setValue(m_time.second());
    }
    gOpenTimeRoller = roller;
    roller->move(at);
    roller->setWindowModality(Qt::WindowModal);
    roller->show();
    connect(roller, &_RollingTime::confirmOnClicked, this, &_EditDateTime::addTime);
    // A roller whose field goes away is closed, never left calling back.
    connect(this, &QObject::destroyed, roller, &QWidget::close);
    // Once answered, the hidden roller has no further use.
    connect(roller, &QDialog::finished, roller, &QObject::deleteLater);
}

// --------------------------------------------------------------- _RollingTime

_RollingTime::_RollingTime(QWidget *parent)
    : QDialog(parent)
{
    setFont(QFont(QStringLiteral("SimHei"), 12));
    m_hours = new RollingBoxY(0, 0, 23, this);
    m_minutes = new RollingBoxY(1, 0, 59, this);
    m_seconds = new RollingBoxY(2, 0, 59, this);
    auto *rollers = new QHBoxLayout;
    rollers->setSpacing(0);
    for (RollingBoxY *box : {m_hours, m_minutes, m_seconds}) {
        box->setFixedSize(50, 200);
        rollers->addWidget(box);
    }
    auto *bar = new QWidget(this);
    bar->setFixedSize(150, 60);
    auto *barLayout = new QHBoxLayout(bar);
    m_confirm = new QPushButton(QStringLiteral("确定"), bar);
    m_confirm->setFixedHeight(30);
    m_confirm->setStyleSheet(QStringLiteral("color:#2687F2;border: none;background-color: transparent;"));
    m_cancel = new QPushButton(QStringLiteral("取消"), bar);
    m_cancel->setFixedHeight(30);
    m_cancel->setStyleSheet(QStringLiteral("color:black;border: none;background-color: transparent;"));
    barLayout->addStretch();
    barLayout->addWidget(m_confirm);
    barLayout->addSpacing(15);
    barLayout->addWidget(m_cancel);
    barLayout->setContentsMargins(0, 0, 10, 0);
    connect(m_confirm, &QPushButton::clicked, this, &_RollingTime::addDayTime);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->addLayout(rollers);
    outer->addWidget(bar);
    setObjectName(QStringLiteral("rollingbox"));
    setStyleSheet(QStringLiteral("QDialog#rollingbox{background-color: white;}"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
}

void _RollingTime::addDayTime()
{
    emit confirmOnClicked(QTime(m_hours->readValue(), m_minutes->readValue(), m_seconds->readValue(), 0));
    accept();
}
