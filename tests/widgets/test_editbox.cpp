// EditBox: bounds, allowZero, divisor display, step buttons, keypad and
// physical entry, and a value that never leaves the declared range.
#include "kitfixture.h"

#include "widgets/editbox.h"

#include <QButtonGroup>
#include <QLabel>
#include <QSignalSpy>
#include <limits>

class EditBoxTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        window.resize(1200, 800);
    }
    EditBox *makeBox(int min, int max, int mode = 0, int divisor = 1, const QString &suffix = QString())
    {
        // Pages hold their boxes in a widget of their own: the keypad opens in
        // the box's parent (the edit's grandparent).
        auto *page = new QWidget(&window);
        page->setGeometry(0, 0, 1200, 800);
        return new EditBox(min, max, page, QStringLiteral("延时"), suffix, mode, divisor);
    }
    void tapEdit(EditBox *box) { QTest::mouseClick(box->edit(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
    void padKey(int digit)
    {
        ASSERT_NE(gpNumKeyPad, nullptr);
        QTest::mouseClick(gpNumKeyPad->keyGroup()->button(digit), Qt::LeftButton);
    }

    QWidget window;
};

TEST_F(EditBoxTest, CheckRangeBoundsAndAllowZeroLetsOnlyZeroPass)
{
    EditBox *box = makeBox(1, 100);
    const struct
    {
        bool allowZero;
        int set;
        int value;
        const char *shown;
    } cases[] = {
        {false, 0, 1, "1"},     {false, 50, 50, "50"},  {false, 101, 100, "100"}, {false, -5, 1, "1"},
        {true, 0, 0, "0"},      {true, -5, 1, "1"},     {true, 1000, 100, "100"},
        {false, std::numeric_limits<int>::min(), 1, "1"}, {false, std::numeric_limits<int>::max(), 100, "100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.set);
        box->setAllowZero(c.allowZero);
        QSignalSpy changed(box, &EditBox::valueChanged);
        box->setValue(c.set);
        EXPECT_EQ(box->value(), c.value);
        EXPECT_EQ(box->edit()->text(), QString::fromLatin1(c.shown));
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.value);
    }
}

TEST_F(EditBoxTest, DivisorTenShowsTenthsAndStepsOfPointOne)
{
    EditBox *box = makeBox(0, 1000, 2, 10, QStringLiteral("秒"));
    EXPECT_EQ(box->minusFiveButton()->text(), QStringLiteral("- 0.5"));
    EXPECT_EQ(box->minusOneButton()->text(), QStringLiteral("- 0.1"));
    EXPECT_EQ(box->plusOneButton()->text(), QStringLiteral("+ 0.1"));
    EXPECT_EQ(box->plusFiveButton()->text(), QStringLiteral("+ 0.5"));
    const struct
    {
        int value;
        const char *shown;
    } cases[] = {{15, "1.5"}, {10, "1"}, {0, "0"}, {1000, "100"}, {7, "0.7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        box->setValue(c.value);
        EXPECT_EQ(box->edit()->text(), QString::fromLatin1(c.shown));
    }
    ASSERT_NE(box->edit()->suffixLabel(), nullptr);
    EXPECT_EQ(box->edit()->suffixLabel()->text(), QStringLiteral("秒"));
    EXPECT_EQ(box->edit()->suffixLabel()->size(), QSize(26, 35));
    EXPECT_EQ(box->edit()->charWidth(), 16);
    // The label follows the right end of the centred text: (3 x 13.5 + 150 - 26) / 2.
    box->setValue(15);
    EXPECT_EQ(box->edit()->labelX(), (int(3 * 27 * 0.5) + 150 - 26) / 2);

    EditBox *plain = makeBox(0, 10);
    EXPECT_EQ(plain->plusFiveButton()->text(), QStringLiteral("+ 5"));
    EXPECT_EQ(plain->minusOneButton()->text(), QStringLiteral("- 1"));
    EXPECT_EQ(plain->edit()->suffixLabel(), nullptr);
    EXPECT_EQ(plain->getType(), 0);
}

TEST_F(EditBoxTest, StepButtonsMoveTheValueWithinTheRange)
{
    EditBox *box = makeBox(0, 12);
    ASSERT_TRUE(showActive(&window));
    box->setValue(6);
    const struct
    {
        ColorButton *button;
        int value;
    } steps[] = {{box->plusFiveButton(), 11}, {box->plusOneButton(), 12}, {box->plusFiveButton(), 12},
                 {box->minusFiveButton(), 7}, {box->minusOneButton(), 6}, {box->minusFiveButton(), 1},
                 {box->minusFiveButton(), 0}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.value);
        QSignalSpy changed(box, &EditBox::valueChanged);
        QTest::mouseClick(s.button, Qt::LeftButton);
        EXPECT_EQ(box->value(), s.value);
        EXPECT_EQ(box->edit()->text(), QString::number(s.value));
        EXPECT_EQ(changed.count(), 1);
    }
    EXPECT_TRUE(box->plusOneButton()->autoRepeat());

    EditBox *top = makeBox(std::numeric_limits<int>::max() - 3, std::numeric_limits<int>::max());
    top->setValue(std::numeric_limits<int>::max());
    top->AddFive(); // no overflow past the largest int
    EXPECT_EQ(top->value(), std::numeric_limits<int>::max());
    top->setValue(std::numeric_limits<int>::max() - 3);
    top->SubFive();
    EXPECT_EQ(top->value(), std::numeric_limits<int>::max() - 3);
}

TEST_F(EditBoxTest, KeypadEntryIsClampedAtEveryKey)
{
    EditBox *box = makeBox(100, 500);
    box->setValue(300);
    ASSERT_TRUE(showActive(&window));
    tapEdit(box);
    ASSERT_NE(gpNumKeyPad, nullptr);
    EXPECT_EQ(gpNumKeyPad->parentWidget(), box->parentWidget());
    EXPECT_EQ(box->edit()->text(), QString());
    padKey(1);
    EXPECT_EQ(box->value(), 100);
    padKey(5);
    EXPECT_EQ(box->value(), 500);
    QTest::mouseClick(gpNumKeyPad->eraseKey(), Qt::LeftButton);
    EXPECT_EQ(box->value(), 100); // 50 is below the minimum

    // Many digits never overflow: the value stays at the maximum.
    for (int i = 0; i < 12; ++i)
        padKey(9);
    EXPECT_EQ(box->value(), 500);
}

TEST_F(EditBoxTest, ConfirmKeyPublishesTheClampedValue)
{
    EditBox *box = makeBox(10, 60);
    box->setValue(20);
    ASSERT_TRUE(showActive(&window));
    tapEdit(box);
    padKey(7);
    QSignalSpy changed(box, &EditBox::valueChanged);
    QTest::mouseClick(gpNumKeyPad->confirmKey(), Qt::LeftButton);
    EXPECT_EQ(gpNumKeyPad, nullptr);
    EXPECT_FALSE(box->edit()->hasFocus());
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).toInt(), 10);
    EXPECT_EQ(box->edit()->text(), QStringLiteral("10"));
}

TEST_F(EditBoxTest, PhysicalKeysExtendOrShortenTheValue)
{
    EditBox *box = makeBox(0, 1000);
    box->setValue(12);
    ASSERT_TRUE(showActive(&window));
    box->edit()->setFocus();
    QTest::keyClick(box->edit(), Qt::Key_0);
    EXPECT_EQ(box->value(), 120);
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    QTest::keyClick(box->edit(), Qt::Key_Backspace);
    EXPECT_EQ(box->value(), 1);
    EXPECT_EQ(box->edit()->text(), QStringLiteral("1"));

    // Right after a tap the keypad's replace flag is set: the first key replaces.
    box->setValue(12);
    QTest::mouseClick(box->edit(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_NE(gpNumKeyPad, nullptr);
    QTest::keyClick(box->edit(), Qt::Key_7);
    EXPECT_EQ(box->value(), 7);
    EXPECT_FALSE(gpNumKeyPad->replaceNext);
    QTest::keyClick(box->edit(), Qt::Key_3);
    EXPECT_EQ(box->value(), 73);
}

TEST_F(EditBoxTest, ValueNeverLeavesTheDeclaredRange)
{
    EditBox *box = makeBox(30, 9999);
    EXPECT_GE(box->value(), 30); // before any setter

    QSignalSpy changed(box, &EditBox::valueChanged);
    box->setInputValue(100000); // a loaded value out of range
    EXPECT_EQ(box->value(), 9999);
    box->setInputValue(-7);
    EXPECT_EQ(box->value(), 30);
    EXPECT_EQ(changed.count(), 0); // silently, as setInputValue promises

    box->setValue(5000);
    box->setRange(40, 100); // a narrower range holds at once
    EXPECT_EQ(box->value(), 100);
    EXPECT_EQ(box->edit()->minValue, 40);
    EXPECT_EQ(box->edit()->maxValue, 100);
    box->setAllowZero(true);
    box->setInputValue(0);
    EXPECT_EQ(box->value(), 0);
    box->setRange(200, 150); // reversed bounds are taken in order
    box->setInputValue(170);
    EXPECT_EQ(box->value(), 170);
    box->keyBoardValue(42); // not a key
    EXPECT_EQ(box->value(), 170);
}

TEST_F(EditBoxTest, LabelCaptionColourAndSampleShow)
{
    EditBox *box = makeBox(0, 10);
    EXPECT_EQ(box->label()->text(), QStringLiteral("延时"));
    EXPECT_EQ(box->label()->size(), QSize(120, 50));
    EXPECT_EQ(box->label()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    box->setText(QStringLiteral("曝光"));
    EXPECT_EQ(box->label()->text(), QStringLiteral("曝光"));
    box->setLabelColor(Qt::red);
    EXPECT_EQ(box->label()->palette().color(QPalette::WindowText), QColor(Qt::red));
    ASSERT_TRUE(showActive(&window));
    box->setSampleShow();
    EXPECT_FALSE(box->plusOneButton()->isVisible());
    EXPECT_FALSE(box->minusFiveButton()->isVisible());
    EXPECT_TRUE(box->edit()->isVisible());
}
