#pragma once
// The value box of the settings pages: caption, -5 / -1 steps, a keypad edit,
// +1 / +5 steps. The box holds its value only in value(); the edit's text is
// its display. Whatever arrives (keys, steps, setters, a new range), value()
// stays inside [min, max] (or 0 where allowZero says 0 means off), so a
// settings page never stores a value outside the declared range.
#include "widgets/edit.h"

#include <QColor>
#include <QString>
#include <QWidget>

class ColorButton;
class EditBox;
class QHBoxLayout;
class QLabel;

// The value CheckRange leaves: below min gives min (0 stays 0 when
// allowZero), above max gives max. Works on 64 bits so that steps and typed
// digits never overflow on the way.
int boundBoxValue(qint64 value, int minValue, int maxValue, bool allowZero);
// The display text: mode 0 the integer, mode 2 value / divisor ('g', 6).
// Other modes: a null string (the text is left alone).
QString boxValueText(int value, int displayMode, int divisor);

class EditParam : public Edit
{
    Q_OBJECT
public:
    EditParam(int flags, const QString &suffix, EditBox *owner);

    EditBox *owner() const { return m_owner; }
    QLabel *suffixLabel() const { return m_suffixLabel; }
    int labelX() const { return m_labelX; }
    // Pixels per suffix character the label is sized by.
    int charWidth() const { return m_charWidth; }

public slots:
    void ChangeLabelP(const QString &text);
    // Keypad keys change the box's value, not the text.
    void addContent(const QString &key, bool replace) override;
    void eraseContent(bool *emptied) override;

private:
    EditBox *m_owner;
    QLabel *m_suffixLabel = nullptr;
    int m_charWidth = 16;
    int m_labelX = 0;
};

class EditBox : public QWidget
{
    Q_OBJECT
public:
    EditBox(int min, int max, QWidget *parent, const QString &label, const QString &suffix = QString(),
            int displayMode = 0, int divisor = 1);

    void setRange(int min, int max);
    void setAllowZero(bool allow);
    int minValue() const { return m_minValue; }
    int maxValue() const { return m_maxValue; }
    bool allowZero() const { return m_allowZero; }
    int divisor() const { return m_divisor; }

    EditParam *edit() const { return m_edit; }
    QLabel *label() const { return m_label; }
    ColorButton *plusOneButton() const { return m_plusOneButton; }
    ColorButton *minusOneButton() const { return m_minusOneButton; }
    ColorButton *plusFiveButton() const { return m_plusFiveButton; }
    ColorButton *minusFiveButton() const { return m_minusFiveButton; }

    // Used by EditParam: the value before bounding, taken through CheckRange.
    void enterValue(qint64 raw);

public slots:
    void AddOne();
    void SubOne();
    void AddFive();
    void SubFive();
    int value() const { return m_value; }
    // Stores v bounded into the range, silently: no display, no signal.
    void setInputValue(int v);
    void setValue(int v);
    // Shows the value by the display mode; no signal.
    void setValue();
    void keyBoardValue(int digit);
    void CheckRange();
    void setText(const QString &text);
    int getType() const { return m_displayMode; }
    void setSampleShow();
    void setLabelColor(const QColor &colour);

signals:
    void valueChanged(int value);

private:
    void show(int value);

    EditParam *m_edit;
    ColorButton *m_plusOneButton;
    ColorButton *m_minusOneButton;
    ColorButton *m_plusFiveButton;
    ColorButton *m_minusFiveButton;
    QLabel *m_label;
    QHBoxLayout *m_layout;
    int m_minValue;
    int m_maxValue;
    int m_value = 0;
    bool m_allowZero = false;
    int m_divisor;
    int m_displayMode;
    QString m_labelText;
};
