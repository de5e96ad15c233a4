#include "mainwindow/resources/screenresources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be called from the global namespace.
static void registerMainWindowResources()
{
    Q_INIT_RESOURCE(mainwindow);
}

void initScreenResources()
{
    static const bool registered = [] {
        registerMainWindowResources();
        return true;
    }();
    Q_UNUSED(registered);
}
