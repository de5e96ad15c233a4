#include "mainwindow/cameras/templatestore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace TemplateStore {

namespace {

constexpr int kMaxTemplateSlots = 100;

bool positionInRange(const CameraViewState &view, int detect)
{
    return detect >= 0 && detect < int(view.templates.size()) && detect < int(view.templatePresent.size());
}

bool slotInRange(const CameraViewState &view, int detect, int slot)
{
    return positionInRange(view, detect) && slot >= 0 && slot < int(view.templates[detect].size())
        && slot < int(view.templatePresent[detect].size());
}

// An 8-bit indexed picture over a copy of width x height bytes, rows laid
// out at the picture's own stride.
QImage greyPicture(const uint8_t *bytes, int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    image.setColorTable(greyColorTable());
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes + size_t(y) * width, size_t(width));
    return image;
}

QImage colourPicture(const uint8_t *bytes, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes + size_t(y) * width * 4, size_t(width) * 4);
    return image;
}

bool savePicture(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (image.isNull() || !image.save(path, "BMP")) {
        qWarning().noquote() << "cannot write" << path;
        return false;
    }
    return true;
}

// Row by row: a picture's rows are padded to 4 bytes, a frame's are not.
void copyRows(const QImage &image, int bytesPerRow, uint8_t *out)
{
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out + size_t(y) * bytesPerRow, image.constScanLine(y), size_t(bytesPerRow));
}

} // namespace

QString folderPath(int camera, int detect)
{
    return QStringLiteral("./cammer%1%2").arg(camera + 1).arg(detect + 1);
}

QString templatePath(int camera, int detect, int slot)
{
    return folderPath(camera, detect) + QStringLiteral("/template%1.bmp").arg(slot);
}

QString ignoreMaskPath(int camera, int detect)
{
    return folderPath(camera, detect) + QStringLiteral("/ignorepoint.bmp");
}

const QVector<QRgb> &greyColorTable()
{
    static const QVector<QRgb> table = [] {
        QVector<QRgb> t(256);
        for (int i = 0; i < 256; ++i)
            t[i] = qRgb(i, i, i);
        return t;
    }();
    return table;
}

bool readTemplateFile(const QString &path, int width, int height, bool color, std::vector<uint8_t> &out)
{
    QImage image(path);
    if (image.isNull() || image.width() != width || image.height() != height)
        return false;
    if (image.depth() != (color ? 32 : 8))
        return false;
    if (color && image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int bytesPerRow = width * (color ? 4 : 1);
    out.resize(size_t(bytesPerRow) * height);
    copyRows(image, bytesPerRow, out.data());
    // Camera frames carry 0 in the fourth byte; the picture reader gives 255.
    if (color) {
        for (size_t i = 3; i < out.size(); i += 4)
            out[i] = 0;
    }
    return true;
}

bool writeTemplateFile(const QString &path, const uint8_t *frame, int width, int height, bool color)
{
    if (!frame || width < 1 || height < 1)
        return false;
    return savePicture(color ? colourPicture(frame, width, height) : greyPicture(frame, width, height), path);
}

bool readIgnoreMaskFile(const QString &path, int width, int height, std::vector<uint8_t> &out)
{
    QImage image(path);
    if (image.isNull() || image.width() != width || image.height() != height)
        return false;
    // 8-bit pictures are the system's own (pixel index = mask byte); other
    // depths come from elsewhere and are read by their grey level.
    if (image.depth() != 8)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    out.resize(size_t(width) * height);
    copyRows(image, width, out.data());
    // Any non-zero byte means "ignore"; the detection's position mask is the
    // inverse of this one, so only 0 and 255 keep that meaning there.
    for (uint8_t &b : out)
        b = b ? 255 : 0;
    return true;
}

bool writeIgnoreMaskFile(const QString &path, const uint8_t *mask, int width, int height)
{
    if (!mask || width < 1 || height < 1)
        return false;
    return savePicture(greyPicture(mask, width, height), path);
}

void fillSyntheticTemplate(std::vector<uint8_t> &buffer, int width, int height, bool color)
{
    const int bytesPerPixel = color ? 4 : 1;
    buffer.assign(size_t(width) * height * bytesPerPixel, 0);
    const int x0 = width / 4, x1 = 3 * (width / 4);
    const int y0 = height / 4, y1 = 3 * (height / 4);
    for (int y = y0; y <= y1 && y < height; ++y) {
        uint8_t *row = buffer.data() + (size_t(y) * width + x0) * bytesPerPixel;
        for (int x = x0; x <= x1 && x < width; ++x, row += bytesPerPixel) {
            // Blue, green and red; the fourth byte stays 0 as in camera frames.
            std::fill(row, row + std::min(bytesPerPixel, 3), uint8_t(255));
        }
    }
}

void loadTemplates(CameraViewState &view, int detectCount, int maxTemplates)
{
    detectCount = std::clamp(detectCount, 0, kDetectPositions);
    maxTemplates = std::clamp(maxTemplates, 1, kMaxTemplateSlots);
    view.templates.assign(detectCount, std::vector<std::vector<uint8_t>>(maxTemplates));
    view.templatePresent.assign(detectCount, std::vector<int32_t>(maxTemplates, 0));
    view.templateCount.fill(0);
    const bool color = view.isColor != 0;
    for (int d = 0; d < detectCount; ++d) {
        for (int k = 0; k < maxTemplates; ++k) {
            std::vector<uint8_t> &buffer = view.templates[d][k];
            if (!readTemplateFile(templatePath(view.cameraIndex, d, k), view.imageWidth, view.imageHeight, color,
                                  buffer))
                continue;
            view.templatePresent[d][k] = 1;
            ++view.templateCount[d];
        }
        if (!view.templatePresent[d][0]) {
            fillSyntheticTemplate(view.templates[d][0], view.imageWidth, view.imageHeight, color);
            view.templatePresent[d][0] = 1;
            ++view.templateCount[d];
        }
    }
}

void loadIgnoreMasks(CameraViewState &view, int detectCount)
{
    detectCount = std::clamp(detectCount, 0, kDetectPositions);
    for (int d = 0; d < kDetectPositions; ++d) {
        std::vector<uint8_t> &mask = view.ignoreMask[d];
        if (d >= detectCount) {
            std::vector<uint8_t>().swap(mask);
            continue;
        }
        if (!readIgnoreMaskFile(ignoreMaskPath(view.cameraIndex, d), view.imageWidth, view.imageHeight, mask))
            mask.assign(size_t(view.pixelCount), 0);
    }
}

bool slotPresent(const CameraViewState &view, int detect, int slot)
{
    return slotInRange(view, detect, slot) && view.templatePresent[detect][slot] != 0
        && int(view.templates[detect][slot].size()) == view.frameBytes;
}

QImage slotImage(const CameraViewState &view, int detect, int slot)
{
    if (!slotInRange(view, detect, slot) || view.imageWidth < 1 || view.imageHeight < 1)
        return QImage();
    const bool color = view.isColor != 0;
    if (!slotPresent(view, detect, slot)) {
        QImage zeroed(view.imageWidth, view.imageHeight, color ? QImage::Format_RGB32 : QImage::Format_Indexed8);
        if (!color)
            zeroed.setColorTable(greyColorTable());
        zeroed.fill(0);
        return zeroed;
    }
    const uint8_t *bytes = view.templates[detect][slot].data();
    return color ? colourPicture(bytes, view.imageWidth, view.imageHeight)
                 : greyPicture(bytes, view.imageWidth, view.imageHeight);
}

bool storeTemplate(CameraViewState &view, int detect, int slot, const uint8_t *frame)
{
    if (!slotInRange(view, detect, slot) || !frame || view.frameBytes <= 0)
        return false;
    view.templates[detect][slot].assign(frame, frame + view.frameBytes);
    if (!view.templatePresent[detect][slot]) {
        view.templatePresent[detect][slot] = 1;
        ++view.templateCount[detect];
    }
    return true;
}

bool saveTemplate(const CameraViewState &view, int detect, int slot)
{
    if (!slotInRange(view, detect, slot))
        return false;
    const QString path = templatePath(view.cameraIndex, detect, slot);
    if (slotPresent(view, detect, slot))
        return writeTemplateFile(path, view.templates[detect][slot].data(), view.imageWidth, view.imageHeight,
                                 view.isColor != 0);
    return savePicture(slotImage(view, detect, slot), path);
}

bool saveIgnoreMask(const CameraViewState &view, int detect)
{
    if (detect < 0 || detect >= kDetectPositions || int(view.ignoreMask[detect].size()) != view.pixelCount
        || view.pixelCount <= 0)
        return false;
    return writeIgnoreMaskFile(ignoreMaskPath(view.cameraIndex, detect), view.ignoreMask[detect].data(),
                               view.imageWidth, view.imageHeight);
}

bool clearIgnoreMaskInside(CameraViewState &view, int detect, const QRect &rect)
{
    if (detect < 0 || detect >= kDetectPositions || int(view.ignoreMask[detect].size()) != view.pixelCount
        || view.pixelCount <= 0)
        return false;
    const QRect inside = rect.normalized().intersected(QRect(0, 0, view.imageWidth, view.imageHeight));
    uint8_t *mask = view.ignoreMask[detect].data();
    for (int y = inside.top(); !inside.isEmpty() && y <= inside.bottom(); ++y)
        std::fill_n(mask + size_t(y) * view.imageWidth + inside.left(), inside.width(), uint8_t(0));
    return saveIgnoreMask(view, detect);
}

} // namespace TemplateStore
