#include "mainwindow/cameras/cammerwidget.h"

#include "foundation/globals.h"
#include "foundation/imageconvert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cstring>

namespace {
constexpr int kFrameCountPeriodMs = 1000;
}

CammerWidget::CammerWidget(QWidget *parent, int cameraIndex, std::unique_ptr<CameraInterface> driver,
                           CameraViewHost *host)
    : QWidget(parent)
    , CameraSlot(cameraIndex, std::move(driver), host, this)
{
    setObjectName(QStringLiteral("CammerWidget%1").arg(cameraIndex));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    displayBuffer.assign(size_t(pixelCount) * 4, 0);
    if (pixelCount > 0)
        displayImage = QImage(displayBuffer.data(), imageWidth, imageHeight, imageWidth * 4, QImage::Format_RGB32);

    alarmBlinkTimer = new QTimer(this);
    connect(alarmBlinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    fpsTimer = new QTimer(this);
    connect(fpsTimer, &QTimer::timeout, this, &CammerWidget::TimerFPS);
    fpsTimer->start(kFrameCountPeriodMs);
    show();
}

CammerWidget::~CammerWidget() = default;

void CammerWidget::repaintView()
{
    displayChanged = true;
    update();
}

void CammerWidget::TimerFPS()
{
    CameraSlot::TimerFPS();
}

void CammerWidget::TimerShowAlarm()
{
    if (cameraOk) {
        blinkPhase = 0;
        alarmBlinkTimer->stop();
    } else {
        blinkPhase = 1 - blinkPhase;
    }
    update();
}

void CammerWidget::SaveReTrainImage(int detect)
{
    CameraSlot::SaveReTrainImage(detect);
    repaintView();
}

void CammerWidget::refreshDisplayBuffer()
{
    if (!displayChanged || displayImage.isNull() || displayFrame.size() != size_t(frameBytes))
        return;
    displayChanged = false;
    auto *pixels = reinterpret_cast<uint32_t *>(displayBuffer.data());
    if (isColor)
        std::memcpy(pixels, displayFrame.data(), size_t(frameBytes));
    else
        grayToRgb32(displayFrame.data(), pixels, imageWidth, imageHeight);
    // Frames carry 0 in the fourth byte; an RGB32 picture must read opaque,
    // or the scaled drawing passes the 0 on as transparency.
    for (int i = 0; i < pixelCount; ++i)
        pixels[i] |= 0xFF000000u;
}

void CammerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    refreshDisplayBuffer();
    if (displayImage.isNull()) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    painter.drawImage(rect(), displayImage);
}

void CammerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const float w = float(width());
    const float h = float(height());
    if (gScreenWidth > 0 && gScreenHeight > 0) {
        screenScaleX = w / float(gScreenWidth);
        screenScaleY = h / float(gScreenHeight);
    }
    if (imageWidth > 0 && imageHeight > 0) {
        scaleX = w / float(imageWidth);
        scaleY = h / float(imageHeight);
    }
}

void CammerWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap on a view shows that camera alone; region editing comes later.
    if (event->button() == Qt::LeftButton)
        emit click(cameraIndex);
    QWidget::mouseReleaseEvent(event);
}
