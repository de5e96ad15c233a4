#include "widgets/editbox.h"

#include "widgets/keyboards.h"
#include "widgets/widgetkit.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QtDebug>

int boundBoxValue(qint64 value, int minValue, int maxValue, bool allowZero)
{
    if (value < minValue)
        return (value == 0 && allowZero) ? 0 : minValue;
    if (value > maxValue)
        return maxValue;
    return int(value);
}

QString boxValueText(int value, int displayMode, int divisor)
{
    if (displayMode == 0)
        return QString::number(value);
    if (displayMode == 2)
        return QString::number(double(value) / double(divisor), 'g', 6);
    return QString();
}

// ------------------------------------------------------------------ EditParam

EditParam::EditParam(int flags, const QString &suffix, EditBox *owner)
    : Edit(flags, owner, 1)
    , m_owner(owner)
{
    if (!suffix.isEmpty()) {
        m_suffixLabel = new QLabel(suffix, this);
        m_suffixLabel->setFixedSize(suffix.length() * m_charWidth + 10, 35);
        m_suffixLabel->setAlignment(Qt::AlignCenter);
        m_suffixLabel->setStyleSheet(
            QStringLiteral("color: #2687F2;font-family: SimHei;font-size: 18px;background-color: transparent"));
        const QMargins margins = textMargins();
        setTextMargins(margins.left(), margins.top(), m_suffixLabel->width(), margins.bottom());
        connect(this, &QLineEdit::textChanged, this, &EditParam::ChangeLabelP);
        ChangeLabelP(text());
    }
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
}

void EditParam::ChangeLabelP(const QString &text)
{
    if (!m_suffixLabel)
        return;
    const int n = text.length();
    m_labelX = (int(n * 27 * 0.5) + width() - m_suffixLabel->width()) / 2;
    const int y = (height() - m_suffixLabel->height()) / 2;
    m_suffixLabel->move(m_labelX, y);
}

void EditParam::addContent(const QString &key, bool replace)
{
    bool ok = false;
    const int digit = key.toInt(&ok);
    if (!ok)
        return;
    const qint64 base = replace ? 0 : qint64(m_owner->value()) * 10;
    m_owner->enterValue(base + digit);
}

void EditParam::eraseContent(bool *)
{
    m_owner->enterValue(m_owner->value() / 10);
}

// -------------------------------------------------------------------- EditBox

EditBox::EditBox(int min, int max, QWidget *parent, const QString &label, const QString &suffix, int displayMode,
                 int divisor)
    : QWidget(parent)
    , m_minValue(qMin(min, max))
    , m_maxValue(qMax(min, max))
    , m_divisor(divisor > 0 ? divisor : 1)
    , m_displayMode(displayMode)
    , m_labelText(label)
{
    m_value = boundBoxValue(0, m_minValue, m_maxValue, false);

    m_label = new QLabel(label, this);
    m_label->setFixedSize(120, 50);
    m_label->setFont(QFont(QStringLiteral("SimHei"), 27));
    setLabelColor(Qt::yellow);
    m_label->setAlignment(Qt::AlignCenter);

    auto stepText = [this](const char *sign, int step) {
        return QStringLiteral("%1 %2").arg(QLatin1String(sign)).arg(double(step) / m_divisor, 0, 'g', 6);
    };
    m_minusFiveButton = new ColorButton(stepText("-", 5), this);
    m_minusOneButton = new ColorButton(stepText("-", 1), this);
    m_plusOneButton = new ColorButton(stepText("+", 1), this);
    m_plusFiveButton = new ColorButton(stepText("+", 5), this);
    for (ColorButton *button : {m_minusFiveButton, m_minusOneButton, m_plusOneButton, m_plusFiveButton}) {
        button->setFixedSize(130, 50);
        setButtonAutoRepeat(button);
    }
    connect(m_minusFiveButton, &QPushButton::clicked, this, &EditBox::SubFive);
    connect(m_minusOneButton, &QPushButton::clicked, this, &EditBox::SubOne);
    connect(m_plusOneButton, &QPushButton::clicked, this, &EditBox::AddOne);
    connect(m_plusFiveButton, &QPushButton::clicked, this, &EditBox::AddFive);

    m_edit = new EditParam(EditIntegerValidator | EditHostGrandparent, suffix, this);
    m_edit->setFixedSize(150, 50);
    m_edit->setFrame(true);
    m_edit->setFont(QFont(QStringLiteral("SimHei"), 27));
    m_edit->minValue = m_minValue;
    m_edit->maxValue = m_maxValue;
    m_edit->validator()->setRange(m_minValue, m_maxValue);
    m_edit->ChangeLabelP(m_edit->text());
    connect(m_edit, &Edit::sig_keyPress, this, &EditBox::keyBoardValue);
    connect(m_edit, &Edit::focusOut, this, &EditBox::CheckRange);

    m_layout = new QHBoxLayout(this);
    m_layout->addWidget(m_label);
    m_layout->addWidget(m_minusFiveButton);
    m_layout->addWidget(m_minusOneButton);
    m_layout->addWidget(m_edit);
    m_layout->addWidget(m_plusOneButton);
    m_layout->addWidget(m_plusFiveButton);
    m_layout->setSpacing(10);
    m_layout->setContentsMargins(40, 0, 0, 0);
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void EditBox::enterValue(qint64 raw)
{
    m_value = boundBoxValue(raw, m_minValue, m_maxValue, m_allowZero);
    CheckRange();
}

void EditBox::CheckRange()
{
    m_value = boundBoxValue(m_value, m_minValue, m_maxValue, m_allowZero);
    show(m_value);
    emit valueChanged(m_value);
}

void EditBox::show(int value)
{
    const QString text = boxValueText(value, m_displayMode, m_divisor);
    if (!text.isNull())
        m_edit->setText(text);
}

void EditBox::AddOne()
{
    enterValue(qint64(m_value) + 1);
}

void EditBox::SubOne()
{
    enterValue(qint64(m_value) - 1);
}

void EditBox::AddFive()
{
    enterValue(qint64(m_value) + 5);
}

void EditBox::SubFive()
{
    enterValue(qint64(m_value) - 5);
}

void EditBox::setInputValue(int v)
{
    m_value = boundBoxValue(v, m_minValue, m_maxValue, m_allowZero);
}

void EditBox::setValue(int v)
{
    enterValue(v);
}

void EditBox::setValue()
{
    show(m_value);
}

void EditBox::keyBoardValue(int digit)
{
    if (digit < -1 || digit > 9)
        return;
    const bool replace = gpNumKeyPad && gpNumKeyPad->replaceNext;
    qInfo() << "keyBoardValue replaceNext:" << replace;
    const qint64 base = replace ? 0 : m_value;
    enterValue(digit == -1 ? base / 10 : base * 10 + digit);
    if (gpNumKeyPad)
        gpNumKeyPad->replaceNext = false;
}

void EditBox::setText(const QString &text)
{
    m_label->setText(text);
}

void EditBox::setSampleShow()
{
    for (ColorButton *button : {m_minusFiveButton, m_minusOneButton, m_plusOneButton, m_plusFiveButton})
        button->hide();
}

void EditBox::setLabelColor(const QColor &colour)
{
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, colour);
    m_label->setPalette(pal);
}

void EditBox::setRange(int min, int max)
{
    m_minValue = qMin(min, max);
    m_maxValue = qMax(min, max);
    m_edit->minValue = m_minValue;
    m_edit->maxValue = m_maxValue;
    m_edit->validator()->setRange(m_minValue, m_maxValue);
    // The stored value follows silently; the next CheckRange shows it.
    m_value = boundBoxValue(m_value, m_minValue, m_maxValue, m_allowZero);
}

void EditBox::setAllowZero(bool allow)
{
    m_allowZero = allow;
    m_edit->allowZero = allow;
}
