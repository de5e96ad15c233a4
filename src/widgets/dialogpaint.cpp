#include "widgets/dialogpaint.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QWidget>

void paintDialogChrome(QPainter &painter, int width, int height, const QString &caption, QSize captionBox)
{
    painter.setFont(QFont(QStringLiteral("SimHei"), 15));
    painter.setPen(Qt::NoPen);
    painter.fillRect(0, 0, width, kDialogTitleHeight, QColor(QStringLiteral("#353D45")));
    painter.fillRect(0, kDialogTitleHeight, width, height - kDialogTitleHeight, QColor(QStringLiteral("#262E34")));
    painter.setPen(Qt::white);
    painter.drawText(QRect(QPoint(15, 15), captionBox), Qt::AlignCenter, caption);
}

void setPopupWindowFlags(QWidget *widget, bool stayOnTop)
{
    // The window type stays: a dialog with a parent page must remain a modal
    // window on top, not sink into the page as a child.
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::FramelessWindowHint;
    flags |= widget->windowFlags() & Qt::WindowType_Mask;
    if (stayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    widget->setWindowFlags(flags);
}
