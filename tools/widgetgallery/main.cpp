// widgetgallery [--lang 0|1|2|3] [--open keypad|keyboard|picker|roller|password|frame]
//               [--screenshot FILE]
// Shows the touch widget kit on one 1920 x 1080 screen. With --screenshot the
// screen is grabbed into FILE (PNG) once it has settled, and the program ends.
#include "gallery.h"

#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "widgets/dialoghandlers.h"
#include "widgets/sharedinputs.h"
#include "widgets/uipixmaps.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {
// What the screen shows: the whole screen where the platform can grab it
// (popups are windows of their own), else the gallery window.
QPixmap grabScreen(QWidget *gallery)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            QPixmap shot = screen->grabWindow(0);
            if (!shot.isNull())
                return shot;
        }
    }
    return gallery->grab();
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The touch widget kit on one screen."));
    parser.addHelpOption();
    QCommandLineOption langOption(QStringLiteral("lang"),
                                  QStringLiteral("Language: 0 Simplified Chinese, 1 English, 2 Traditional "
                                                 "Chinese, 3 Japanese."),
                                  QStringLiteral("n"), QStringLiteral("0"));
    QCommandLineOption openOption(QStringLiteral("open"),
                                  QStringLiteral("Open keypad, keyboard, picker, roller, password or frame."),
                                  QStringLiteral("what"));
    QCommandLineOption shotOption(QStringLiteral("screenshot"), QStringLiteral("Grab the screen into FILE and quit."),
                                  QStringLiteral("FILE"));
    parser.addOptions({langOption, openOption, shotOption});
    parser.process(app);

    bool ok = false;
    const int language = parser.value(langOption).toInt(&ok);
    if (!ok || language < 0 || language > 3) {
        std::fprintf(stderr, "widgetgallery: --lang takes 0 to 3\n");
        return 2;
    }
    CurrentLanguage = language;
    fillTextTable();
    initWidgetResources();
    installFontSubstitutes();
    loadUiPixmaps();
    gScreenWidth = 1920;
    gScreenHeight = 1080;
    createSharedInputs();

    Gallery gallery;
    gallery.setGeometry(0, 0, 1920, 1080);
    gallery.show();

    const QString shotFile = parser.value(shotOption);
    if (!shotFile.isEmpty()) {
        // Scheduled first, so that it also fires inside a popup's own loop.
        QTimer::singleShot(800, [&gallery, shotFile] {
            const bool saved = grabScreen(&gallery).save(shotFile, "PNG");
            if (!saved)
                std::fprintf(stderr, "widgetgallery: cannot write %s\n", qPrintable(shotFile));
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const QString what = parser.value(openOption);
    if (!what.isEmpty()) {
        QTimer::singleShot(200, [&gallery, what] {
            if (!gallery.open(what)) {
                std::fprintf(stderr, "widgetgallery: nothing to open called %s\n", qPrintable(what));
                QCoreApplication::exit(2);
            }
        });
    }
    return app.exec();
}
