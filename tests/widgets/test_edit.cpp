// Edit with its numeric keypad and the character keyboard: taps, keys,
// placement, focus, and keyboards that outlive (or die before) their edits.
#include "kitfixture.h"

#include "widgets/edit.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalSpy>

namespace {
void clickKey(QAbstractButton *key)
{
    ASSERT_NE(key, nullptr);
    QTest::mouseClick(key, Qt::LeftButton);
}

QAbstractButton *padDigit(int digit)
{
    return gpNumKeyPad ? gpNumKeyPad->keyGroup()->button(digit) : nullptr;
}
} // namespace

class EditTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        window.resize(1000, 800);
    }
    Edit *addEdit(int flags, QRect geometry)
    {
        auto *edit = new Edit(flags, &window, 1);
        edit->setGeometry(geometry);
        return edit;
    }
    // A tap as the operator makes it: press (focus) and release (keyboard).
    void tap(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }

    QWidget window;
};

TEST(KeyboardPosition, BelowTheEditUnlessScreenOrHostBottomIsNear)
{
    const struct
    {
        QPoint edit;
        int editHeight;
        QSize host;
        int screenHeight;
        QPoint expected;
    } cases[] = {
        {{100, 600}, 40, {1000, 800}, 768, {100, 370}},  // lifted above: its bottom meets the edit's top
        {{100, 200}, 40, {1000, 800}, 768, {100, 245}},  // 5 below the edit
        {{800, 200}, 40, {1000, 800}, 1080, {573, 245}}, // kept inside the host's width
        {{100, 500}, 40, {1000, 700}, 1080, {100, 265}}, // reaching the host's bottom: 5 above
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edit.y());
        EXPECT_EQ(keyboardPosition(c.edit, c.editHeight, QSize(427, 230), c.host, c.screenHeight), c.expected);
    }
}

TEST(BoundedNumber, ClampsEveryIntegerTextEvenBeyondInt)
{
    const struct
    {
        const char *text;
        bool number;
        int expected;
    } cases[] = {
        {"70", true, 50},          {"017", true, 17},          {"5", true, 10},
        {"abc", false, 0},         {"", false, 0},            {"1x", false, 0},
        {"99999999999", true, 50}, {"-99999999999", true, 10}, {"999999999999999999999999", true, 50},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int value = 0;
        EXPECT_EQ(boundedNumber(QString::fromLatin1(c.text), 10, 50, &value), c.number);
        if (c.number) {
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST_F(EditTest, RangeSwapsReversedBoundsAndClampsNumbersOnly)
{
    Edit *edit = addEdit(EditIntegerValidator, QRect(10, 10, 150, 40));
    edit->minValue = 50;
    edit->maxValue = 10;
    const struct
    {
        const char *typed;
        const char *shown;
    } cases[] = {{"70", "50"}, {"007", "10"}, {"25", "25"}, {"abc", "abc"}, {"99999999999", "50"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit->minValue, 10);
        EXPECT_EQ(edit->maxValue, 50);
    }
    edit->minValue = -1; // range off
    edit->setText(QStringLiteral("999"));
    EXPECT_EQ(edit->text(), QStringLiteral("999"));
}

TEST_F(EditTest, TapClearsTheTextAndOpensAKeypadThatTypesIntoIt)
{
    Edit *edit = addEdit(EditIntegerValidator, QRect(100, 200, 150, 40));
    edit->setText(QStringLiteral("12"));
    ASSERT_TRUE(showActive(&window));
    tap(edit);
    EXPECT_EQ(focusedEdit(), edit);
    EXPECT_EQ(edit->text(), QString());
    ASSERT_NE(gpNumKeyPad, nullptr);
    EXPECT_EQ(gpNumKeyPad->targetEdit(), edit);
    EXPECT_EQ(gpNumKeyPad->parentWidget(), &window);
    EXPECT_TRUE(gpNumKeyPad->isVisible());
    EXPECT_EQ(gpNumKeyPad->geometry(), QRect(100, 245, 427, 230));
    EXPECT_EQ(gpNumKeyPad->focusPolicy(), Qt::NoFocus);

    clickKey(padDigit(5));
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    clickKey(padDigit(7));
    EXPECT_EQ(edit->text(), QStringLiteral("57"));
    EXPECT_TRUE(edit->hasFocus()); // keys never take the focus
    clickKey(gpNumKeyPad->eraseKey());
    EXPECT_EQ(edit->text(), QStringLiteral("5"));
    clickKey(gpNumKeyPad->eraseKey());
    EXPECT_EQ(edit->text(), QString());
    EXPECT_TRUE(gpNumKeyPad->replaceNext);
    clickKey(padDigit(3));
    EXPECT_EQ(edit->text(), QStringLiteral("3"));

    NumberKeyPad *first = gpNumKeyPad;
    tap(edit); // a second tap reuses the open keypad and starts a new entry
    EXPECT_EQ(gpNumKeyPad, first);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(EditTest, KeypadOpensAboveAnEditNearTheScreenBottom)
{
    host.screen = QSize(1366, 768);
    Edit *edit = addEdit(EditIntegerValidator, QRect(100, 600, 150, 40));
    ASSERT_TRUE(showActive(&window));
    tap(edit);
    ASSERT_NE(gpNumKeyPad, nullptr);
    EXPECT_EQ(gpNumKeyPad->pos(), QPoint(100, 370));
}

TEST_F(EditTest, KeyboardHostFollowsFlagsEightAndSixteen)
{
    const struct
    {
        int flags;
        int depth; // 0 parent, 1 grandparent, 2 great-grandparent
    } cases[] = {{1, 0}, {9, 1}, {0x11, 2}, {0x19, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        QWidget top;
        auto *middle = new QWidget(&top);
        middle->move(30, 40);
        auto *inner = new QWidget(middle);
        inner->move(5, 6);
        auto *edit = new Edit(c.flags, inner);
        edit->move(1, 2);
        QPoint pos;
        QWidget *hostWidget = edit->keyboardHost(&pos);
        QWidget *expected[] = {inner, middle, &top};
        QPoint expectedPos[] = {{1, 2}, {6, 8}, {36, 48}};
        EXPECT_EQ(hostWidget, expected[c.depth]);
        EXPECT_EQ(pos, expectedPos[c.depth]);
    }
}

TEST_F(EditTest, FocusOutClosesTheKeypadAndLogsOnceOnlyWhenOneWasOpen)
{
    Edit *first = addEdit(EditIntegerValidator, QRect(10, 10, 150, 40));
    Edit *second = addEdit(EditIntegerValidator, QRect(10, 100, 150, 40));
    ASSERT_TRUE(showActive(&window));
    QSignalSpy focusOut(first, &Edit::focusOut);
    LogCapture log(LogCapture::Format::Plain);

    first->setFocus();
    second->setFocus(); // no keypad registered: no line
    EXPECT_EQ(log.lines().count(QStringLiteral("gpNumKeyPad is closed")), 0);
    EXPECT_EQ(focusOut.count(), 1);

    tap(first);
    ASSERT_NE(gpNumKeyPad, nullptr);
    QPointer<NumberKeyPad> pad = gpNumKeyPad;
    second->setFocus();
    EXPECT_EQ(log.lines().count(QStringLiteral("gpNumKeyPad is closed")), 1);
    EXPECT_EQ(gpNumKeyPad, nullptr);
    EXPECT_EQ(focusOut.count(), 2);
    EXPECT_EQ(focusedEdit(), second);
    EXPECT_EQ(first->keypadOpen(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pad.isNull()); // a closed keypad is freed, not left in its host
}

TEST_F(EditTest, ConfirmKeyTakesTheFocusAndClosesTheKeypad)
{
    Edit *edit = addEdit(EditIntegerValidator, QRect(10, 10, 150, 40));
    ASSERT_TRUE(showActive(&window));
    QSignalSpy focusOut(edit, &Edit::focusOut);
    tap(edit);
    clickKey(gpNumKeyPad->confirmKey());
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(gpNumKeyPad, nullptr);
    EXPECT_EQ(focusOut.count(), 1);
    EXPECT_EQ(focusedEdit(), nullptr);
}

TEST_F(EditTest, PasswordEditGivesUpTheFocusButStillTakesKeypadKeys)
{
    Edit *edit = addEdit(EditIntegerValidator | EditTextEntry, QRect(10, 10, 300, 40));
    edit->setEchoMode(QLineEdit::Password);
    edit->setText(QStringLiteral("old"));
    ASSERT_TRUE(showActive(&window));
    tap(edit);
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_EQ(focusedEdit(), edit);
    EXPECT_EQ(edit->placeholderText(), uiText(125));
    ASSERT_NE(gpNumKeyPad, nullptr);
    for (int digit : {5, 9, 2, 7})
        clickKey(padDigit(digit));
    EXPECT_EQ(edit->text(), QStringLiteral("5927"));
    clickKey(gpNumKeyPad->confirmKey());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gpNumKeyPad, nullptr);
    tap(edit); // the closed keypad was freed: a new one opens
    ASSERT_NE(gpNumKeyPad, nullptr);
    EXPECT_TRUE(gpNumKeyPad->isVisible());
}

TEST_F(EditTest, PhysicalKeysSignalDigitsOrTypeThemDirectly)
{
    Edit *edit = addEdit(EditIntegerValidator, QRect(10, 10, 150, 40));
    ASSERT_TRUE(showActive(&window));
    edit->setFocus();
    QSignalSpy keys(edit, &Edit::sig_keyPress);
    QSignalSpy dots(edit, &Edit::sig_Dot);
    QTest::keyClick(edit, Qt::Key_4);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Period);
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.at(0).at(0).toInt(), 4);
    EXPECT_EQ(keys.at(1).at(0).toInt(), -1);
    EXPECT_EQ(dots.count(), 1);
    EXPECT_EQ(edit->text(), QString());

    edit->directDigits = true;
    tap(edit);
    ASSERT_NE(gpNumKeyPad, nullptr);
    ASSERT_TRUE(gpNumKeyPad->replaceNext);
    QTest::keyClicks(edit, QStringLiteral("12"));
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_FALSE(gpNumKeyPad->replaceNext);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
}

TEST_F(EditTest, ReturnOpensTheKeyboardOrHidesTheCharacterKeyboard)
{
    Edit *numeric = addEdit(EditIntegerValidator, QRect(10, 10, 150, 40));
    Edit *text = addEdit(EditFullKeyboard | EditTextEntry, QRect(10, 100, 150, 40));
    ASSERT_TRUE(showActive(&window));
    numeric->setFocus();
    QTest::keyClick(numeric, Qt::Key_Return);
    ASSERT_NE(gpNumKeyPad, nullptr);
    EXPECT_TRUE(gpNumKeyPad->isVisible());

    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_NE(gpNumCharInput, nullptr);
    EXPECT_TRUE(gpNumCharInput->isVisible());
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(gpNumCharInput->isVisible());
}

TEST_F(EditTest, CharacterKeyboardTypesErasesAndHides)
{
    Edit *edit = addEdit(EditFullKeyboard | EditTextEntry, QRect(10, 10, 150, 40));
    ASSERT_TRUE(showActive(&window));
    tap(edit);
    NumCharInput *keyboard = gpNumCharInput;
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(keyboard->isVisible());
    EXPECT_EQ(keyboard->parentWidget(), &window);
    EXPECT_EQ(keyboard->pos(), QPoint(10, 55));
    EXPECT_EQ(gpNumKeyPad, nullptr);

    clickKey(keyboard->key(21)); // a
    clickKey(keyboard->key(34)); // b
    clickKey(keyboard->key(10)); // _
    EXPECT_EQ(edit->text(), QStringLiteral("ab_"));
    clickKey(keyboard->key(NumCharInput::kEraseKey));
    clickKey(keyboard->key(NumCharInput::kEraseKey));
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    EXPECT_EQ(edit->cursorPosition(), 0);
    clickKey(keyboard->key(NumCharInput::kEraseKey));
    clickKey(keyboard->key(NumCharInput::kEraseKey));
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_TRUE(edit->hasFocus());

    clickKey(keyboard->key(NumCharInput::kHideKey));
    EXPECT_FALSE(keyboard->isVisible());
}

TEST_F(EditTest, CapsAndSymbolKeysRelabelAndShowingStartsInLowerCase)
{
    NumCharInput *keyboard = gpNumCharInput;
    ASSERT_NE(keyboard, nullptr);
    keyboard->show();
    auto row = [keyboard](int first, int count) {
        QString labels;
        for (int k = first; k < first + count; ++k)
            labels += keyboard->key(k)->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
        return labels;
    };
    EXPECT_EQ(row(11, 10), QStringLiteral("qwertyuiop"));
    clickKey(keyboard->key(NumCharInput::kCapsKey));
    EXPECT_EQ(row(11, 10), QStringLiteral("QWERTYUIOP"));
    EXPECT_EQ(keyboard->key(NumCharInput::kCapsKey)->text(), uiText(159));
    clickKey(keyboard->key(NumCharInput::kSymbolKey));
    EXPECT_EQ(row(11, 10), QStringLiteral("-=[]\\;',./"));
    EXPECT_EQ(row(21, 9), QStringLiteral("@#$%^?*()"));
    EXPECT_EQ(row(30, 7), QStringLiteral("`~!{}:\""));
    EXPECT_EQ(row(0, 11), QStringLiteral("1234567890_"));
    EXPECT_EQ(keyboard->key(NumCharInput::kCapsKey)->text(), uiText(158));
    EXPECT_EQ(keyboard->key(NumCharInput::kSymbolKey)->text(), uiText(442));
    clickKey(keyboard->key(NumCharInput::kSymbolKey));
    EXPECT_EQ(row(11, 10), QStringLiteral("qwertyuiop"));

    clickKey(keyboard->key(NumCharInput::kCapsKey));
    keyboard->hide();
    keyboard->show(); // left in capitals, shown again: lower case
    EXPECT_EQ(row(11, 10), QStringLiteral("qwertyuiop"));
    EXPECT_EQ(keyboard->key(NumCharInput::kSymbolKey)->text(), uiText(441));
    keyboard->hide();
}

TEST_F(EditTest, KeypadLabelsStayChineseWhileTheSharedKeyboardsFollowTheLanguage)
{
    CurrentLanguage = 1;
    NumCharInput characters;
    NumberInput pad;
    NumberKeyPad keypad;
    EXPECT_EQ(keypad.confirmKey()->text(), QStringLiteral("确定"));
    EXPECT_EQ(keypad.eraseKey()->text(), QStringLiteral("退格"));
    EXPECT_EQ(pad.confirmKey()->text(), uiText(121, 1));
    EXPECT_EQ(pad.eraseKey()->text(), uiText(157, 1));
    EXPECT_EQ(characters.key(NumCharInput::kEraseKey)->text(), uiText(157, 1));
    EXPECT_NE(uiText(157, 1), QStringLiteral("退格"));
}

TEST_F(EditTest, KeyIdsOutsideTheKeyboardAreIgnored)
{
    Edit *edit = addEdit(EditFullKeyboard, QRect(10, 10, 150, 40));
    setFocusedEdit(edit);
    edit->setText(QStringLiteral("x"));
    for (int id : {-2, -1, 37, 40, 41, 1000}) {
        SCOPED_TRACE(id);
        gpNumCharInput->setContent(id);
        gpNumberInput->setContent(id);
        NumberKeyPad pad(edit);
        pad.setContent(id);
        EXPECT_EQ(edit->text(), QStringLiteral("x"));
    }
}

TEST_F(EditTest, DestroyedKeyboardsAreMadeAnew)
{
    QPointer<NumCharInput> oldCharacters = gpNumCharInput;
    QPointer<NumberInput> oldPad = gpNumberInput;
    ASSERT_FALSE(oldCharacters.isNull());
    delete gpNumCharInput;
    delete gpNumberInput;
    EXPECT_TRUE(oldCharacters.isNull());
    ASSERT_NE(gpNumCharInput, nullptr);
    ASSERT_NE(gpNumberInput, nullptr);
    EXPECT_FALSE(gpNumCharInput->isVisible());
    EXPECT_EQ(gNumCharInput, gpNumCharInput);

    // Re-parented into a page that closes: it dies with the page, and the
    // next edit still finds a keyboard.
    auto *page = new QWidget;
    page->resize(900, 600);
    auto *edit = new Edit(EditFullKeyboard, page);
    edit->setGeometry(10, 10, 150, 40);
    ASSERT_TRUE(showActive(page));
    tap(edit);
    ASSERT_EQ(gpNumCharInput->parentWidget(), page);
    QPointer<NumCharInput> inPage = gpNumCharInput;
    delete page;
    EXPECT_TRUE(inPage.isNull());
    ASSERT_NE(gpNumCharInput, nullptr);
    EXPECT_EQ(gpNumCharInput->parentWidget(), nullptr);
    EXPECT_EQ(focusedEdit(), nullptr); // the destroyed edit is no longer current

    // With a main window installed the new keyboards live in it, hidden.
    QWidget mainWindow;
    host.keyboardHome = &mainWindow;
    delete gpNumCharInput;
    delete gpNumberInput;
    ASSERT_NE(gpNumCharInput, nullptr);
    ASSERT_NE(gpNumberInput, nullptr);
    EXPECT_EQ(gpNumCharInput->parentWidget(), &mainWindow);
    EXPECT_EQ(gpNumberInput->parentWidget(), &mainWindow);
    EXPECT_TRUE(gpNumCharInput->isHidden());
    host.keyboardHome = nullptr;
    gpNumCharInput->setParent(nullptr);
    gpNumberInput->setParent(nullptr);
}

TEST_F(EditTest, KeypadNeverTypesIntoADestroyedEditAndUnregistersWithItsHost)
{
    auto *page = new QWidget;
    page->resize(900, 600);
    auto *edit = new Edit(EditIntegerValidator, page);
    edit->setGeometry(10, 10, 150, 40);
    ASSERT_TRUE(showActive(page));
    tap(edit);
    QPointer<NumberKeyPad> pad = gpNumKeyPad;
    ASSERT_FALSE(pad.isNull());
    pad->setParent(&window); // the keypad outlives its edit
    delete edit;
    EXPECT_EQ(pad->targetEdit(), nullptr);
    pad->setContent(5);  // no edit: nothing happens
    pad->eraseContent();
    EXPECT_EQ(gpNumKeyPad, pad.data());
    delete page;
    delete pad.data();
    EXPECT_EQ(gpNumKeyPad, nullptr);

    // A host destroyed while its keypad is registered clears the registration.
    auto *second = new QWidget;
    second->resize(900, 600);
    auto *other = new Edit(EditIntegerValidator, second);
    other->setGeometry(10, 10, 150, 40);
    ASSERT_TRUE(showActive(second));
    tap(other);
    ASSERT_NE(gpNumKeyPad, nullptr);
    ASSERT_EQ(gpNumKeyPad->parentWidget(), second);
    delete second;
    EXPECT_EQ(gpNumKeyPad, nullptr);
}

TEST(EditHelpers, CheckBoxesAndNumberEdits)
{
    CheckBox box(nullptr, QStringLiteral("启用"));
    EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(box.font().pointSize(), 28);
    setCheckBoxState(&box, true);
    EXPECT_EQ(box.checkState(), Qt::Checked);
    EXPECT_TRUE(isCheckBoxChecked(&box));
    setCheckBoxState(&box, false);
    EXPECT_FALSE(isCheckBoxChecked(&box));

    QLineEdit edit;
    setEditNumber(&edit, -42);
    EXPECT_EQ(edit.text(), QStringLiteral("-42"));
    EXPECT_EQ(editNumber(&edit), -42);
    for (const char *text : {"", "abc", "12a", "99999999999"}) {
        SCOPED_TRACE(text);
        edit.setText(QString::fromLatin1(text));
        EXPECT_EQ(editNumber(&edit), 0);
    }
}
