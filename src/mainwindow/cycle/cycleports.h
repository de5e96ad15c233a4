#pragma once
// How the machine cycle reaches the world: the IO board, its timers and
// clock, the cameras and the rest of the main window. The running program
// implements them over ControlPort, QTimer and the camera views (the cycle
// adapters) and the main window (WindowCycleHost); tests implement them with
// fakes and drive the cycle without a screen, a board or a camera. GUI
// thread only, except where a member says otherwise.
#include "detect/resultrecord.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <cstdint>

class DetectHost;

// The IO board as the cycle sees it (ControlPort).
class CycleOutputs
{
public:
    virtual ~CycleOutputs() = default;
    // Output 0-9 by logical level (1 on clamp and ejector: not allowed).
    virtual void setOutput(int output, bool level) = 0;
    virtual void commitOutputs() = 0;
    virtual void loadIdleOutputs() = 0;
    // Input 0-7 changed into its active level since the last call for it.
    virtual bool inputEdge(int input) = 0;
    // Logical level of input 0-7 now.
    virtual bool inputActive(int input) const = 0;
    virtual void heartbeat() = 0;
    // False while the board does not answer: outputs may not be reaching
    // the machine and inputs may be old.
    virtual bool linkUp() = 0;
    // The safety-door memory of the link (gDoorOpened) := 0.
    virtual void clearDoorOpened() = 0;
    // Before a check that could release runs in the tick that committed a
    // withdrawn permission: waits a short, bounded time until that
    // withdrawal is written to the board, which otherwise takes only the
    // word committed last. False only when the board answers and the
    // withdrawal did not reach it in time; a board that does not answer
    // cannot take a release either.
    virtual bool writeWithdrawals() { return true; }
};

// One timer of the cycle. Its expiry calls the controller's matching entry
// (wired by whoever owns the timer).
class CycleTimer
{
public:
    virtual ~CycleTimer() = default;
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class CycleClock
{
public:
    virtual ~CycleClock() = default;
    // Wall clock, milliseconds since the epoch (cycle times, records).
    virtual qint64 epochMs() const = 0;
    // Monotonic milliseconds (frame ages).
    virtual qint64 monotonicMs() const = 0;
    virtual QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(epochMs()); }
};

struct CameraVerdict
{
    bool cameraOk = true;
    bool areaOk = true;        // all but temperature regions
    bool temperatureOk = true; // temperature regions
};

// One camera view as the cycle uses it.
class CycleCamera
{
public:
    virtual ~CycleCamera() = default;
    // The newest frame into the view; true when the driver had a new one.
    virtual bool grabFrame() = 0;
    virtual bool connected() const = 0;
    // The simulated camera: it delivers pictures only on a manual trigger,
    // so its frames have no age.
    virtual bool simulated() const = 0;
    // Temperature readings go to the driver, which is called from the GUI
    // thread only: such a camera's run never leaves the GUI thread.
    virtual bool needsGuiThread() const = 0;
    virtual void whiteBalanceOnce() = 0;
    virtual void manualTrigger() = 0;

    // Align, correct, copy the shown picture and judge every region of the
    // position, handing records, values and log lines to host. Touches only
    // this camera's state, so cameras may run at the same time on other
    // threads (unless needsGuiThread).
    virtual void detect(int position, DetectHost &host) = 0;
    virtual CameraVerdict verdict() const = 0;
    virtual void setVerdict(const CameraVerdict &verdict) = 0;
    // Judged NG without a detection (no picture that can be trusted).
    virtual void markFailed(int position) = 0;
    // regionOk := true and regionValue := 0 for positions below count.
    virtual void resetRegions(int positionCount) = 0;
    // Output lines of the failed regions of a position, in region order.
    virtual QVector<int> failedRegionOutputs(int position) const = 0;
    // Region report rows of a position to the camera's report panel.
    virtual void showReport(int position) = 0;

    virtual bool detectDone(int position) const = 0;
    virtual void setDetectDone(int position, bool done) = 0;
    virtual bool samplePending(int position) const = 0;
    virtual void setSamplePending(int position, bool pending) = 0;
    // The newest frame becomes template 0 of the position.
    virtual void saveReTrainImage(int position) = 0;
    virtual void clearIgnoreMask(int position) = 0;
    // Locator, aligner and models of a position trained again.
    virtual void retrain(int position) = 0;

    // correctedFrame into the raw ring of the position.
    virtual void pushRawRing(int position) = 0;
    // The raw frame as "./originalimage/cammer<c+1><d+1>/template<stamp>.bmp".
    virtual void saveRawFrame(int position, const QString &stamp) = 0;
    // The annotated picture of the position into the hand-over slot
    // (SaveFailImage); the re-check caption added (UpdateFailImage), which
    // may advance the image state it is given.
    virtual void composePicture(int position, bool ok, bool doorTriggered) = 0;
    virtual void updatePicture(int position, bool okSlot, int &imageState) = 0;

    virtual void startAlarmBlink() = 0;
    virtual void repaint() = 0;
    virtual void repaintCountdown() = 0;
};

// The rest of the system: records, registers, the operator and the views.
// Hooks with a body do nothing by default, so a test host overrides only
// what it checks; the main window implements every one.
class CycleHost
{
public:
    virtual ~CycleHost() = default;

    // ---- records (operation log, result database, counters, statistics)
    virtual void insertRecord(const QString &text) = 0;
    virtual void checkProductionDay() {}
    // The result database's current record: cycle start, camera.
    virtual void setRecordCycleStart(const QDateTime &start) { Q_UNUSED(start); }
    virtual void setRecordCamera(int camera) { Q_UNUSED(camera); }
    // The host the detection runs hand their results to (the main window).
    virtual DetectHost *detectHost() = 0;
    virtual void addStatistics(int hour, bool ok, int camera, int position)
    {
        Q_UNUSED(hour); Q_UNUSED(ok); Q_UNUSED(camera); Q_UNUSED(position);
    }
    virtual void countWrite() {}
    virtual void publishCounters() {}
    virtual void clearModbusValues() {}
    virtual void publishModbusValues() {}
    virtual void setRegister(int index, quint16 value) = 0;
    // gImagePending of the camera and position (under gImageMutex).
    virtual void handOverPictures(int camera, int position, bool ng, bool ok) = 0;

    // ---- operator
    // Access level that allows an action, 0 refused (may open a modal box).
    virtual int checkOperatorLevel() { return 2; }
    // The stop-detection password box alone; true when accepted.
    virtual bool askPassword() { return checkOperatorLevel() > 0; }
    // An OK/Cancel question; 1 for OK.
    virtual int ask(const QString &text) { Q_UNUSED(text); return 0; }
    virtual void setBacklight(bool on) { Q_UNUSED(on); }
    virtual void saveCameraSerials() {}

    // ---- views and editor
    // A modal message (Warnbox through the dialog seam).
    virtual void showWarning(const QString &text) { Q_UNUSED(text); }
    // The frame's non-blocking notice box: camera lost, time-out.
    virtual void showNotice(const QString &text) { Q_UNUSED(text); }
    virtual void hideNotice() {}
    virtual void setViewMode(int mode) { Q_UNUSED(mode); }
    // The alarm view: image browser on the live source of the shown camera,
    // the editor refreshed, panels in mode 2, dock hidden, side menu page 2.
    virtual void showAlarmView(int shownCamera) { Q_UNUSED(shownCamera); }
    // Back from the alarm view: editor left, panels in mode 0, dock shown.
    virtual void leaveAlarmView(int shownCamera) { Q_UNUSED(shownCamera); }
    // Around the re-check of the current position: the editor stores its
    // edited regions before; after it picks the NG camera to show.
    virtual void saveEditedRegions() {}
    virtual void afterReCheck() {}
    virtual bool editorVisible() const { return false; }
    // Sampling done: open the region editor on the templates.
    virtual void openEditorAfterSampling() {}
    // The editor removes the stored template bitmaps (re-sampling).
    virtual void removeTemplates() {}
    virtual void repaintWindow() {}
};
