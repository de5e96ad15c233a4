#pragma once
// The annotated picture of a camera's run as the image archive keeps it:
// the judged frame with "OK"/"NG", the door caption, every region of the
// position in green or red with its label and, when failed, its defect
// boxes. No widget; GUI thread.
#include "mainwindow/cameras/screentexts.h"

#include <QImage>

class CameraSlot;

namespace NgImageComposer {

// The picture of position d; null for an empty camera or a position out of
// range. Does not touch the hand-over buffers.
QImage compose(const CameraSlot &camera, int d, bool ok, const QString &caption, const LabelSettings &labels);
// The 1-based number of the first failed region of position d, 0 none.
int firstFailedRegion(const CameraSlot &camera, int d);
// Composes, remembers the first failed region once (until the archive
// clears it) and copies the picture into the OK (ok) or NG slot, under
// gImageMutex for each access. False when nothing was handed over.
bool handOver(const CameraSlot &camera, int d, bool ok, bool doorTriggered);

} // namespace NgImageComposer
