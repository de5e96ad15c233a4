#pragma once
// The template store and ignore masks of one camera view: bitmap files
// "./cammer%1%2/template%3.bmp" and "./cammer%1%2/ignorepoint.bmp" (camera
// and detection position counted from 1, template slot from 0) read into
// and written from the view's buffers.
//
// Only positions below the detection count get buffers, and only slots that
// hold a template take memory: an absent slot has an empty buffer and reads
// as a zeroed frame through slotImage. Pictures are read and written row by
// row, so widths that are not a multiple of 4 keep their pixels in place.
// GUI thread only.
#include "detect/cameraview.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <vector>

namespace TemplateStore {

// File names; camera and detect are 0-based here.
QString folderPath(int camera, int detect);
QString templatePath(int camera, int detect, int slot);
QString ignoreMaskPath(int camera, int detect);

// The 256 opaque greys, entry i = (i, i, i): the colour table of every
// 8-bit picture the system writes.
const QVector<QRgb> &greyColorTable();

// Reads a template picture of width x height into out (width x height bytes
// of grey, or x 4 bytes of blue, green, red, 0 in colour). False, out
// untouched, when the file is missing or unreadable, has another size, or
// is not 8-bit (grey camera) or 32-bit (colour camera).
bool readTemplateFile(const QString &path, int width, int height, bool color, std::vector<uint8_t> &out);
// Writes frame bytes as an 8-bit grey or a 32-bit RGB bitmap.
bool writeTemplateFile(const QString &path, const uint8_t *frame, int width, int height, bool color);
// Reads an ignore-point picture of width x height of any bit depth into
// width x height bytes, non-zero = ignore (8-bit pictures by their pixel
// index, others by their grey level). False, out untouched, when missing or
// of another size.
bool readIgnoreMaskFile(const QString &path, int width, int height, std::vector<uint8_t> &out);
bool writeIgnoreMaskFile(const QString &path, const uint8_t *mask, int width, int height);

// A white rectangle on black over the middle half of the picture in both
// directions (x from W/4 to 3(W/4), y from H/4 to 3(H/4), inclusive),
// whole pixels in colour. buffer is sized to one frame.
void fillSyntheticTemplate(std::vector<uint8_t> &buffer, int width, int height, bool color);

// Fills view.templates, templatePresent and templateCount for positions
// 0 .. detectCount - 1 with maxTemplates slots each; slot 0 is made present
// with the synthetic template when its file gives none. The view's size,
// colour mode and cameraIndex must be set.
void loadTemplates(CameraViewState &view, int detectCount, int maxTemplates);
// Fills view.ignoreMask for positions 0 .. detectCount - 1 (zeroed when the
// file gives none); later positions stay empty.
void loadIgnoreMasks(CameraViewState &view, int detectCount);

// Whether the store has a buffer for this slot (position and slot in
// range, slot present).
bool slotPresent(const CameraViewState &view, int detect, int slot);
// The slot as a picture the size of a frame (grey or RGB32); an absent slot
// in range reads as a zeroed frame. Null for a slot out of range.
QImage slotImage(const CameraViewState &view, int detect, int slot);
// Copies one frame into the slot, making it present (and counted). False
// for a position or slot out of range.
bool storeTemplate(CameraViewState &view, int detect, int slot, const uint8_t *frame);
// Writes the slot's bitmap; an absent slot is written as the zeroed frame.
bool saveTemplate(const CameraViewState &view, int detect, int slot);

// Writes ignoreMask[detect] to its bitmap; false when the position has no mask.
bool saveIgnoreMask(const CameraViewState &view, int detect);
// Clears the ignore points of a position inside rect (clipped to the
// picture) and saves the mask.
bool clearIgnoreMaskInside(CameraViewState &view, int detect, const QRect &rect);

} // namespace TemplateStore
