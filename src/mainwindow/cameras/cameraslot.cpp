#include "mainwindow/cameras/cameraslot.h"

#include "camera/camerainterface.h"
#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"

#include <QDebug>
#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLossLogEntry = 332; // "第%1次丢失相机, %2"

const SysParam &settingsFor(bool working)
{
    if (working && gSysParamEdit)
        return *gSysParamEdit;
    return currentSettings();
}

} // namespace

int registerCammerSingletonType()
{
    static const int id = qRegisterMetaType<DetectParam *>("CammerSingleton *");
    return id;
}

CameraSlot::CameraSlot(int cameraIndex, std::unique_ptr<CameraInterface> driverObject, CameraViewHost *host,
                       QWidget *playWindow)
    : CameraFrameFlow(driverObject.get())
    , driver(std::move(driverObject))
    , host(host)
{
    this->cameraIndex = cameraIndex;
    lossCount = 1;
    if (!driver) {
        qCritical("camera view %d built without a camera driver", cameraIndex + 1);
        return;
    }

    iid = driver->iid();
    // Room for the terminator: at most 63 bytes of the identity are kept.
    const QByteArray name = driver->name().toLatin1();
    const int kept = std::min(int(name.size()), kSerialTextBytes - 1);
    std::memcpy(serialText, name.constData(), size_t(kept));
    serialText[kept] = '\0';

    int width = 0;
    int height = 0;
    driver->size(width, height);
    if (width < 1 || height < 1) {
        qCritical("camera %d (%s) reports a frame of %d x %d; it gets no buffers", cameraIndex + 1, serialText,
                  width, height);
        width = height = 0;
    }
    const int kind = driver->cameraKind();
    isThermal = (kind & CAMERA_THERMAL) != 0;
    isSimulated = kind == CAMERA_SIMULATED;
    driver->setPlayWindow(playWindow);

    ApplyCameraSettings();

    allocateBuffers(width, height, driver->isColorMode());
    displayFrame.assign(size_t(frameBytes), 0);

    const int positions = std::clamp(gDetectCount, 0, kDetectPositions);
    samplePending.fill(false);
    TemplateStore::loadTemplates(*this, positions, gMaxTemplates);
    editorValue = 0;
    rawRingIndex.fill(0);
    detectDone.fill(false);
    rawRing.resize(size_t(positions));
    for (auto &ring : rawRing) {
        for (std::vector<uint8_t> &capture : ring)
            capture.assign(size_t(frameBytes), 0);
    }
    TemplateStore::loadIgnoreMasks(*this, positions);

    // The detection object trains from the templates and masks above.
    pDetectParam = std::make_unique<DetectParam>(cameraIndex);
    pDetectParam->load(*this);
    pEditParam = std::make_unique<DetectParam>(cameraIndex);
    pDetectAlgorithm =
        std::make_unique<DetectAlgorithm>(pDetectParam.get(), this, host ? host->detectHost() : nullptr);

    PassRegionsToCamera();
    startGrabbing();
}

CameraSlot::~CameraSlot() = default;

bool CameraSlot::GrabFrame()
{
    const bool fresh = grab(frame.data());
    if (currentSettings().externalTrigger == 0 && imageSourceShowsLiveFrame(gImageSource)
        && displayFrame.size() == frame.size()) {
        std::copy(frame.begin(), frame.end(), displayFrame.begin());
        frameShown();
    }
    return fresh;
}

CameraFrameFlow::TickResult CameraSlot::TimerFPS()
{
    const TickResult result = tick(currentSettings(), cameraIndex);
    if (result.lost) {
        repaintView();
        logOperation(uiText(kLossLogEntry).arg(QString::number(result.lossNumber), QString::fromLatin1(serialText)));
    }
    return result;
}

void CameraSlot::ApplyCameraSettings()
{
    applySettings(currentSettings(), cameraIndex);
}

void CameraSlot::PassRegionsToCamera()
{
    if (!isThermal || !pDetectParam)
        return;
    DetectParam *regions = pDetectParam.get();
    setMeasureConfig(QVariant(registerCammerSingletonType(), &regions));
}

std::optional<int> CameraSlot::readTemperature(int position, int region)
{
    return queryTemperature(position, region);
}

void CameraSlot::SaveReTrainImage(int detect)
{
    if (!TemplateStore::slotPresent(*this, detect, 0) || frame.size() != size_t(frameBytes))
        return;
    correctedFrame = frame;
    displayFrame = correctedFrame;
    TemplateStore::storeTemplate(*this, detect, 0, correctedFrame.data());
    TemplateStore::saveTemplate(*this, detect, 0);
}

void CameraSlot::SaveIgnoreMask(int detect)
{
    TemplateStore::saveIgnoreMask(*this, detect);
}

void CameraSlot::SetTriggerMode(bool on) { setTriggerMode(on); }
void CameraSlot::CloseCamera() { close(); }
void CameraSlot::StopGrabbing() { stopGrabbing(); }
void CameraSlot::RestartGrabbing() { restartGrabbing(currentSettings()); }

void CameraSlot::LoadCameraDefaults()
{
    if (gSysParamEdit)
        loadDefaults(*gSysParamEdit, cameraIndex);
}

void CameraSlot::ApplyGain(bool working) { applyGain(settingsFor(working), cameraIndex); }
void CameraSlot::ApplyContrast(bool working) { applyContrast(settingsFor(working), cameraIndex); }
void CameraSlot::ApplyExposure(bool working) { applyExposure(settingsFor(working), cameraIndex); }
void CameraSlot::ApplyGamma(bool working) { applyGamma(settingsFor(working), cameraIndex); }
void CameraSlot::ApplyMirror(bool working) { applyMirror(settingsFor(working), cameraIndex); }
void CameraSlot::ApplySharpness(bool working) { applySharpness(settingsFor(working), cameraIndex); }
void CameraSlot::ApplyHDR(bool working) { applyHDR(settingsFor(working)); }
void CameraSlot::WhiteBalanceOnce() { whiteBalanceOnce(isColor != 0); }

QByteArray CameraSlot::serialBytes() const
{
    return QByteArray(serialText);
}

void CameraSlot::logOperation(const QString &text) const
{
    if (host)
        host->InsertRecord(text);
    else
        qInfo().noquote() << text;
}
