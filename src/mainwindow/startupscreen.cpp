// The start-up steps of the screen: its size, the start-up notice and the
// shared dialogs and keyboards.
#include "mainwindow/startupsteps.h"

#include "foundation/globals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/windowglobals.h"
#include "widgets/inputbox.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"
#include "widgets/tipbox.h"
#include "widgets/warnbox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

bool StartupAccess::screenGeometry(MoJuWizard &w)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    gScreenWidth = geometry.width();
    gScreenHeight = geometry.height();
    w.setFixedSize(gScreenWidth, gScreenHeight);
    return true;
}

bool StartupAccess::initBox(MoJuWizard &)
{
    if (!gInitBox)
        gInitBox = new Warnbox;
    gInitBox->setText(QString::fromUtf8(Startup::kInitText));
    gInitBox->setWindowFlags(Qt::WindowFlags());
    gInitBox->show();
    QCoreApplication::processEvents();
    return true;
}

bool StartupAccess::sharedDialogs(MoJuWizard &)
{
    if (!gTipBox)
        gTipBox = new tipbox(2, nullptr, 600, 420);
    gTipBox->hide();
    createSharedInputs();
    return true;
}

namespace {
// The keyboards and the password box become children of the window, keeping
// their window flags (and staying hidden), so they go with it.
void adoptSharedInputs(MoJuWizard &w)
{
    createSharedInputs(&w);
    for (QWidget *input : {static_cast<QWidget *>(gNumberInput), static_cast<QWidget *>(gNumCharInput),
                           static_cast<QWidget *>(gPasswordBox)}) {
        if (!input || input->parentWidget() == &w)
            continue;
        const bool shown = input->isVisible();
        input->setParent(&w, input->windowFlags());
        input->setVisible(shown);
    }
}
} // namespace

bool StartupAccess::dialogsOnTop(MoJuWizard &w)
{
    gTipBox->setWindowFlags(gTipBox->windowFlags() | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    adoptSharedInputs(w);
    return true;
}
