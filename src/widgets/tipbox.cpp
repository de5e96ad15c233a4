#include "widgets/tipbox.h"

#include "widgets/dialogbuttons.h"
#include "widgets/dialogpaint.h"
#include "foundation/globals.h"

#include <QPainter>

tipbox::tipbox(int buttons, QWidget *parent, int width, int height)
    : QDialog(parent)
{
    setGeometry(gScreenWidth / 2 - width / 2, gScreenHeight / 2 - height / 2, width, height);
    if (buttons != 0) {
        auto *ok = new okbtn(this);
        const int top = (height + 240) / 2;
        if (buttons == 2) {
            auto *cancel = new cancelbtn(this);
            cancel->setGeometry((width - 30) / 2 - 135, top, 135, 60);
            ok->setGeometry((width + 30) / 2, top, 135, 60);
            connect(cancel, SIGNAL(clicked()), this, SLOT(rejectDialog()));
        } else {
            ok->setGeometry(width / 2 - 67, top, 135, 60);
        }
        connect(ok, SIGNAL(clicked()), this, SLOT(acceptDialog()));
    }
    // The window type keeps a box given a parent page a modal window of
    // its own; without it the box would sink into the page as a child.
    setWindowFlags(Qt::Dialog | kDialogWindowFlags);
}

void tipbox::setText(const QString &text)
{
    m_text = text;
}

void tipbox::acceptDialog()
{
    accept();
}

void tipbox::rejectDialog()
{
    reject();
}

void tipbox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintDialogChrome(painter, width(), height(), QStringLiteral("提示"), QSize(48, 32));
    painter.drawText(QRect((width() - 400) / 2, (height() - 300) / 2, 400, 300),
                     Qt::TextWordWrap | Qt::AlignCenter, m_text);
}
