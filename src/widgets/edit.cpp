#include "widgets/edit.h"

#include "foundation/texttable.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"
#include "widgets/widgethost.h"

#include <QApplication>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QtDebug>
#include <limits>

namespace {
constexpr int kKeyboardGap = 5;
constexpr int kScreenBottomClearance = 50;
constexpr int kLiftedExtra = 45;
} // namespace

QPoint keyboardPosition(QPoint editPos, int editHeight, QSize keyboardSize, QSize hostSize, int screenHeight)
{
    int x = editPos.x();
    const int top = editPos.y();
    if (x + keyboardSize.width() > hostSize.width())
        x = hostSize.width() - keyboardSize.width();
    int y = top + editHeight + kKeyboardGap;
    if (y + keyboardSize.height() > screenHeight - kScreenBottomClearance)
        y = y - kLiftedExtra - keyboardSize.height();
    if (y + keyboardSize.height() >= hostSize.height())
        y = top - kKeyboardGap - keyboardSize.height();
    return QPoint(x, y);
}

bool boundedNumber(const QString &text, int low, int high, int *result)
{
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    const qlonglong parsed = trimmed.toLongLong(&ok);
    qlonglong value;
    if (ok)
        value = parsed;
    else // more digits than 64 bits hold: beyond any int range
        value = trimmed.startsWith(QLatin1Char('-')) ? std::numeric_limits<qlonglong>::min()
                                                     : std::numeric_limits<qlonglong>::max();
    *result = int(qBound<qlonglong>(low, value, high));
    return true;
}

Edit::Edit(int flags, QWidget *parent, int styled)
    : QLineEdit(parent)
    , m_flags(flags)
    , m_validator(new QIntValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), this))
{
    (void)styled; // the own style sheet below replaces the bordered look
    if (flags & EditIntegerValidator)
        setValidator(m_validator);
    connect(this, &QLineEdit::textChanged, this, &Edit::SlotRange);
    setStyleSheet(QStringLiteral("QLineEdit{background-color: white;color: black;}"));
}

QWidget *Edit::keyboardHost(QPoint *editPos) const
{
    QPoint pos = this->pos();
    QWidget *host = parentWidget();
    if (m_flags & EditHostGrandparent) {
        if (host) {
            pos += host->pos();
            host = host->parentWidget();
        }
    } else if (m_flags & EditHostGreatGrandparent) {
        for (int step = 0; step < 2 && host; ++step) {
            pos += host->pos();
            host = host->parentWidget();
        }
    }
    if (editPos)
        *editPos = pos;
    return host;
}

bool Edit::event(QEvent *event)
{
    ensureSharedKeyboards();
    switch (event->type()) {
    case QEvent::FocusIn:
        if (echoMode() == QLineEdit::Password) {
            // A password field never keeps the focus, but it stays the edit
            // the keyboards type into.
            clear();
            clearFocus();
            setPlaceholderText(uiText(125));
        }
        setFocusedEdit(this);
        break;
    case QEvent::FocusOut:
        if (focusedEdit() == this)
            setFocusedEdit(nullptr);
        if (gpNumCharInput)
            gpNumCharInput->hide();
        if (gpNumberInput)
            gpNumberInput->hide();
        if (gpNumKeyPad) {
            qInfo("gpNumKeyPad is closed");
            NumberKeyPad *pad = gpNumKeyPad;
            gpNumKeyPad = nullptr;
            pad->close();
        }
        m_keypadOpen = 0;
        emit focusOut();
        break;
    case QEvent::MouseButtonRelease:
        if (focusedEdit() == this)
            openKeyboard();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

void Edit::openKeyboard()
{
    if (m_flags & EditFullKeyboard) {
        m_keyboard = gpNumCharInput;
    } else {
        if (m_keypadOpen == 0 || !m_keyboard) {
            if (gpNumKeyPad) {
                NumberKeyPad *old = gpNumKeyPad;
                gpNumKeyPad = nullptr;
                old->close();
            }
            auto *pad = new NumberKeyPad(this);
            gpNumKeyPad = pad;
            m_keyboard = pad;
            m_keypadOpen = 1;
        }
        if (gpNumberInput)
            gpNumberInput->eraseAll();
    }
    QWidget *keyboard = m_keyboard.data();
    if (!keyboard)
        return;
    QPoint editPos;
    QWidget *host = keyboardHost(&editPos);
    const QSize hostSize = host ? host->size() : widgetHost().screenSize();
    const QPoint at = keyboardPosition(editPos, height(), keyboard->size(), hostSize,
                                       widgetHost().screenSize().height());
    if (keyboard->parentWidget() != host)
        keyboard->setParent(host);
    keyboard->move(at);
    keyboard->show();
    keyboard->raise();
}

void Edit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == 46 || key == 13)
        emit sig_Dot();
    if (key == Qt::Key_Return) {
        if (gpNumCharInput && gpNumCharInput->isVisible()) {
            gpNumCharInput->HideUpdate();
        } else if (gpNumberInput && gpNumberInput->isVisible()) {
            // the shared pad takes care of itself
        } else {
            QMouseEvent tap(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
            QApplication::sendEvent(this, &tap);
        }
        return;
    }
    const bool digit = key >= Qt::Key_0 && key <= Qt::Key_9;
    if (!directDigits) {
        if (digit) {
            emit sig_keyPress(key - Qt::Key_0);
            return;
        }
        if (key == Qt::Key_Backspace) {
            emit sig_keyPress(-1);
            return;
        }
    } else if (digit) {
        // Typed past the validator: a service code is longer than an int.
        setText(text() + QChar('0' + (key - Qt::Key_0)));
        setCursorPosition(text().length());
        if (gpNumKeyPad)
            gpNumKeyPad->replaceNext = false;
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void Edit::SlotRange(const QString &text)
{
    if (minValue == -1 || maxValue == -1)
        return;
    if (minValue > maxValue)
        std::swap(minValue, maxValue);
    int bounded = 0;
    if (!boundedNumber(text, minValue, maxValue, &bounded))
        return;
    if (allowZero && text.trimmed() == QLatin1String("0"))
        return;
    const QString shown = QString::number(bounded);
    if (shown != text)
        setText(shown);
}

void Edit::addContent(const QString &key, bool replace)
{
    const QByteArray latin = key.toLatin1();
    if (latin.isEmpty())
        return;
    const QChar c = QChar::fromLatin1(latin.at(0));
    setText(replace ? QString(c) : text() + c);
    setCursorPosition(text().length());
}

void Edit::eraseContent(bool *emptied)
{
    QString current = text();
    if (!current.isEmpty())
        current.chop(1);
    setText(current);
    if (current.isEmpty() && emptied)
        *emptied = true;
    setCursorPosition(text().length());
}

CheckBox::CheckBox(QWidget *parent, const QString &text)
    : QCheckBox(text, parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::yellow);
    setPalette(pal);
    setFont(QFont(QStringLiteral("SimHei"), 28));
}

void setCheckBoxState(QCheckBox *box, bool on)
{
    if (box)
        box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool isCheckBoxChecked(QCheckBox *box)
{
    return box && box->checkState() == Qt::Checked;
}

void setEditNumber(QLineEdit *edit, int value)
{
    if (edit)
        edit->setText(QString::number(value));
}

int editNumber(QLineEdit *edit)
{
    if (!edit)
        return 0;
    bool ok = false;
    const int value = edit->text().toInt(&ok, 10);
    return ok ? value : 0;
}
