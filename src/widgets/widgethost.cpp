#include "widgets/widgethost.h"

#include "foundation/globals.h"
#include "widgets/edit.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {
DefaultWidgetHost &defaultHost()
{
    static DefaultWidgetHost host;
    return host;
}

WidgetHost *gInstalledHost = nullptr;
QPointer<Edit> gFocusedEdit;
} // namespace

QSize DefaultWidgetHost::screenSize() const
{
    if (gScreenWidth > 0 && gScreenHeight > 0)
        return QSize(gScreenWidth, gScreenHeight);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return screen->geometry().size();
    return QSize(1920, 1080);
}

WidgetHost &widgetHost()
{
    return gInstalledHost ? *gInstalledHost : defaultHost();
}

WidgetHost *setWidgetHost(WidgetHost *host)
{
    WidgetHost *previous = gInstalledHost;
    gInstalledHost = host;
    return previous;
}

Edit *focusedEdit()
{
    return gFocusedEdit.data();
}

void setFocusedEdit(Edit *edit)
{
    gFocusedEdit = edit;
}
