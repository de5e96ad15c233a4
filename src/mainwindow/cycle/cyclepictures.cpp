#include "mainwindow/cycle/cyclepictures.h"

#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/globals.h"
#include "foundation/imageconvert.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraslot.h"
#include "records/imagehandover.h"

#include <QFont>
#include <QImage>
#include <QMutexLocker>
#include <QPainter>

#include <cstring>

namespace {

// gImageMutex exists once main made it; tests may run without.
class ImageLock
{
public:
    ImageLock() : m_mutex(gImageMutex) { if (m_mutex) m_mutex->lock(); }
    ~ImageLock() { if (m_mutex) m_mutex->unlock(); }

private:
    QMutex *m_mutex;
};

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
    ImageLock lock;
    ImageHandoverBuffer &buffer = gImageBuffer[camera][d][slot];
    const size_t bytes = size_t(picture.sizeInBytes());
    if (buffer.empty() || buffer.size() < bytes)
        return;
    std::memcpy(buffer.data(), picture.constBits(), bytes);
}

} // namespace

namespace CyclePictures {

void compose(CameraSlot &camera, int d, bool ok, bool doorTriggered)
{
    if (!validSlot(camera, d))
        return;
    const int w = camera.imageWidth;
    const int h = camera.imageHeight;
    QImage picture(w, h, QImage::Format_RGB32);
    const size_t pixels = size_t(w) * size_t(h);
    if (camera.isColor && camera.correctedFrame.size() >= pixels * 4) {
        std::memcpy(picture.bits(), camera.correctedFrame.data(), pixels * 4);
    } else if (!camera.isColor && camera.correctedFrame.size() >= pixels) {
        grayToRgb32(camera.correctedFrame.data(), reinterpret_cast<uint32_t *>(picture.bits()), w, h);
    } else {
        picture.fill(Qt::black);
    }
    QPainter painter(&picture);
    painter.setFont(captionFont(w));
    const int y1 = w < 641 ? 25 : 80;
    const int y2 = w < 641 ? 55 : 110;
    const QColor mark = ok ? Qt::green : Qt::red;
    painter.setPen(mark);
    painter.drawText(5, y1, ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    if (doorTriggered)
        painter.drawText(5, y2, uiText(265));
    if (camera.pDetectParam) {
        const DetectParam &p = *camera.pDetectParam;
        const int count = qBound(0, p.regionCount[d], kRegionsPerPosition);
        for (int i = 0; i < count; ++i) {
            const ROIInterface *shape = p.region(d, i);
            const int slot = regionSlot(d, i);
            const bool passed = camera.regionOk[size_t(slot)] != 0;
            painter.setPen(QPen(passed ? Qt::green : Qt::red, 2));
            if (!passed) {
                {
                    ImageLock lock;
                    if (gFirstFailRegion[camera.cameraIndex][d] == 0)
                        gFirstFailRegion[camera.cameraIndex][d] = i + 1;
                }
                const DefectBoxes &boxes = camera.defectBoxes[size_t(slot)];
                for (int b = 0; b < qBound(0, boxes.count, kMaxDefectBoxes); ++b) {
                    const auto &box = boxes.boxes[size_t(b)];
                    painter.drawRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
                }
            }
            if (shape)
                shape->draw(painter);
        }
    }
    painter.end();
    toSlot(picture, camera.cameraIndex, d, ok ? kOkSlot : kNgSlot);
}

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
        ImageLock lock;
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
