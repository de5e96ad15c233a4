#pragma once
// Start-up and screen grab shared by the tools that show a screen of the
// program (widgetgallery, settingsshots). GUI thread only.
#include <QString>
#include <functional>

class QPixmap;
class QWidget;

namespace ScreenKit {
// The --lang value as a language 0 to 3; otherwise "<program>: --lang takes
// 0 to 3" on stderr and false.
bool parseLanguage(const QString &value, const char *program, int *language);

// Texts in language, the kit's fonts, pictures and shared inputs, and a
// 1920 x 1080 screen: what the program sets up before its first widget.
void startTouchScreen(int language);

// The whole screen where the platform can grab it (popups are windows of
// their own), else window alone.
QPixmap grabScreen(QWidget *window);

// After delayMs, grabs the screen into file (PNG), runs afterGrab when given,
// and ends the event loop with 0, or 1 (and a line on stderr) when the file
// could not be written. window must outlive the event loop.
void grabScreenAndQuit(QWidget *window, const QString &file, const char *program, int delayMs = 800,
                       std::function<void()> afterGrab = {});
} // namespace ScreenKit
