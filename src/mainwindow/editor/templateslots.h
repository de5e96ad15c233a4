#pragma once
// The template slots of one camera position as the region editor browses,
// deletes and adds them. A slot is always named by the number in its file
// name ("template<N>.bmp"), never by a row of the browser's listing: the
// listing sorts by name (template10 before template2) and slots have gaps.
// Slot 0, the reference of alignment and location, is never overwritten or
// deleted here. The slot count is the size of the view's slot table.
#include "detect/cameraview.h"
#include "mainwindow/editor/imagesourcelisting.h"

#include <QString>
#include <cstdint>

namespace TemplateSlots {

// N of "template<N>.bmp" (N plain decimal digits); -1 for any other name.
int slotFromFileName(const QString &fileName);
// The slot of a listed row; -1 when the row is out of range, its name is
// not a template name or its slot is beyond the store.
int slotForRow(const QVector<ImageSourceListing::Entry> &listing, int row, int slotCount);

int slotCount(const CameraViewState &view, int detect);
// The next / previous present slot after / before from, wrapping; from
// itself when it is the only one; -1 when nothing is present.
int nextPresent(const CameraViewState &view, int detect, int from);
int previousPresent(const CameraViewState &view, int detect, int from);

enum class DeleteResult {
    Deleted,
    FirstTemplate, // slot 0: refused (entry 68)
    Absent,        // out of range or not present: nothing changed
    FileKept,      // the slot is free, but its file could not be removed
};
// Frees a slot and removes its file.
DeleteResult deleteSlot(CameraViewState &view, int detect, int slot);

// The slot an added template goes to: the lowest free slot; in a full store
// the slot of the oldest "template<N>.bmp" with N >= 1 on disk (a file whose
// N lies beyond the store is removed and the last slot taken instead); the
// last slot when the folder holds no such file. -1 when the store has only
// slot 0 or the position is out of range.
int slotForNewTemplate(const CameraViewState &view, int detect);

struct AddResult
{
    int slot = -1;     // -1: nothing added
    bool saved = false; // the file was written
};
// Puts frame (one frame of the view) into the chosen slot and writes its file.
AddResult addTemplate(CameraViewState &view, int detect, const uint8_t *frame);

} // namespace TemplateSlots
