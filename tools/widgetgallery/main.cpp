// widgetgallery [--lang 0|1|2|3] [--open keypad|keyboard|picker|roller|password|frame]
//               [--screenshot FILE]
// Shows the touch widget kit on one 1920 x 1080 screen. With --screenshot the
// screen is grabbed into FILE (PNG) once it has settled, and the program ends.
#include "gallery.h"
#include "screenkit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <cstdio>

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

    int language = 0;
    if (!ScreenKit::parseLanguage(parser.value(langOption), "widgetgallery", &language))
        return 2;
    ScreenKit::startTouchScreen(language);

    Gallery gallery;
    gallery.setGeometry(0, 0, 1920, 1080);
    gallery.show();

    const QString shotFile = parser.value(shotOption);
    if (!shotFile.isEmpty()) {
        // Scheduled first, so that it also fires inside a popup's own loop.
        ScreenKit::grabScreenAndQuit(&gallery, shotFile, "widgetgallery", 800, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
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
