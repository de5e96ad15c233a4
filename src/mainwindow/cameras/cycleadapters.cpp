#include "mainwindow/cameras/cycleadapters.h"

#include "camera/camerainterface.h"
#include "detect/detectalgorithm.h"
#include "detect/detecthost.h"
#include "detect/detectparam.h"
#include "machine/controlport.h"
#include "machine/iothread.h"
#include "mainwindow/cameras/cameraslot.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/cyclepictures.h"
#include "mainwindow/cameras/ngimagecomposer.h"
#include "mainwindow/cycle/mainglobals.h"

#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cstring>

// ---- IO link

ControlPortOutputs::ControlPortOutputs(ControlPort &port)
    : m_port(port)
{
    m_since.start();
}

void ControlPortOutputs::setOutput(int output, bool level) { m_port.setOutput(output, level); }
void ControlPortOutputs::commitOutputs() { m_port.commitOutputs(); }
void ControlPortOutputs::loadIdleOutputs() { m_port.loadIdleOutputs(); }
bool ControlPortOutputs::inputEdge(int input) { return m_port.inputEdge(input); }
bool ControlPortOutputs::inputActive(int input) const { return m_port.testBit(false, input); }
void ControlPortOutputs::heartbeat() { m_port.heartbeat(); }
void ControlPortOutputs::clearDoorOpened() { gDoorOpened = 0; }
// A silent board cannot take the release either: nothing to wait for.
bool ControlPortOutputs::writeWithdrawals() { return !linkUp() || m_port.writeWithdrawals(); }

bool ControlPortOutputs::linkUp()
{
    const IOThread *thread = m_port.ioThread.data();
    if (!thread)
        return true;
    const long long replies = thread->statusReplies();
    const qint64 now = m_since.elapsed();
    if (replies != m_lastReplies) {
        // The first look only starts the watch: the board gets its grace period.
        m_lastReplies = replies;
        m_lastReplyAt = now;
    }
    return now - m_lastReplyAt <= kLinkSilenceMs;
}

// ---- timers and clock

void QtCycleTimer::start(int milliseconds) { m_timer->start(milliseconds); }
void QtCycleTimer::stop() { m_timer->stop(); }
bool QtCycleTimer::isActive() const { return m_timer->isActive(); }

qint64 SystemCycleClock::epochMs() const { return QDateTime::currentMSecsSinceEpoch(); }

// ---- camera

namespace {
bool validPosition(int d) { return d >= 0 && d < kDetectPositions; }
} // namespace

bool SlotCycleCamera::grabFrame() { return m_slot.GrabFrame(); }
bool SlotCycleCamera::connected() const { return m_slot.connected; }

bool SlotCycleCamera::simulated() const
{
    return m_slot.driver && m_slot.driver->cameraKind() == CAMERA_SIMULATED;
}

bool SlotCycleCamera::needsGuiThread() const { return m_slot.isThermal; }
void SlotCycleCamera::whiteBalanceOnce() { m_slot.WhiteBalanceOnce(); }

void SlotCycleCamera::manualTrigger()
{
    if (m_slot.isOpen && m_slot.driver)
        m_slot.driver->manualTrigger();
}

void SlotCycleCamera::detect(int d, DetectHost &host)
{
    DetectAlgorithm *algorithm = m_slot.pDetectAlgorithm.get();
    if (!algorithm || !validPosition(d)) {
        markFailed(d);
        return;
    }
    // The run hands its results to the host given for this run only.
    struct HostSwap
    {
        DetectAlgorithm *a;
        DetectHost *saved;
        ~HostSwap() { a->host = saved; }
    } swap{algorithm, algorithm->host};
    algorithm->host = &host;
    algorithm->alignFrame(d);
    algorithm->correctPosition(d);
    const std::vector<uint8_t> &shown = gSimulatedCamera ? m_slot.correctedFrame : m_slot.frame;
    const size_t bytes = size_t(std::max(0, m_slot.frameLength()));
    if (m_slot.displayFrame.size() >= bytes && shown.size() >= bytes)
        std::memcpy(m_slot.displayFrame.data(), shown.data(), bytes);
    algorithm->detectRegions(d);
}

CameraVerdict SlotCycleCamera::verdict() const
{
    CameraVerdict v;
    v.cameraOk = m_slot.cameraOk != 0;
    v.areaOk = m_slot.areaOk != 0;
    v.temperatureOk = m_slot.temperatureOk != 0;
    return v;
}

void SlotCycleCamera::setVerdict(const CameraVerdict &v)
{
    m_slot.cameraOk = v.cameraOk ? 1 : 0;
    m_slot.areaOk = v.areaOk ? 1 : 0;
    m_slot.temperatureOk = v.temperatureOk ? 1 : 0;
}

void SlotCycleCamera::markFailed(int d)
{
    m_slot.cameraOk = 0;
    m_slot.areaOk = 0;
    if (!validPosition(d) || !m_slot.pDetectParam)
        return;
    // The views must not show an earlier run's passes for an unjudged picture.
    const int count = std::clamp(m_slot.pDetectParam->regionCount[d], 0, kRegionsPerPosition);
    for (int i = 0; i < count; ++i)
        m_slot.regionOk[size_t(regionSlot(d, i))] = 0;
}

void SlotCycleCamera::resetRegions(int positionCount)
{
    for (int d = 0; d < std::min(positionCount, kDetectPositions); ++d) {
        for (int i = 0; i < kRegionsPerPosition; ++i) {
            m_slot.regionOk[size_t(regionSlot(d, i))] = 1;
            m_slot.regionValue[size_t(regionSlot(d, i))] = 0;
        }
    }
}

QVector<int> SlotCycleCamera::failedRegionOutputs(int d) const
{
    QVector<int> lines;
    if (!validPosition(d) || !m_slot.pDetectParam)
        return lines;
    const DetectParam &p = *m_slot.pDetectParam;
    const int count = std::clamp(p.regionCount[d], 0, kRegionsPerPosition);
    for (int i = 0; i < count; ++i) {
        if (!m_slot.regionOk[size_t(regionSlot(d, i))])
            lines << p.output[i];
    }
    return lines;
}

void SlotCycleCamera::showReport(int d)
{
    if (auto *view = dynamic_cast<CammerWidget *>(&m_slot))
        view->showReport(d);
}

bool SlotCycleCamera::detectDone(int d) const { return validPosition(d) && m_slot.detectDone[size_t(d)]; }

void SlotCycleCamera::setDetectDone(int d, bool done)
{
    if (validPosition(d))
        m_slot.detectDone[size_t(d)] = done;
}

bool SlotCycleCamera::samplePending(int d) const { return validPosition(d) && m_slot.samplePending[size_t(d)]; }

void SlotCycleCamera::setSamplePending(int d, bool pending)
{
    if (validPosition(d))
        m_slot.samplePending[size_t(d)] = pending;
}

void SlotCycleCamera::saveReTrainImage(int d) { m_slot.SaveReTrainImage(d); }

void SlotCycleCamera::clearIgnoreMask(int d)
{
    if (!validPosition(d))
        return;
    std::fill(m_slot.ignoreMask[size_t(d)].begin(), m_slot.ignoreMask[size_t(d)].end(), uint8_t(0));
    m_slot.SaveIgnoreMask(d);
}

void SlotCycleCamera::retrain(int d)
{
    if (DetectAlgorithm *a = m_slot.pDetectAlgorithm.get()) {
        a->setupLocator(d);
        a->setupAligner(d);
        a->trainPosition(d);
    }
}

void SlotCycleCamera::pushRawRing(int d)
{
    if (d < 0 || size_t(d) >= m_slot.rawRing.size())
        return;
    auto &ring = m_slot.rawRing[size_t(d)][size_t(m_slot.rawRingIndex[size_t(d)] % kRawRingSlots)];
    ring = m_slot.correctedFrame;
    ++m_slot.rawRingIndex[size_t(d)];
}

void SlotCycleCamera::saveRawFrame(int d, const QString &stamp)
{
    const int w = m_slot.imageWidth;
    const int h = m_slot.imageHeight;
    if (w <= 0 || h <= 0 || m_slot.frame.size() < size_t(m_slot.frameLength()))
        return;
    const QString path = QStringLiteral("./originalimage/cammer%1%2/template%3.bmp")
                             .arg(m_slot.cameraIndex + 1).arg(d + 1).arg(stamp);
    if (m_slot.isColor) {
        QImage(m_slot.frame.data(), w, h, w * 4, QImage::Format_RGB32).save(path);
    } else {
        QImage image(m_slot.frame.data(), w, h, w, QImage::Format_Indexed8);
        QVector<QRgb> greys(256);
        for (int i = 0; i < 256; ++i)
            greys[i] = qRgb(i, i, i);
        image.setColorTable(greys);
        image.save(path);
    }
}

void SlotCycleCamera::composePicture(int d, bool ok, bool doorTriggered)
{
    NgImageComposer::handOver(m_slot, d, ok, doorTriggered);
}

void SlotCycleCamera::updatePicture(int d, bool okSlot, int &imageState)
{
    CyclePictures::addRecheckCaption(m_slot, d, okSlot ? 1 : 0, imageState);
}

void SlotCycleCamera::startAlarmBlink()
{
    if (auto *view = dynamic_cast<CammerWidget *>(&m_slot)) {
        if (view->alarmBlinkTimer)
            view->alarmBlinkTimer->start(1000);
    }
}

void SlotCycleCamera::repaint() { m_slot.repaintView(); }
void SlotCycleCamera::repaintCountdown() { m_slot.repaintView(); }
