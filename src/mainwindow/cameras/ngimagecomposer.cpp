#include "mainwindow/cameras/ngimagecomposer.h"

#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cameraviewpainter.h"
#include "records/imagehandover.h"

#include <QFont>
#include <QMutex>
#include <QPainter>

#include <algorithm>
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

bool validPosition(const CameraSlot &camera, int d)
{
    return d >= 0 && d < kDetectPositions && camera.imageWidth > 0 && camera.imageHeight > 0;
}

int regionCountAt(const DetectParam &param, int d)
{
    return std::clamp(int(param.regionCount[d]), 0, kRegionsPerPosition);
}

} // namespace

namespace NgImageComposer {

QImage compose(const CameraSlot &camera, int d, bool ok, const QString &caption, const LabelSettings &labels)
{
    if (!validPosition(camera, d))
        return QImage();
    const int w = camera.imageWidth;
    const int h = camera.imageHeight;
    QImage picture(w, h, QImage::Format_RGB32);
    if (!CameraViewPainter::frameToRgb32(camera.correctedFrame.data(), camera.correctedFrame.size(),
                                         camera.isColor != 0, w, h, reinterpret_cast<uint32_t *>(picture.bits())))
        picture.fill(Qt::black);
    QPainter painter(&picture);
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(w < 641 ? 16 : 26);
    painter.setFont(font);
    const int y1 = w < 641 ? 25 : 80;
    const int y2 = w < 641 ? 55 : 110;
    painter.setPen(ok ? Qt::green : Qt::red);
    painter.drawText(5, y1, ok ? QStringLiteral("OK") : QStringLiteral("NG"));
    painter.drawText(5, y2, caption);
    if (!camera.pDetectParam)
        return picture;
    const DetectParam &param = *camera.pDetectParam;
    for (int i = 0; i < regionCountAt(param, d); ++i) {
        const size_t slot = size_t(regionSlot(d, i));
        const bool passed = camera.regionOk[slot] != 0;
        painter.setPen(passed ? Qt::green : Qt::red);
        if (!passed) {
            const DefectBoxes &boxes = camera.defectBoxes[slot];
            for (int b = 0; b < std::clamp(boxes.count, 0, kMaxDefectBoxes); ++b) {
                const auto &box = boxes.boxes[size_t(b)];
                painter.drawRect(box[0], box[1], box[2] - box[0], box[3] - box[1]);
            }
        }
        const ROIInterface *shape = param.region(d, i);
        if (!shape)
            continue;
        shape->draw(painter);
        const QPoint anchor = shape->anchor();
        const int y = anchor.y() < 27 ? anchor.y() : anchor.y() - 26;
        painter.drawText(QRect(anchor.x(), y, 400, 25), Qt::AlignLeft | Qt::AlignVCenter,
                         ngLabelText(param, d, i, camera.regionValue[slot], w, labels));
    }
    return picture;
}

int firstFailedRegion(const CameraSlot &camera, int d)
{
    if (!camera.pDetectParam || d < 0 || d >= kDetectPositions)
        return 0;
    for (int i = 0; i < regionCountAt(*camera.pDetectParam, d); ++i)
        if (!camera.regionOk[size_t(regionSlot(d, i))])
            return i + 1;
    return 0;
}

bool handOver(const CameraSlot &camera, int d, bool ok, bool doorTriggered)
{
    const int c = camera.cameraIndex;
    if (c < 0 || c >= kHandoverCameras || d < 0 || d >= kHandoverPositions)
        return false;
    const QImage picture = compose(camera, d, ok, doorTriggered ? uiText(265) : QString(), currentLabelSettings());
    if (picture.isNull())
        return false;
    const int firstFail = firstFailedRegion(camera, d);
    ImageLock lock;
    if (firstFail > 0 && gFirstFailRegion[c][d] == 0)
        gFirstFailRegion[c][d] = firstFail;
    ImageHandoverBuffer &buffer = gImageBuffer[c][d][ok ? kOkSlot : kNgSlot];
    const size_t bytes = size_t(picture.sizeInBytes());
    if (buffer.empty() || buffer.size() < bytes)
        return false;
    std::memcpy(buffer.data(), picture.constBits(), bytes);
    return true;
}

} // namespace NgImageComposer
