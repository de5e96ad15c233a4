#include "widgets/inputbox.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "widgets/dialogbuttons.h"
#include "widgets/dialogpaint.h"
#include "widgets/edit.h"
#include "widgets/sharedinputs.h"
#include "widgets/widgethost.h"

#include <QPainter>

namespace {
const QString kServiceCode = QStringLiteral("5927");

inputbox::Clock &installedClock()
{
    static inputbox::Clock current;
    return current;
}

QDateTime now()
{
    return installedClock() ? installedClock()() : QDateTime::currentDateTime();
}
} // namespace

QString serviceCodeText(bool passwordEnabled, const QDateTime &now)
{
    if (!passwordEnabled)
        return kServiceCode;
    return kServiceCode + now.toString(QStringLiteral("MMddhh"));
}

int passwordLevel(const QString &entry, bool passwordEnabled, const QString &userPassword, const QDateTime &now)
{
    if (entry == serviceCodeText(passwordEnabled, now))
        return 2;
    if (entry == userPassword)
        return 1;
    return 0;
}

inputbox::Clock inputbox::setClock(Clock clock)
{
    Clock previous = installedClock();
    installedClock() = std::move(clock);
    return previous;
}

inputbox::inputbox(int flags, QWidget *parent)
    : QDialog(parent)
{
    const QSize screen = widgetHost().screenSize();
    setGeometry(screen.width() / 2 - 375, screen.height() / 2 - 275, 750, 550);
    m_entry = new Edit(flags | EditTextEntry, this, 1);
    m_entry->directDigits = true;
    m_entry->setPlaceholderText(QStringLiteral("请输入密码"));
    m_entry->setGeometry(100, 230, 550, 60);
    m_entry->setFont(QFont(QStringLiteral("SimHei"), 18));
    m_entry->setEchoMode(QLineEdit::Password);
    setObjectName(QStringLiteral("inputbox"));

    m_cancelButton = new cancelbtn(this);
    m_okButton = new okbtn(this);
    const int w = 750;
    const int h = 550;
    m_cancelButton->setGeometry((w - 30) / 2 - 135, (h + 240) / 2, 135, 60);
    m_okButton->setGeometry((w + 30) / 2, (h + 240) / 2, 135, 60);
    connect(m_okButton, &QPushButton::clicked, this, &inputbox::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &inputbox::reject);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
}

inputbox::~inputbox()
{
    if (gPasswordBox == this)
        gPasswordBox = nullptr;
}

void inputbox::accept()
{
    const QString entered = m_entry->text();
    const SysParam *settings = gSysParam;
    const bool passwordEnabled = settings && settings->passwordEnabled != 0;
    const QString userPassword = settings ? settings->passwordText() : QString();
    // Without a settings record there is no user password to match, not
    // even an empty one.
    int level = passwordLevel(entered, passwordEnabled, userPassword, now());
    if (!settings && level == 1)
        level = 0;
    widgetHost().setAccessLevel(level);
    if (level > 0) {
        m_entry->setPlaceholderText(uiText(125));
        QDialog::accept();
        return;
    }
    m_entry->clear();
    m_entry->setPlaceholderText(uiText(357));
}

void inputbox::reject()
{
    m_entry->clear();
    QDialog::reject();
}

bool inputbox::event(QEvent *event)
{
    return QDialog::event(event);
}

void inputbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDialogChrome(painter, width(), height(), QStringLiteral("输入框"), QSize(72, 32));
    painter.drawText(QPoint(100, 200), QStringLiteral("请输入密码"));
}
