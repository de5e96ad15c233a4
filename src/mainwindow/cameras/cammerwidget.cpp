#include "mainwindow/cameras/cammerwidget.h"

#include "foundation/dialogseam.h"

#include "foundation/globals.h"
#include "foundation/imageconvert.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/camerareportform.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cyclepictures.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/ngimagecomposer.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/regions/regionpanel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include <cstring>

namespace {
constexpr int kFrameCountPeriodMs = 1000;
// How long a test or screenshot waits for a picture in the making.
constexpr int kPictureWaitMs = 5000;
}

CammerWidget::CammerWidget(QWidget *parent, int cameraIndex, std::unique_ptr<CameraInterface> driver,
                           CameraViewHost *host)
    : QWidget(parent)
    , CameraSlot(cameraIndex, std::move(driver), host, this)
{
    setObjectName(QStringLiteral("CammerWidget%1").arg(cameraIndex));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    pictureScaler = std::make_unique<ViewPictureScaler>();
    connect(pictureScaler.get(), &ViewPictureScaler::pictureReady, this, [this] {
        if (takeFinishedPicture())
            update();
    });

    alarmBlinkTimer = new QTimer(this);
    connect(alarmBlinkTimer, &QTimer::timeout, this, &CammerWidget::TimerShowAlarm);
    fpsTimer = new QTimer(this);
    connect(fpsTimer, &QTimer::timeout, this, &CammerWidget::TimerFPS);
    fpsTimer->start(kFrameCountPeriodMs);
    buildEditPanel();
    modalListener = DialogSeam::addModalListener([this] { endGestureForDialog(); });
    show();
}

CammerWidget::~CammerWidget()
{
    DialogSeam::removeModalListener(modalListener);
}

void CammerWidget::repaintView()
{
    displayChanged = true;
    update();
}

void CammerWidget::frameShown()
{
    // A hidden view makes no pictures; its first paint makes one.
    if (!isVisible() || width() <= 0 || height() <= 0) {
        displayChanged = true;
        return;
    }
    const ViewPaintContext context = paintContext();
    PictureStamp stamp = stampFor(context);
    stamp.generation = nextGeneration++;
    pictureScaler->post(pictureSource(context), stamp);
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

ViewPaintContext CammerWidget::paintContext() const
{
    ViewPaintContext context;
    context.view = this;
    const CycleState *state = host ? host->screenCycleState() : nullptr;
    context.viewMode = state ? state->viewMode : ViewNormal;
    context.imageSource = gImageSource;
    context.blinkPhase = blinkPhase;
    if (gImageSource == kImageSourceTemplates) {
        context.regions = pEditParam.get();
        context.position = host ? host->editedPosition() : 0;
    } else {
        context.regions = pDetectParam.get();
        context.position = state ? state->curDetect : 0;
    }
    // A position the settings or the cycle name beyond the positions paints
    // no regions rather than reading past them.
    if (context.position < 0 || context.position >= kDetectPositions)
        context.regions = nullptr;
    context.liveRegionDisplay = currentSettings().liveRoiDisplay != 0;
    context.filterSize = currentSettings().filterSize;
    context.selectedRegion = selectedRegion;
    context.moveMode = moveMode;
    context.previewActive = previewActive;
    context.objectIndex = objectIndex;
    if (editor && gImageSource == kImageSourceTemplates) {
        context.drawingShape = editor->shapeInProgress();
        context.drawingPoints = &editor->polygonPoints();
    }
    context.labels = currentLabelSettings();
    return context;
}

PictureStamp CammerWidget::stampFor(const ViewPaintContext &context) const
{
    PictureStamp stamp;
    stamp.blinkPhase = context.blinkPhase;
    stamp.viewMode = context.viewMode;
    stamp.imageSource = context.imageSource;
    stamp.view = size();
    return stamp;
}

PictureSource CammerWidget::pictureSource(const ViewPaintContext &context) const
{
    PictureSource source;
    source.frame = displayFrame.data();
    source.frameBytes = displayFrame.size();
    source.color = isColor != 0;
    source.width = imageWidth;
    source.height = imageHeight;
    source.overlays = CameraViewPainter::overlaysFor(context);
    return source;
}

void CammerWidget::refreshPicture()
{
    const ViewPaintContext context = paintContext();
    PictureStamp stamp = stampFor(context);
    if (!displayChanged && stamp.sameState(shownStamp))
        return;
    // Made here from the newest frame: what still waits for the scaler is older.
    pictureScaler->cancelWaiting();
    const QImage picture = ViewPicture::compose(pictureSource(context), size());
    // A frame of another size (a camera lost mid-change) keeps the last good
    // picture instead of reading past either buffer.
    if (!picture.isNull())
        displayImage = picture;
    displayChanged = false;
    stamp.generation = nextGeneration++;
    shownStamp = stamp;
}

bool CammerWidget::takeFinishedPicture()
{
    QImage picture;
    PictureStamp stamp;
    if (!pictureScaler->takePicture(&picture, &stamp) || stamp.generation <= shownStamp.generation)
        return false;
    if (!picture.isNull())
        displayImage = picture;
    shownStamp = stamp;
    return true;
}

const QImage &CammerWidget::scaledPicture()
{
    pictureScaler->waitUntilIdle(kPictureWaitMs);
    takeFinishedPicture();
    refreshPicture();
    return displayImage;
}

void CammerWidget::drawPicture(QPainter &painter, const QImage &picture) const
{
    if (picture.size() == size())
        painter.drawImage(0, 0, picture);
    else
        painter.drawImage(rect(), picture);
}

void CammerWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    refreshPicture();
    if (displayImage.isNull()) {
        painter.fillRect(rect(), Qt::black);
        if (!connected)
            CameraViewPainter::paintLostState(painter, size());
        return;
    }
    if (gImageSource == kImageSourceRecentNg || gImageSource == kImageSourceOkRecords
        || gImageSource == kImageSourceNgRecords) {
        // Browsing stored pictures: the editor's zoom applies, nothing is drawn over.
        const ViewZoom zoom = host ? host->viewZoom() : ViewZoom();
        painter.translate(zoom.offsetX, zoom.offsetY);
        painter.scale(zoom.factorX, zoom.factorY);
        if (gImageSource == kImageSourceRecentNg) {
            drawPicture(painter, displayImage);
        } else if (!scaledRecord.isNull()) {
            painter.drawImage(0, 0, scaledRecord);
        } else {
            painter.resetTransform();
            painter.fillRect(rect(), Qt::black);
        }
        return;
    }
    drawPicture(painter, displayImage);
    const ViewPaintContext context = paintContext();
    painter.save();
    CameraViewPainter::paintRegions(painter, context, scaleX, scaleY, size());
    painter.restore();
    CameraViewPainter::paintEditing(painter, context, scaleX, scaleY);
    if (gImageSource == kImageSourceTemplates)
        CameraViewPainter::paintLegend(painter, size());
    if (!connected)
        CameraViewPainter::paintLostState(painter, size());
}

void CammerWidget::SaveFailImage(int detect, int ok)
{
    const CycleState *state = host ? host->screenCycleState() : nullptr;
    NgImageComposer::handOver(*this, detect, ok != 0, state && state->doorTriggered != 0);
    repaintView();
}

void CammerWidget::UpdateFailImage(int detect, int slot)
{
    CycleState *state = host ? host->screenCycleState() : nullptr;
    if (!state || cameraIndex < 0 || cameraIndex >= kCycleCameras || detect < 0 || detect >= kCyclePositions)
        return;
    CyclePictures::addRecheckCaption(*this, detect, slot, state->imageState[cameraIndex][detect]);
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
    rescaleRecordImage();
    if (panel && panel->isVisible())
        RefreshEditPanel();
}

void CammerWidget::showReport(int detect)
{
    QWidget *panel = parentWidget();
    auto *form = panel ? panel->findChild<CameraReportForm *>(QStringLiteral("CameraReportForm")) : nullptr;
    if (form && pDetectParam)
        form->setReport(cameraReportRows(*pDetectParam, *this, detect));
}
