#pragma once
// The re-check captions on a held NG/OK picture of the hand-over (the
// picture itself is composed by NgImageComposer), under gImageMutex. No
// widget; GUI thread.
class CameraSlot;

namespace CyclePictures {

// Adds the caption of imageState to the picture in slot (0 NG, 1 OK) and
// advances imageState: 4, 5, 6 -> 9; 7 -> 8; 8 -> 10; others unchanged.
void addRecheckCaption(CameraSlot &camera, int d, int slot, int &imageState);

} // namespace CyclePictures
