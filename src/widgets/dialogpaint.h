#pragma once
// The look shared by the message, question and password dialogs: dark title
// bar with a white caption over a darker body, "SimHei" at 15 points.
#include <QSize>
#include <QString>
#include <Qt>

class QPainter;
class QWidget;

constexpr int kDialogTitleHeight = 60;

// Window flags of every common dialog: frameless, customised, on top.
constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

// Fills title bar and body of a width x height dialog and draws the caption
// centred in a captionBox at (15, 15). Leaves the painter's font set.
void paintDialogChrome(QPainter &painter, int width, int height, const QString &caption, QSize captionBox);

// Plain frameless flags, with WindowStaysOnTopHint when stayOnTop.
void setPopupWindowFlags(QWidget *widget, bool stayOnTop);
