#pragma once
// Small pieces of the region editor page without a widget: the settings it
// reads, the position editing starts on, and template pictures into the
// shown picture of a view. GUI thread only.
#include <QString>

#include <cstdint>
#include <vector>

class CameraSlot;
class SysParam;

namespace DrawRoi {

// The position editing starts on, from the current detection position,
// for the machine mode: the cavity when the product check is off, the
// leading position when the following ones take its regions, the active
// side in the two-sided modes; 0 when that leaves the positions in use.
int editedPositionOnEntry(int currentDetect, const SysParam &param, int detectCount);

// Template slot of position d into the view's shown picture (a slot without
// a picture shows black), and for a colour camera its one-channel picture.
void copyTemplateToDisplay(CameraSlot &view, int detect, int slot);

// The recent NG frame on show (ring slot editorValue of position d);
// null when the position or the slot is out of range.
const std::vector<uint8_t> *ringFrame(const CameraSlot &view, int detect);
// The recent-NG ring slot on show holds a frame of a detection: slots past
// the frames counted so far still hold the black picture of start-up.
bool ringSlotCaptured(const CameraSlot &view, int detect);

} // namespace DrawRoi
