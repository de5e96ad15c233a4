#include "widgets/warnbox.h"

#include "widgets/dialogpaint.h"
#include "foundation/globals.h"

#include <QPainter>
#include <QPixmap>
#include <QPushButton>

Warnbox::Warnbox(QWidget *parent)
    : QDialog(parent)
    , m_closeButton(new QPushButton(this))
{
    setGeometry(gScreenWidth / 2 - 300, gScreenHeight / 2 - 210, 600, 420);
    m_closeButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color: red;border-image: url(:/Close.png);}"));
    m_closeButton->setGeometry(540, 0, 60, 60);
    connect(m_closeButton, SIGNAL(clicked()), this, SLOT(acceptDialog()));
    // The window type keeps a box given a parent page a modal window of
    // its own; without it the box would sink into the page as a child.
    setWindowFlags(Qt::Dialog | kDialogWindowFlags);
}

void Warnbox::setText(const QString &text)
{
    m_text = text;
}

void Warnbox::acceptDialog()
{
    close();
}

void Warnbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDialogChrome(painter, width(), height(), QStringLiteral("警告提示"), QSize(96, 33));
    painter.drawPixmap(width() / 2 - 30, height() / 2 - 67, 60, 54, QPixmap(QStringLiteral(":/Warn.png")));
    painter.drawText(QRect(100, 190, 400, 150), Qt::TextWordWrap | Qt::AlignCenter, m_text);
}
