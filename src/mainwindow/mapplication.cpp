#include "mainwindow/mapplication.h"

#include "foundation/globals.h"
#include "mainwindow/mojuwizard.h"

#include <QEvent>

MApplication::MApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool MApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && gMainWindow && gMainWindow->onApplicationPress(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}
