#pragma once
// The cycle's ports over the running system: the IO link (ControlPort and
// its IO thread), QTimers, the system clocks and the camera views.
#include "mainwindow/cycle/cycleports.h"

#include <QElapsedTimer>

class CameraSlot;
class ControlPort;
class QTimer;

class ControlPortOutputs : public CycleOutputs
{
public:
    // The board counts as gone after this long without a status reply.
    static constexpr qint64 kLinkSilenceMs = 2000;

    explicit ControlPortOutputs(ControlPort &port);
    void setOutput(int output, bool level) override;
    void commitOutputs() override;
    void loadIdleOutputs() override;
    bool inputEdge(int input) override;
    bool inputActive(int input) const override;
    void heartbeat() override;
    // Up while status replies keep arriving; before the IO thread runs
    // nothing is sent anywhere, so there is nothing to judge.
    bool linkUp() override;
    void clearDoorOpened() override;
    // No wait while the board is silent: it cannot release anyway.
    bool writeWithdrawals() override;

private:
    ControlPort &m_port;
    QElapsedTimer m_since;
    long long m_lastReplies = -1;
    qint64 m_lastReplyAt = 0;
};

class QtCycleTimer : public CycleTimer
{
public:
    explicit QtCycleTimer(QTimer *timer) : m_timer(timer) {}
    void start(int milliseconds) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer *m_timer;
};

class SystemCycleClock : public CycleClock
{
public:
    SystemCycleClock() { m_monotonic.start(); }
    qint64 epochMs() const override;
    qint64 monotonicMs() const override { return m_monotonic.elapsed(); }

private:
    QElapsedTimer m_monotonic;
};

// One camera view (its CameraSlot) as the cycle uses it.
class SlotCycleCamera : public CycleCamera
{
public:
    explicit SlotCycleCamera(CameraSlot &slot) : m_slot(slot) {}

    bool grabFrame() override;
    bool connected() const override;
    bool simulated() const override;
    bool needsGuiThread() const override;
    void whiteBalanceOnce() override;
    void manualTrigger() override;
    void detect(int position, DetectHost &host) override;
    CameraVerdict verdict() const override;
    void setVerdict(const CameraVerdict &verdict) override;
    void markFailed(int position) override;
    void resetRegions(int positionCount) override;
    QVector<int> failedRegionOutputs(int position) const override;
    void showReport(int position) override;
    bool detectDone(int position) const override;
    void setDetectDone(int position, bool done) override;
    bool samplePending(int position) const override;
    void setSamplePending(int position, bool pending) override;
    void saveReTrainImage(int position) override;
    void clearIgnoreMask(int position) override;
    void retrain(int position) override;
    void pushRawRing(int position) override;
    void saveRawFrame(int position, const QString &stamp) override;
    void composePicture(int position, bool ok, bool doorTriggered) override;
    void updatePicture(int position, bool okSlot, int &imageState) override;
    void startAlarmBlink() override;
    void repaint() override;
    void repaintCountdown() override;

private:
    CameraSlot &m_slot;
};
