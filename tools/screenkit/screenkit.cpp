#include "screenkit.h"

#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "widgets/dialoghandlers.h"
#include "widgets/sharedinputs.h"
#include "widgets/uipixmaps.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace ScreenKit {

bool parseLanguage(const QString &value, const char *program, int *language)
{
    bool ok = false;
    const int parsed = value.toInt(&ok);
    if (!ok || parsed < 0 || parsed > 3) {
        std::fprintf(stderr, "%s: --lang takes 0 to 3\n", program);
        return false;
    }
    *language = parsed;
    return true;
}

void startTouchScreen(int language)
{
    CurrentLanguage = language;
    fillTextTable();
    initWidgetResources();
    installFontSubstitutes();
    loadUiPixmaps();
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    createSharedInputs();
}

QPixmap grabScreen(QWidget *window)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QPixmap shot = screen->grabWindow(0);
            if (!shot.isNull())
                return shot;
        }
    }
    return window->grab();
}

void grabScreenAndQuit(QWidget *window, const QString &file, const char *program, int delayMs,
                       std::function<void()> afterGrab)
{
    QTimer::singleShot(delayMs, [window, file, program, afterGrab] {
        const bool saved = grabScreen(window).save(file, "PNG");
        if (!saved)
            std::fprintf(stderr, "%s: cannot write %s\n", program, qPrintable(file));
        if (afterGrab)
            afterGrab();
        QCoreApplication::exit(saved ? 0 : 1);
    });
}

} // namespace ScreenKit
