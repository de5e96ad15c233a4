#include "widgets/keyboards.h"

#include "foundation/texttable.h"
#include "widgets/edit.h"
#include "widgets/widgethost.h"
#include "widgets/widgetkit.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

NumCharInput *gpNumCharInput = nullptr;
NumberInput *gpNumberInput = nullptr;
NumberKeyPad *gpNumKeyPad = nullptr;

namespace {
const QString kDigitRow = QStringLiteral("1234567890_");
const QString kLowerRows[3] = {QStringLiteral("qwertyuiop"), QStringLiteral("asdfghjkl"), QStringLiteral("zxcvbnm")};
const QString kUpperRows[3] = {QStringLiteral("QWERTYUIOP"), QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM")};
const QString kPunctuationRows[3] = {QStringLiteral("-=[]\\;',./"), QStringLiteral("@#$%^?*()"),
                                     QStringLiteral("`~!{}:\"")};

// The key's label as typed: its first Latin-1 character, or nothing.
QString keyCharacter(const QAbstractButton *key)
{
    if (!key)
        return QString();
    const QByteArray latin = key->text().toLatin1();
    return latin.isEmpty() ? QString() : QString(QChar::fromLatin1(latin.at(0)));
}

// A button text shows '&' only when doubled.
QString keyLabel(QChar c)
{
    return c == QLatin1Char('&') ? QStringLiteral("&&") : QString(c);
}

ColorButton *makeKey(const QString &label, QWidget *parent, QRect geometry)
{
    auto *key = new ColorButton(label, parent);
    key->setFocusPolicy(Qt::NoFocus);
    key->setGeometry(geometry);
    return key;
}
} // namespace

void paintKeyboardBackground(QWidget *keyboard, QPaintEvent *event)
{
    QPainter painter(keyboard);
    painter.fillRect(event->rect(), QColor(255, 251, 240, 200));
    painter.setPen(QColor(QStringLiteral("#191532")));
    painter.drawRect(0, 0, keyboard->width() - 1, keyboard->height() - 1);
}

// ---------------------------------------------------------------- NumCharInput

NumCharInput::NumCharInput(QWidget *parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_keyGroup(new QButtonGroup(this))
{
    setGeometry(0, 0, 785, 295);
    setFocusPolicy(Qt::NoFocus);
    const int w = width();
    for (int k = 0; k < 11; ++k)
        m_keys[k] = makeKey(QString(kDigitRow.at(k)), this, QRect(10 + 70 * k, 10, 65, 65));
    for (int k = 0; k < 10; ++k)
        m_keys[11 + k] = makeKey(QString(kLowerRows[0].at(k)), this, QRect(42 + 70 * k, 80, 65, 65));
    for (int k = 0; k < 9; ++k)
        m_keys[21 + k] = makeKey(QString(kLowerRows[1].at(k)), this, QRect(62 + 70 * k, 150, 65, 65));
    for (int k = 0; k < 7; ++k)
        m_keys[30 + k] = makeKey(QString(kLowerRows[2].at(k)), this, QRect(106 + 70 * k, 220, 65, 65));
    m_keys[kSymbolKey] = makeKey(uiText(441), this, QRect(w - 90, 150, 80, 65));
    m_keys[kCapsKey] = makeKey(uiText(158), this, QRect(10, 220, 80, 65));
    m_keys[kEraseKey] = makeKey(uiText(157), this, QRect(w - 180, 220, 80, 65));
    m_keys[kHideKey] = makeKey(uiText(121), this, QRect(w - 90, 220, 80, 65));
    for (int id = 0; id < kCharacterKeys; ++id)
        m_keyGroup->addButton(m_keys[id], id);
    connect(m_keyGroup, &QButtonGroup::idClicked, this, &NumCharInput::setContent);
    connect(m_keys[kSymbolKey], &QPushButton::clicked, this, &NumCharInput::SlotChgChar_Punc);
    connect(m_keys[kCapsKey], &QPushButton::clicked, this, &NumCharInput::SlotCap);
    connect(m_keys[kEraseKey], &QPushButton::clicked, this, &NumCharInput::eraseContent);
    connect(m_keys[kHideKey], &QPushButton::clicked, this, &NumCharInput::HideUpdate);
    hide();
}

NumCharInput::~NumCharInput()
{
    if (gpNumCharInput == this)
        gpNumCharInput = nullptr;
}

ColorButton *NumCharInput::key(int index) const
{
    return index >= 0 && index < kKeys ? m_keys[index] : nullptr;
}

void NumCharInput::setContent(int id)
{
    if (id < 0 || id >= kCharacterKeys)
        return;
    Edit *edit = focusedEdit();
    const QString c = keyCharacter(m_keys[id]);
    if (!edit || c.isEmpty())
        return;
    edit->setText(edit->text() + c);
    edit->setCursorPosition(edit->text().length());
}

void NumCharInput::eraseContent()
{
    Edit *edit = focusedEdit();
    if (!edit)
        return;
    QString text = edit->text();
    text.chop(1);
    edit->setText(text);
    edit->setCursorPosition(qMax(0, text.length() - 1));
}

void NumCharInput::HideUpdate()
{
    if (!isVisible())
        return;
    hide();
    if (QWidget *parent = parentWidget())
        parent->update();
}

void NumCharInput::setRows(const QString &row1, const QString &row2, const QString &row3)
{
    const QString *rows[3] = {&row1, &row2, &row3};
    const int first[3] = {11, 21, 30};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < rows[r]->size(); ++k) {
            ColorButton *key = m_keys[first[r] + k];
            key->setText(keyLabel(rows[r]->at(k)));
            key->update();
        }
    }
}

void NumCharInput::SlotCap()
{
    if (m_keys[kCapsKey]->text() == uiText(158)) {
        setRows(kUpperRows[0], kUpperRows[1], kUpperRows[2]);
        m_keys[kSymbolKey]->setText(uiText(441));
        m_keys[kCapsKey]->setText(uiText(159));
    } else {
        setRows(kLowerRows[0], kLowerRows[1], kLowerRows[2]);
        m_keys[kSymbolKey]->setText(uiText(441));
        m_keys[kCapsKey]->setText(uiText(158));
    }
}

void NumCharInput::SlotChgChar_Punc()
{
    if (m_keys[kSymbolKey]->text() == uiText(441)) {
        setRows(kPunctuationRows[0], kPunctuationRows[1], kPunctuationRows[2]);
        m_keys[kSymbolKey]->setText(uiText(442));
    } else {
        setRows(kLowerRows[0], kLowerRows[1], kLowerRows[2]);
        m_keys[kSymbolKey]->setText(uiText(441));
    }
    m_keys[kCapsKey]->setText(uiText(158));
}

void NumCharInput::paintEvent(QPaintEvent *event)
{
    paintKeyboardBackground(this, event);
}

void NumCharInput::showEvent(QShowEvent *event)
{
    m_keys[kSymbolKey]->setText(uiText(442));
    m_keys[kCapsKey]->setText(uiText(158));
    SlotChgChar_Punc();
    QWidget::showEvent(event);
}

void NumCharInput::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void NumCharInput::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// ----------------------------------------------------------------- NumberInput

NumberInput::NumberInput(QWidget *parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_keyGroup(new QButtonGroup(this))
{
    setGeometry(0, 0, 427, 230);
    setFocusPolicy(Qt::NoFocus);
    const int xs[4] = {5, 110, 215, 320};
    const int ys[3] = {5, 80, 155};
    const QString labels = QStringLiteral("1234567890");
    for (int id = 0; id < 10; ++id) {
        auto *key = makeKey(QString(labels.at(id)), this, QRect(xs[id % 4], ys[id / 4], 100, 70));
        m_keyGroup->addButton(key, id);
    }
    m_eraseKey = makeKey(uiText(157), this, QRect(xs[2], ys[2], 100, 70));
    m_confirmKey = makeKey(uiText(121), this, QRect(xs[3], ys[2], 100, 70));
    connect(m_keyGroup, &QButtonGroup::idClicked, this, &NumberInput::setContent);
    connect(m_eraseKey, &QPushButton::clicked, this, &NumberInput::eraseContent);
    connect(m_confirmKey, &QPushButton::clicked, this, &NumberInput::HideUpdate);
    hide();
}

NumberInput::~NumberInput()
{
    if (gpNumberInput == this)
        gpNumberInput = nullptr;
}

void NumberInput::eraseAll()
{
    if (Edit *edit = focusedEdit()) {
        edit->setText(QString());
        edit->setCursorPosition(0);
    }
    replaceNext = true;
}

void NumberInput::setContent(int id)
{
    Edit *edit = focusedEdit();
    const QString c = keyCharacter(m_keyGroup->button(id));
    if (!edit || c.isEmpty())
        return;
    edit->addContent(c, replaceNext);
    replaceNext = false;
}

void NumberInput::eraseContent()
{
    if (Edit *edit = focusedEdit())
        edit->eraseContent(&replaceNext);
}

void NumberInput::HideUpdate()
{
    if (isVisible())
        hide();
}

void NumberInput::paintEvent(QPaintEvent *event)
{
    paintKeyboardBackground(this, event);
}

void NumberInput::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void NumberInput::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

// ---------------------------------------------------------------- NumberKeyPad

NumberKeyPad::NumberKeyPad(QWidget *parent)
    : QWidget(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
    , m_keyGroup(new QButtonGroup(this))
    , m_targetEdit(qobject_cast<Edit *>(parent))
{
    // A closed keypad is never shown again; a new tap makes a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(427, 230);
    setFocusPolicy(Qt::NoFocus);
    for (int d = 1; d <= 9; ++d) {
        auto *key = makeKey(QString::number(d), this,
                            QRect(5 + 106 * ((d - 1) % 4), 5 + 76 * ((d - 1) / 4), 100, 70));
        m_keyGroup->addButton(key, d);
    }
    m_keyGroup->addButton(makeKey(QStringLiteral("0"), this, QRect(111, 157, 100, 70)), 0);
    m_eraseKey = makeKey(QStringLiteral("退格"), this, QRect(217, 157, 100, 70));
    m_confirmKey = makeKey(QStringLiteral("确定"), this, QRect(323, 157, 100, 70));
    connect(m_keyGroup, &QButtonGroup::idClicked, this, &NumberKeyPad::setContent);
    connect(m_eraseKey, &QPushButton::clicked, this, &NumberKeyPad::eraseContent);
    connect(m_confirmKey, &QPushButton::clicked, this, &NumberKeyPad::HideUpdate);
}

Edit *NumberKeyPad::targetEdit() const
{
    return m_targetEdit.data();
}

NumberKeyPad::~NumberKeyPad()
{
    if (gpNumKeyPad == this)
        gpNumKeyPad = nullptr;
}

void NumberKeyPad::setContent(int id)
{
    Edit *edit = m_targetEdit.data();
    const QString c = keyCharacter(m_keyGroup->button(id));
    if (!edit || c.isEmpty())
        return;
    edit->addContent(c, replaceNext);
    replaceNext = false;
}

void NumberKeyPad::eraseContent()
{
    if (Edit *edit = m_targetEdit.data())
        edit->eraseContent(&replaceNext);
}

void NumberKeyPad::HideUpdate()
{
    Edit *edit = focusedEdit();
    if (edit && edit->hasFocus())
        edit->clearFocus();
    if (isVisible())
        close();
}

void NumberKeyPad::paintEvent(QPaintEvent *event)
{
    paintKeyboardBackground(this, event);
}
