#include "camera/simulatecamera.h"

#include "foundation/imageconvert.h"

#include <QImage>
#include <cstring>

SimulateCamera::SimulateCamera() = default;

SimulateCamera::SimulateCamera(const CameraInfo &info)
    : deviceName(QString::fromLatin1(info.serial)), deviceIndex(info.index)
{
}

QList<CameraInfo> SimulateCamera::enumerate()
{
    QList<CameraInfo> records;
    for (int i = 0; i < 2; ++i) {
        CameraInfo info;
        info.index = i;
        info.subIndex = -1;
        info.iid = CameraIid::kSimulate;
        records.append(info);
    }
    return records;
}

std::unique_ptr<CameraInterface> SimulateCamera::create(const CameraInfo &info)
{
    return std::make_unique<SimulateCamera>(info);
}

void SimulateCamera::size(int &width, int &height) const
{
    width = frameWidth;
    height = frameHeight;
}

bool SimulateCamera::open()
{
    // Like the other makes, the buffer keeps the size of the first open.
    if (!outputBuffer.empty())
        return true;
    pixelCount = kWidth * kHeight;
    bufferColorMode = colorMode;
    frameLength = bufferColorMode ? pixelCount * 4 : pixelCount;
    outputBuffer.assign(size_t(frameLength), 0);
    return true;
}

bool SimulateCamera::grabFrame(unsigned char *destination)
{
    if (destination && !outputBuffer.empty())
        std::memcpy(destination, outputBuffer.data(), outputBuffer.size());
    const bool fresh = newFrame;
    newFrame = false;
    return fresh;
}

QString SimulateCamera::nextPicturePath() const
{
    return QString("cammer%1/template%2.bmp").arg(deviceIndex * 10 + 15).arg(pictureCounter);
}

void SimulateCamera::manualTrigger()
{
    const QString path = nextPicturePath();
    pictureCounter = pictureCounter == 0 ? 1 : 0;
    if (loadPicture(path))
        newFrame = true;
}

bool SimulateCamera::loadPicture(const QString &path)
{
    if (outputBuffer.empty())
        return false;
    QImage picture(path);
    if (picture.isNull() || picture.width() != kWidth || picture.height() != kHeight)
        return false;
    if (bufferColorMode) {
        // 4 bytes per pixel: blue, green, red, 0.
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t *row = outputBuffer.data() + size_t(y) * kWidth * 4;
            std::memcpy(row, rgb.constScanLine(y), size_t(kWidth) * 4);
            for (int x = 0; x < kWidth; ++x)
                row[4 * x + 3] = 0;
        }
        return true;
    }
    if (picture.depth() == 8 && picture.isGrayscale()) {
        // A grey bitmap: its bytes row by row (rows of a QImage are padded).
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(outputBuffer.data() + size_t(y) * kWidth, picture.constScanLine(y), size_t(kWidth));
        return true;
    }
    // Anything else (24- or 32-bit, colour palettes) is converted to grey
    // rather than copied: its raw bytes would be a different picture.
    const QImage rgbx = picture.convertToFormat(QImage::Format_RGBX8888);
    for (int y = 0; y < kHeight; ++y)
        rgb32ToGray(outputBuffer.data() + size_t(y) * kWidth,
                    reinterpret_cast<const uint32_t *>(rgbx.constScanLine(y)), kWidth, 1);
    return true;
}
