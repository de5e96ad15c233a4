#pragma once
// The shared pictures that widgets paint with. They need a GUI application,
// so they live with the widgets and not in foundation.
class QPixmap;

// Shared pictures in load order; a missing file leaves an empty pixmap.
constexpr int kUiPixmapCount = 18;
extern QPixmap *gUiPixmaps[kUiPixmapCount];
// Where each of gUiPixmaps comes from: ":/" names a compiled-in picture, the
// rest are relative to the working directory.
extern const char *const kUiPixmapFiles[kUiPixmapCount];
// Loads every entry of gUiPixmaps in index order (once; later calls keep them).
void loadUiPixmaps();
