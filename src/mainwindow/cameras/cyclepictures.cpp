#include "mainwindow/cameras/cyclepictures.h"

#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraslot.h"
#include "records/imagehandover.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstring>

namespace {

bool validSlot(const CameraSlot &camera, int d)
{
    return camera.cameraIndex >= 0 && camera.cameraIndex < kHandoverCameras && d >= 0 && d < kHandoverPositions
        && camera.imageWidth > 0 && camera.imageHeight > 0;
}

QFont captionFont(int width)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(width < 641 ? 16 : 26);
    return font;
}

void toSlot(const QImage &picture, int camera, int d, int slot)
{
    ImageHandover::Lock lock;
    ImageHandoverBuffer &buffer = gImageBuffer[camera][d][slot];
    const size_t bytes = size_t(picture.sizeInBytes());
    if (buffer.empty() || buffer.size() < bytes)
        return;
    std::memcpy(buffer.data(), picture.constBits(), bytes);
}

} // namespace

namespace CyclePictures {

void addRecheckCaption(CameraSlot &camera, int d, int slot, int &imageState)
{
    QString first;
    QString second;
    int next = imageState;
    switch (imageState) {
    case 4: first = uiText(120); second = uiText(47); next = 9; break;
    case 5: first = uiText(120); second = uiText(48); next = 9; break;
    case 6: first = uiText(120); second = uiText(338); next = 9; break;
    case 7: first = uiText(120); second = uiText(61); next = 8; break;
    case 8: first = uiText(143); next = 10; break;
    default: break;
    }
    // The state moves on even when there is no picture to caption.
    imageState = next;
    if (!validSlot(camera, d) || slot < 0 || slot >= kHandoverSlots)
        return;
    const int w = camera.imageWidth;
    const int h = camera.imageHeight;
    QImage picture(w, h, QImage::Format_RGB32);
    {
        ImageHandover::Lock lock;
        const ImageHandoverBuffer &buffer = gImageBuffer[camera.cameraIndex][d][slot];
        if (buffer.empty() || buffer.size() < size_t(picture.sizeInBytes()))
            return;
        std::memcpy(picture.bits(), buffer.data(), size_t(picture.sizeInBytes()));
    }
    if (!first.isEmpty()) {
        QPainter painter(&picture);
        painter.setFont(captionFont(w <= 640 ? 640 : w));
        painter.setPen(Qt::red);
        painter.drawText(55, w <= 640 ? 25 : 80, first + second);
    }
    toSlot(picture, camera.cameraIndex, d, slot);
}

} // namespace CyclePictures
