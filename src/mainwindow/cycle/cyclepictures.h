#pragma once
// The NG/OK picture of one camera's run, as the archive keeps it: the
// judged (corrected) frame with "OK" or "NG", the door caption, every region
// of the position in green or red with the defect boxes of the failed ones.
// It goes into the hand-over slot under gImageMutex; the first failed region
// is remembered once per run. The re-check captions are added to a held
// picture afterwards. No widget; GUI thread.
class CameraSlot;

namespace CyclePictures {

// Composes the picture of position d into the NG (ok false) or OK slot.
void compose(CameraSlot &camera, int d, bool ok, bool doorTriggered);
// Adds the caption of imageState to the picture in slot (0 NG, 1 OK) and
// advances imageState: 4, 5, 6 -> 9; 7 -> 8; 8 -> 10; others unchanged.
void addRecheckCaption(CameraSlot &camera, int d, int slot, int &imageState);

} // namespace CyclePictures
