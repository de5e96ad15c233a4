#pragma once
// The on-screen keyboards: NumCharInput (digits, letters, punctuation) for
// text, NumberKeyPad (made for the numeric edit that was tapped) and the
// shared NumberInput whose eraseAll starts every numeric entry. Keys never
// take the focus, so the edit being typed into keeps it. GUI thread only.
#include <QPointer>
#include <QWidget>

class ColorButton;
class Edit;
class QButtonGroup;

class NumCharInput;
class NumberInput;
class NumberKeyPad;

// The shared instances. Each destructor clears its global; a destroyed
// keyboard is made anew (see createSharedInputs in widgets/sharedinputs.h).
extern NumCharInput *gpNumCharInput;
extern NumberInput *gpNumberInput;
// The registered (open) keypad; null when none. A keypad that is destroyed
// while registered clears it.
extern NumberKeyPad *gpNumKeyPad;

// The three keyboards fill their background pale and outline it.
void paintKeyboardBackground(QWidget *keyboard, QPaintEvent *event);

class NumCharInput : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCharacterKeys = 37;
    static constexpr int kKeys = 41;
    static constexpr int kSymbolKey = 37;
    static constexpr int kCapsKey = 38;
    static constexpr int kEraseKey = 39;
    static constexpr int kHideKey = 40;

    explicit NumCharInput(QWidget *parent = nullptr);
    ~NumCharInput() override;

    ColorButton *key(int index) const;
    QButtonGroup *keyGroup() const { return m_keyGroup; }

public slots:
    void setContent(int id);
    void eraseContent();
    void HideUpdate();
    void SlotCap();
    void SlotChgChar_Punc();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setRows(const QString &row1, const QString &row2, const QString &row3);

    QButtonGroup *m_keyGroup;
    ColorButton *m_keys[kKeys] = {};
};

class NumberInput : public QWidget
{
    Q_OBJECT
public:
    explicit NumberInput(QWidget *parent = nullptr);
    ~NumberInput() override;

    bool replaceNext = true;
    QButtonGroup *keyGroup() const { return m_keyGroup; }
    ColorButton *confirmKey() const { return m_confirmKey; }
    ColorButton *eraseKey() const { return m_eraseKey; }

public slots:
    void eraseAll();
    void setContent(int id);
    void eraseContent();
    // The pad is never shown by the edits; should anything show it, this hides it.
    void HideUpdate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QButtonGroup *m_keyGroup;
    ColorButton *m_confirmKey;
    ColorButton *m_eraseKey;
};

class NumberKeyPad : public QWidget
{
    Q_OBJECT
public:
    // The keypad types into parent when parent is an Edit. It deletes itself
    // once closed.
    explicit NumberKeyPad(QWidget *parent = nullptr);
    ~NumberKeyPad() override;

    // The next digit replaces the edit's text instead of extending it.
    bool replaceNext = true;
    Edit *targetEdit() const;
    QButtonGroup *keyGroup() const { return m_keyGroup; }
    ColorButton *confirmKey() const { return m_confirmKey; }
    ColorButton *eraseKey() const { return m_eraseKey; }

public slots:
    void setContent(int id);
    void eraseContent();
    void HideUpdate();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QButtonGroup *m_keyGroup;
    ColorButton *m_confirmKey;
    ColorButton *m_eraseKey;
    // The edit may die first (its page closes while the keypad lives on in
    // the host): its keys then do nothing.
    QPointer<Edit> m_targetEdit;
};
