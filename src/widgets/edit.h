#pragma once
// The line edit of the whole touch interface: it knows which on-screen
// keyboard a tap opens, where to put it, and how to keep an integer text
// inside a range. Physical keys are handled too. GUI thread only.
#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QIntValidator;

// Bits given to every Edit at construction.
enum EditFlags {
    EditIntegerValidator = 1, // only integer text can be typed
    EditFullKeyboard = 2,     // a tap opens NumCharInput instead of a keypad
    EditTextEntry = 4,        // marks password and text fields; no behaviour here
    EditHostGrandparent = 8,  // keyboard lives in the grandparent
    EditHostGreatGrandparent = 0x10, // keyboard lives in the great-grandparent (ignored with 8)
};

// Where a keyboard of keyboardSize opens for an edit whose top-left corner is
// editPos (in host coordinates) and whose height is editHeight: 5 pixels below
// the edit, kept inside the host's width, lifted when it would come within 50
// pixels of the screen's bottom edge, and put 5 pixels above the edit when it
// would reach the host's bottom.
QPoint keyboardPosition(QPoint editPos, int editHeight, QSize keyboardSize, QSize hostSize, int screenHeight);

// Reads text as a base-10 integer and bounds it into [low, high]. A run of
// digits (with an optional sign) too long for an int is still a number: it
// is bounded like any other. Returns false for text that is no number.
bool boundedNumber(const QString &text, int low, int high, int *result);

class Edit : public QLineEdit
{
    Q_OBJECT
public:
    Edit(int flags, QWidget *parent = nullptr, int styled = 1);

    int flags() const { return m_flags; }
    QWidget *keyboard() const { return m_keyboard.data(); }
    QIntValidator *validator() const { return m_validator; }
    int keypadOpen() const { return m_keypadOpen; }
    // The widget the keyboard of this edit opens in and the edit's position
    // translated into it (see EditFlags 8 and 0x10).
    QWidget *keyboardHost(QPoint *editPos = nullptr) const;

    // -1 in either bound switches the range off.
    int minValue = -1;
    int maxValue = -1;
    // A text of 0 passes the range (where 0 means off, below the minimum).
    bool allowZero = false;
    // Digits of a physical keyboard go straight into the text (password fields).
    bool directDigits = false;

public slots:
    void SlotRange(const QString &text);
    // A keyboard key: its first Latin-1 character replaces the text or is appended.
    virtual void addContent(const QString &key, bool replace);
    // The last character goes; *emptied := true when nothing is left.
    virtual void eraseContent(bool *emptied);

signals:
    void sig_Dot();
    void sig_keyPress(int keyNum);
    void focusOut();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void openKeyboard();

    int m_flags;
    QPointer<QWidget> m_keyboard;
    QIntValidator *m_validator;
    int m_keypadOpen = 0;
};

// The check box of the settings pages: yellow text, "SimHei" 28.
class CheckBox : public QCheckBox
{
    Q_OBJECT
public:
    CheckBox(QWidget *parent, const QString &text);
};

void setCheckBoxState(QCheckBox *box, bool on);
bool isCheckBoxChecked(QCheckBox *box);
void setEditNumber(QLineEdit *edit, int value);
// The text as a base-10 int; 0 when it is not one.
int editNumber(QLineEdit *edit);
