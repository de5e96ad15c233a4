// Date and time pickers: the roller's settling, drag follow-up and ends, the
// time roller, the period picker's checks and the period field around it.
#include "kitfixture.h"

#include "widgets/periodpicker.h"
#include "widgets/rollingbox.h"
#include "widgets/timefields.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

namespace {
const QDateTime kNow(QDate(2026, 12, 13), QTime(8, 30, 0));

void wheel(QWidget *w, int delta)
{
    QWheelEvent event(QPointF(10, 100), w->mapToGlobal(QPoint(10, 100)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}
} // namespace

class PickerTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        m_oldClock = DateTimeWidget::setClock([] { return kNow; });
    }
    void TearDown() override
    {
        DateTimeWidget::setClock(m_oldClock);
        KitTest::TearDown();
    }
    // A 50 x 200 minutes roller at value, shown.
    RollingBoxY *roller(int value)
    {
        auto *box = new RollingBoxY(1, 0, 59, &window);
        box->setGeometry(0, 0, 50, 200);
        box->setValue(value);
        window.show();
        return box;
    }
    void drag(RollingBoxY *box, std::initializer_list<int> ys, bool release = true)
    {
        QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, QPoint(25, 100));
        for (int y : ys)
            mouseMove(box, QPoint(25, y));
        if (release)
            QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, QPoint(25, *(ys.end() - 1)));
    }

    QWidget window;

private:
    std::function<QDateTime()> m_oldClock;
};

TEST_F(PickerTest, RollerSettlesOnTheNeighbourOnlyPastAnEighth)
{
    const struct
    {
        int dy;
        int value;
    } cases[] = {{25, 30}, {26, 29}, {-25, 30}, {-26, 31}, {0, 30}, {48, 29}, {-48, 31}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dy);
        RollingBoxY *box = roller(30);
        EXPECT_EQ(box->rowStep(), 49);
        QSignalSpy changed(box, &RollingBoxY::currentValueChanged);
        drag(box, {100 + c.dy});
        EXPECT_EQ(box->readValue(), c.value);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.value);
        EXPECT_EQ(box->springBack()->state(), QAbstractAnimation::Running);
        EXPECT_EQ(box->springBack()->endValue().toInt(), 0);
        delete box;
    }
}

TEST_F(PickerTest, RollerFollowsALongDragOneValuePerRow)
{
    RollingBoxY *box = roller(30);
    // Down by two rows and a bit: two values smaller, then released 10 past.
    drag(box, {110, 130, 149, 170, 198, 208});
    EXPECT_EQ(box->readValue(), 28);
    RollingBoxY *up = roller(30);
    drag(up, {90, 51, 30, 2}, false);
    EXPECT_EQ(up->readValue(), 32);
    EXPECT_GT(up->deviation(), -49);
    EXPECT_LT(up->deviation(), 49);
    QTest::mouseRelease(up, Qt::LeftButton, Qt::NoModifier, QPoint(25, 2));
    EXPECT_EQ(up->readValue(), 32); // 0 left over of the last row: stays
}

TEST_F(PickerTest, RollerNeverWrapsPastItsEnds)
{
    RollingBoxY *low = roller(0);
    QSignalSpy lowChanged(low, &RollingBoxY::currentValueChanged);
    drag(low, {120, 150, 199});
    EXPECT_EQ(low->readValue(), 0);
    EXPECT_EQ(low->deviation(), 0);
    lowChanged.clear();
    low->springBack()->stop();
    wheel(low, 120); // towards smaller values
    EXPECT_EQ(low->readValue(), 0);
    EXPECT_EQ(lowChanged.count(), 0);
    EXPECT_NE(low->springBack()->state(), QAbstractAnimation::Running);

    RollingBoxY *high = roller(59);
    QSignalSpy highChanged(high, &RollingBoxY::currentValueChanged);
    drag(high, {80, 40, 1});
    EXPECT_EQ(high->readValue(), 59);
    highChanged.clear();
    wheel(high, -120);
    EXPECT_EQ(high->readValue(), 59);
    EXPECT_EQ(highChanged.count(), 0);

    // From one above the minimum a long drag stops at the minimum.
    RollingBoxY *near = roller(1);
    drag(near, {149, 198});
    EXPECT_EQ(near->readValue(), 0);

    RollingBoxY *middle = roller(10);
    wheel(middle, 120);
    EXPECT_EQ(middle->readValue(), 9);
    wheel(middle, -120);
    EXPECT_EQ(middle->readValue(), 10);
}

TEST_F(PickerTest, TimeRollerStartsAtTheStoredTimeAndConfirmsIt)
{
    QWidget dialog;
    dialog.resize(400, 200);
    auto *field = new _EditDateTime(&dialog, 1);
    field->setGeometry(10, 10, 150, 30);
    auto *second = new _EditDateTime(&dialog, 1);
    second->setGeometry(200, 10, 150, 30);
    ASSERT_TRUE(showActive(&dialog));

    field->addTime(QTime(7, 45, 12));
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QPointer<_RollingTime> first = gOpenTimeRoller;
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->pos(), field->mapToGlobal(QPoint(0, 40)));
    EXPECT_EQ(first->hours()->readValue(), 7);
    EXPECT_EQ(first->minutes()->readValue(), 45);
    EXPECT_EQ(first->seconds()->readValue(), 12);

    // A second time field closes the first roller before opening its own.
    QTest::mousePress(second, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(gOpenTimeRoller.isNull());
    const QTime now = QTime::currentTime();
    EXPECT_LE(std::abs(gOpenTimeRoller->hours()->readValue() - now.hour()), 1); // no stored time: now

    gOpenTimeRoller->hours()->setValue(23);
    gOpenTimeRoller->minutes()->setValue(5);
    gOpenTimeRoller->seconds()->setValue(0);
    QTest::mouseClick(gOpenTimeRoller->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(second->text(), QStringLiteral("23:05:00"));
    EXPECT_EQ(second->storedTime(), QTime(23, 5, 0));

    // A roller whose field goes away is closed and never calls back.
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QPointer<_RollingTime> orphan = gOpenTimeRoller;
    delete field;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(orphan.isNull());
    EXPECT_TRUE(gOpenTimeRoller.isNull());
}

class PeriodPickerTest : public PickerTest
{
protected:
    void preset(DateTimeWidget &picker, QDateTime start, QDateTime end)
    {
        picker.addFromDate(start.date());
        picker.startTimeField()->addTime(start.time());
        picker.addToDate(end.date());
        picker.endTimeField()->addTime(end.time());
    }
};

TEST_F(PeriodPickerTest, RefusesAnEndThatIsNotAfterItsStart)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(10, 0, 0));
    for (int endOffset : {0, -60}) {
        SCOPED_TRACE(endOffset);
        DateTimeWidget picker;
        preset(picker, start, start.addSecs(endOffset));
        gOpenPeriodPicker = &picker;
        QSignalSpy sent(&picker, &DateTimeWidget::sendDateTime);
        picker.show();
        questions.clear();
        askAnswer = 1; // "search again": the picker stays for correction
        QTest::mouseClick(picker.confirmButton(), Qt::LeftButton);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions.first(), QStringLiteral("日期检索错误!\n是否重新检索"));
        EXPECT_EQ(sent.count(), 0);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(gOpenPeriodPicker.data(), &picker);

        askAnswer = 0; // Cancel: the last 24 hours
        QTest::mouseClick(picker.confirmButton(), Qt::LeftButton);
        ASSERT_EQ(sent.count(), 1);
        const dayTime period = sent.at(0).at(0).value<dayTime>();
        EXPECT_EQ(period.end, kNow);
        EXPECT_EQ(period.start, kNow.addDays(-1));
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_TRUE(gOpenPeriodPicker.isNull());
    }
}

TEST_F(PeriodPickerTest, ClearingThenConfirmingKeepsTheEarlierValues)
{
    DateTimeWidget picker;
    const QDateTime start(QDate(2026, 11, 2), QTime(6, 0, 0));
    const QDateTime end(QDate(2026, 11, 5), QTime(18, 30, 0));
    preset(picker, start, end);
    picker.show();
    QTest::mouseClick(picker.clearButton(), Qt::LeftButton);
    EXPECT_EQ(picker.startDateField()->text(), QString());
    EXPECT_EQ(picker.endTimeField()->text(), QString());
    QSignalSpy sent(&picker, &DateTimeWidget::sendDateTime);
    QTest::mouseClick(picker.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(picker.start(), start);
    EXPECT_EQ(picker.end(), end);
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(PeriodPickerTest, MissingEndsBecomeNowAndADayBefore)
{
    DateTimeWidget picker;
    picker.show();
    QTest::mouseClick(picker.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(picker.end(), kNow);
    EXPECT_EQ(picker.start(), kNow.addDays(-1));
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(PeriodPickerTest, PagingKeepsTheDayButNotThePickersDates)
{
    DateTimeWidget picker;
    CalendarWidget *calendar = picker.fromCalendar();
    calendar->selectDate(QDate(2026, 1, 31)); // another month than today's
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 1, 31));
    EXPECT_EQ(calendar->storedDate(), QDate(2026, 1, 31));
    picker.addFromDate(QDate(2026, 1, 31));
    picker.show();
    ASSERT_NE(calendar->nextButton(), nullptr);
    EXPECT_EQ(calendar->nextButton()->objectName(), QStringLiteral("nextBtn"));
    QTest::mouseClick(calendar->nextButton(), Qt::LeftButton);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 28));
    EXPECT_EQ(calendar->dateLabel()->text(), QStringLiteral("2026年02月28日"));
    EXPECT_EQ(picker.startDate(), QDate(2026, 1, 31));
    QTest::mouseClick(calendar->nextButton(), Qt::LeftButton);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 28));
}

TEST_F(PeriodPickerTest, APressOnThePickerClosesTheTimeRoller)
{
    DateTimeWidget picker;
    ASSERT_TRUE(showActive(&picker));
    QTest::mousePress(picker.startTimeField(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_FALSE(gOpenTimeRoller.isNull());
    QTest::mousePress(&picker, Qt::LeftButton, Qt::NoModifier, QPoint(400, 520));
    EXPECT_TRUE(gOpenTimeRoller.isNull());
}

TEST_F(PeriodPickerTest, FieldOpensOnePickerAndKeepsTheConfirmedPeriod)
{
    QWidget dialog;
    dialog.resize(600, 200);
    auto *field = new FromTimeToTime(&dialog);
    field->move(20, 20);
    // Another month than today's: the calendar must show the preset day.
    const QDateTime start(QDate(2026, 10, 10), QTime(1, 2, 3));
    const QDateTime end(QDate(2026, 12, 12), QTime(4, 5, 6));
    field->setStartTime(start);
    field->setEndTime(end);
    EXPECT_EQ(field->startField()->text(), QStringLiteral("2026-10-10 01:02:03"));
    auto *timeField = new _EditDateTime(&dialog, 1);
    timeField->setGeometry(20, 100, 150, 30);
    ASSERT_TRUE(showActive(&dialog));
    QTest::mousePress(timeField, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_FALSE(gOpenTimeRoller.isNull());

    bool sawPicker = false;
    QTimer::singleShot(0, [&] {
        DateTimeWidget *picker = gOpenPeriodPicker.data();
        ASSERT_NE(picker, nullptr);
        sawPicker = true;
        EXPECT_TRUE(gOpenTimeRoller.isNull()); // the new picker closed the roller
        EXPECT_EQ(picker->pos(), field->mapToGlobal(QPoint(0, 40)));
        EXPECT_EQ(picker->startDate(), start.date());
        EXPECT_EQ(picker->startTimeField()->storedTime(), start.time());
        EXPECT_EQ(picker->endDateField()->text(), QStringLiteral("2026-12-12"));
        EXPECT_EQ(picker->fromCalendar()->selectedDate(), start.date());
        // A press on the field while the picker is open opens no second one.
        QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(gOpenPeriodPicker.data(), picker);
        picker->addToDate(QDate(2026, 12, 13));
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
    });
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(sawPicker);
    EXPECT_EQ(field->pressCount, 2);
    EXPECT_EQ(field->startTime, start);
    EXPECT_EQ(field->endTime, QDateTime(QDate(2026, 12, 13), end.time()));
    EXPECT_EQ(field->endField()->text(), QStringLiteral("2026-12-13 04:05:06"));
    EXPECT_TRUE(gOpenPeriodPicker.isNull());

    field->clearAll();
    EXPECT_EQ(field->startField()->text(), QString());
    EXPECT_EQ(field->startTime, start);
}

TEST_F(PeriodPickerTest, AFieldDestroyedWhileItsPickerIsOpenIsNeverCalledBack)
{
    auto *dialog = new QWidget;
    dialog->resize(600, 200);
    auto *field = new FromTimeToTime(dialog);
    ASSERT_TRUE(showActive(dialog));
    QPointer<DateTimeWidget> seen;
    QTimer::singleShot(0, [&] {
        seen = gOpenPeriodPicker;
        ASSERT_FALSE(seen.isNull());
        delete dialog; // the owning dialog closes under the picker
        QTest::mouseClick(seen->confirmButton(), Qt::LeftButton);
    });
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(seen.isNull()); // the picker was freed once it ended
}

TEST_F(PeriodPickerTest, ModifyTimeWidgetHandsOnDateAndTime)
{
    modifyTimeWidget editor;
    EXPECT_EQ(editor.size(), QSize(420, 480));
    EXPECT_EQ(editor.dateField()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    editor.addDate(QDate(2027, 2, 3));
    editor.timeField()->addTime(QTime(9, 8, 7));
    QSignalSpy sent(&editor, &modifyTimeWidget::sendModifyTime);
    editor.show();
    editor.acceptDialog();
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(sent.at(0).at(0).toDateTime(), QDateTime(QDate(2027, 2, 3), QTime(9, 8, 7)));
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    editor.clearAll();
    editor.acceptDialog();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_EQ(sent.at(1).at(0).toDateTime().date(), QDate(2027, 2, 3)); // the date survives an empty time
}

TEST_F(PeriodPickerTest, NewCalendarsSelectToday)
{
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CurrentLanguage = language;
        CalendarWidget calendar;
        EXPECT_EQ(calendar.selectedDate(), QDate::currentDate());
        EXPECT_EQ(calendar.storedDate(), QDate::currentDate());
        modifyTimeWidget editor;
        EXPECT_EQ(editor.calendar()->selectedDate(), QDate::currentDate());
    }
}

// What the operator sees: the highlighted cell of the month view carries the
// selected day, in every language, for a new calendar and for a preset.
TEST_F(PeriodPickerTest, TheHighlightedCellIsTheSelectedDay)
{
    const auto highlightedDay = [](CalendarWidget &calendar) {
        auto *view = calendar.findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
        if (!view || !view->selectionModel())
            return -1;
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? view->model()->data(selected[0], Qt::DisplayRole).toInt() : -2;
    };
    for (int language = 0; language < 4; ++language) {
        SCOPED_TRACE(language);
        CurrentLanguage = language;
        CalendarWidget calendar;
        calendar.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(highlightedDay(calendar), QDate::currentDate().day());
        for (const QDate &preset : {QDate(2027, 2, 3), QDate(2026, 3, 1), QDate(2026, 12, 31)}) {
            SCOPED_TRACE(preset.toString(Qt::ISODate).toStdString());
            calendar.selectDate(preset);
            QCoreApplication::processEvents();
            EXPECT_EQ(highlightedDay(calendar), preset.day());
        }
        modifyTimeWidget editor;
        editor.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(highlightedDay(*editor.calendar()), QDate::currentDate().day());
        DateTimeWidget picker;
        picker.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(highlightedDay(*picker.fromCalendar()), QDate::currentDate().day());
        EXPECT_EQ(highlightedDay(*picker.toCalendar()), QDate::currentDate().day());
    }
    CurrentLanguage = 0;
}
