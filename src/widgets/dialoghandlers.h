#pragma once
// Connects the dialog seam of the foundation to the real dialogs and makes the
// pictures and fonts they draw with available. main calls installDialogHandlers
// once, before the main window is built.

// Compiled-in pictures of the widgets library (":/Warn.png", ":/Close.png",
// the slider pictures). Safe to call more than once.
void initWidgetResources();

// "SimHei" falls back to WenQuanYi Zen Hei (and other CJK fonts) where the
// font itself is not installed, so Chinese and Japanese texts render.
void installFontSubstitutes();

// DialogSeam::warn shows a Warnbox, DialogSeam::inform a 600 x 420 tipbox
// with OK, DialogSeam::ask one with OK and Cancel. A message raised before the event loop runs (during
// start-up) is shown without blocking and stays on top until the operator
// closes it, so an unattended start never hangs on it; later messages are
// modal. Questions are always modal: they need an answer.
void installDialogHandlers();
