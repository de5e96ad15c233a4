#include "mainwindow/editor/templateslots.h"

#include "mainwindow/cameras/templatestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace TemplateSlots {

int slotFromFileName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^template([0-9]{1,9})\\.bmp$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

int slotForRow(const QVector<ImageSourceListing::Entry> &listing, int row, int slotCount)
{
    if (row < 0 || row >= listing.size())
        return -1;
    const int slot = slotFromFileName(listing[row].fileName);
    return slot >= 0 && slot < slotCount ? slot : -1;
}

int slotCount(const CameraViewState &view, int detect)
{
    if (detect < 0 || detect >= int(view.templatePresent.size()))
        return 0;
    return int(view.templatePresent[detect].size());
}

namespace {

int stepPresent(const CameraViewState &view, int detect, int from, int direction)
{
    const int count = slotCount(view, detect);
    if (count == 0)
        return -1;
    int slot = (from % count + count) % count;
    for (int step = 0; step < count; ++step) {
        slot = (slot + direction + count) % count;
        if (view.templatePresent[detect][slot])
            return slot;
    }
    return -1;
}

} // namespace

int nextPresent(const CameraViewState &view, int detect, int from)
{
    return stepPresent(view, detect, from, 1);
}

int previousPresent(const CameraViewState &view, int detect, int from)
{
    return stepPresent(view, detect, from, -1);
}

DeleteResult deleteSlot(CameraViewState &view, int detect, int slot)
{
    if (slot == 0)
        return DeleteResult::FirstTemplate;
    if (slot < 0 || slot >= slotCount(view, detect) || !view.templatePresent[detect][slot])
        return DeleteResult::Absent;
    view.templatePresent[detect][slot] = 0;
    --view.templateCount[detect];
    view.templates[detect][slot].clear();
    const QString path = TemplateStore::templatePath(view.cameraIndex, detect, slot);
    if (QFile::exists(path) && !QFile::remove(path)) {
        qWarning("template %s could not be removed", qPrintable(path));
        return DeleteResult::FileKept;
    }
    return DeleteResult::Deleted;
}

int slotForNewTemplate(const CameraViewState &view, int detect)
{
    const int count = slotCount(view, detect);
    if (count <= 1)
        return -1;
    for (int slot = 1; slot < count; ++slot) {
        if (!view.templatePresent[detect][slot])
            return slot;
    }
    // Full: replace the oldest template on disk, never slot 0.
    QDir folder(TemplateStore::folderPath(view.cameraIndex, detect));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("template*.bmp")}, QDir::Files,
                                                     QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        const int slot = slotFromFileName(file.fileName());
        if (slot < 1)
            continue;
        if (slot < count)
            return slot;
        // Left from a larger store: it gives way to the last slot.
        QFile::remove(file.filePath());
        return count - 1;
    }
    return count - 1;
}

AddResult addTemplate(CameraViewState &view, int detect, const uint8_t *frame)
{
    AddResult result;
    const int slot = slotForNewTemplate(view, detect);
    if (slot < 1 || !TemplateStore::storeTemplate(view, detect, slot, frame))
        return result;
    result.slot = slot;
    result.saved = TemplateStore::saveTemplate(view, detect, slot);
    return result;
}

} // namespace TemplateSlots
