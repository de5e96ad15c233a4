#pragma once
// The machine cycle without a widget: the tick that turns input edges into
// detections, the delay countdowns, the detection runs over every camera,
// the evaluation that drives the interlock outputs, pulses, alarm,
// re-detection, counters and pictures, and starting and stopping
// detection. MoJuWizard's cycle slots and timers reach it through the
// entries below; tests drive it with a fake clock, timers, IO port and
// cameras.
//
// Fail-safe rule: whatever cannot prove the mould clean holds the clamp
// (ioout::Clamp level 1): a lost camera, a camera that did not open, a camera
// back after a loss until a picture taken since has been judged, the
// simulated camera in the place of a real one, a picture older than
// kStaleFrameMs, a detection that could not judge, an IO link that does
// not answer, the cycle time-out, a standing NG alarm. Pulse ends never
// release the clamp while one of these stands. The faults among them stand
// on screen as a notice (cyclenotices.h); a camera absent for the whole run
// holds the ejector too.
//
// A modal dialog opened inside a tick (the operator check after sampling,
// the re-check's save question) runs a nested event loop; the tick and the
// countdowns do not run inside it: a tick asked for meanwhile runs 1 ms
// after the outer one ends, a countdown step waits for the next one.
// GUI thread only.
#include "mainwindow/cycle/cyclenotices.h"
#include "mainwindow/cycle/cycleports.h"
#include "mainwindow/cycle/cyclestate.h"

#include <QString>
#include <memory>
#include <vector>

class DetectionRun;
class SysParam;

struct CycleTimers
{
    CycleTimer *run = nullptr;
    CycleTimer *show = nullptr;
    CycleTimer *inCheck = nullptr;
    CycleTimer *checkInput[kCyclePositions] = {};
    CycleTimer *countdown[kCyclePositions] = {};
    CycleTimer *ngPulse = nullptr;
    CycleTimer *productSignal[kCyclePositions] = {};
    CycleTimer *outNg = nullptr;
    CycleTimer *notAllowClose = nullptr;
    CycleTimer *notAllowThimble = nullptr;
    CycleTimer *lcd = nullptr;
};

class CycleController
{
public:
    // A picture older than this when its run starts is not judged.
    static constexpr qint64 kStaleFrameMs = 1000;
    // The board counts as gone after this long without answering.
    static constexpr int kTickMs = 100;
    static constexpr int kCameraLostTickMs = 500;
    static constexpr int kDeferredTickMs = 1;
    static constexpr int kResultShowMs = 2000;

    // Everything is borrowed and must outlive the controller; every timer
    // pointer of timers must be set.
    CycleController(CycleState &state, CycleOutputs &outputs, const CycleTimers &timers, CycleClock &clock,
                    std::vector<CycleCamera *> cameras, CycleHost &host);
    ~CycleController();

    // The cameras of one detection run on a thread pool (true, the default)
    // or one after the other in the GUI thread; the outcome is the same.
    void setParallel(bool parallel);
    bool parallel() const;

    // ---- entries (MoJuWizard's slots)
    void tick();                   // Run
    void checkInputExpired(int i); // TimerCheckInput0..7
    void timerUp(int k);           // TimerUp (countdown step)
    void runAlgorithm(int camera, int position);
    void resetRun();
    void timerShow();
    void backTrain();
    void reTrain(); // SlotReTrain
    void checkNG(bool isClearNG);
    void outTimerOutNG();
    void outTimerNotAllowClose();
    void outTimerNotAllowThimble();
    void ngPulseEnd();
    void productSignalEnd(int j);
    void inCheck();
    void startDetect();
    void stopDetect();
    void setStopDetect();
    void startStop(); // SlotStartStop
    void manualTrigger(int position); // SlotManualTrig
    // The re-check of the current position after an alarm (the core of the
    // editor's SlotReCheck): results reset, the cameras not released run
    // again, evaluated without counting.
    void reCheck();
    void showCameraReport();

    // Ticks that ran to the end of their work (for tests and monitoring).
    long long ticks() const { return m_ticks; }
    // What the last tick found about the IO link.
    bool ioLinkDown() const { return m_linkDown; }
    // Something that cannot prove the mould clean stands: the clamp must
    // stay held whatever a pulse end or a good result would do.
    bool clampMustStayHeld() const;
    // A camera or the board is gone, a camera is back without a verdict on
    // a new picture, or no camera exists: no result can release the outputs.
    bool outputsUntrusted() const;
    // Cameras of this machine that were found but did not open at start-up:
    // lost for the whole run (the tick holds as for a lost camera).
    void setMissingCameras(int count);
    // The notice standing now (None when nothing holds the outputs).
    CycleNotice notice() const { return m_notice; }

    CycleState &state() { return m_state; }
    int cameraCount() const { return int(m_cameras.size()); }

    // Half of detection position d: d in machine mode 0, d & 1 otherwise.
    static int halfOf(int position, int machineMode);
    // The log line of an NG alarm: entry 151 per NG camera (1-based), the
    // last character removed, then entry 152.
    static QString alarmLogLine(const std::vector<int> &ngCameras);

private:
    // Marks an entry running; a tick asked for meanwhile runs 1 ms after
    // the outermost entry ends.
    class ReentryGuard
    {
    public:
        explicit ReentryGuard(CycleController &c) : m_c(c) { ++m_c.m_depth; }
        ~ReentryGuard()
        {
            if (--m_c.m_depth == 0 && m_c.m_tickDeferred) {
                m_c.m_tickDeferred = false;
                m_c.m_timers.run->start(kDeferredTickMs);
            }
        }
        ReentryGuard(const ReentryGuard &) = delete;
        ReentryGuard &operator=(const ReentryGuard &) = delete;

    private:
        CycleController &m_c;
    };
    void out(int output, bool level);
    // The cycle's start time, its cycle time and the production day's check.
    void markCycleStart();
    void commit();
    int detectCount() const;

    // tick steps
    bool watchIoLink();
    bool simulatedCameras() const;
    // Lost cameras came back: held until a picture taken since is judged.
    void camerasBack();
    // A detection run judges pictures taken now.
    void freshRun();
    // The most urgent notice shown (every call, so it stands), or taken down.
    void updateNotice();
    // A camera of this machine is not there for the run (not opened, or
    // only the simulated camera): no verdict may allow ejection either.
    bool camerasAbsent() const;
    // Clamp held; the ejector too while cameras are absent and output 1 is
    // not a pulse line.
    void holdOutputs();
    void tickAlarmRecheck();
    void tickReDetect();
    void tickDoorDetect();
    void tickStopped();
    bool tickManualTrigger();
    void tickProductSignal();
    bool tickPositions(bool busy);
    void cycleStart(int p);
    void secondCavityTrigger(int p);
    bool startDelays(int p);
    void endTick(int rearmMs);

    // runs
    void timerUpStep(int k);
    void runAllCameras(int position);
    void sampleCamera(int c, int d);
    void afterDetection(int c, int d);
    bool frameTrustworthy(int c, QString *why);

    // evaluation (checkNG's steps, in their order)
    struct Verdicts
    {
        bool anyNg = false;
        bool anyTempNg = false;
        std::vector<int> ngCameras;
    };
    // What the result asks of the steps after the interlock outputs.
    struct FollowUp
    {
        bool display = false;          // the result view, unless an alarm or the editor is up
        bool temperaturePulse = false; // the alarm pulse of a temperature NG that does not stop
    };
    // Every camera's verdict to the registers; NG cameras blink.
    Verdicts publishVerdicts();
    // The interlock outputs for the result, in the OK/NG-pulse mode, for a
    // good result, for an NG one.
    FollowUp pulseResult(const SysParam &p, bool anyNg);
    FollowUp goodResult(const SysParam &p, int g, int d);
    FollowUp ngResult(int g, int d, bool productPulseNg, const std::vector<int> &ngCameras);
    void startTemperaturePulse(const SysParam &p);
    void showResult();
    // NG cameras of this cycle marked; at the cavity check the cycle counted.
    void countResult(int g, const std::vector<int> &ngCameras);
    // The product-NG-ejector pulse: the failed regions' lines and the ejector.
    void ejectNgProduct(const SysParam &p);
    void startTimedCuts(const SysParam &p, int g);
    void handOverComposedPictures();
    void raiseAlarm(int g, const std::vector<int> &ngCameras);
    void releaseAlarm(int g);
    void evaluatePictures(int g, bool anyNg);

    CycleState &m_state;
    CycleOutputs &m_outputs;
    CycleTimers m_timers;
    CycleClock &m_clock;
    std::vector<CycleCamera *> m_cameras;
    CycleHost &m_host;
    std::unique_ptr<DetectionRun> m_detectionRun;

    std::vector<qint64> m_lastFrameAt; // monotonic ms of the last new frame, -1 none
    qint64 m_cycleStartAt = -1;        // monotonic ms of the last cycle start
    int m_depth = 0;                   // entries running (re-entrancy guard)
    bool m_tickDeferred = false;
    bool m_linkDown = false;
    int m_missingCameras = 0;
    bool m_cameraBack = false;          // lost cameras back, no new picture judged yet
    std::vector<bool> m_lostCameras;    // cameras seen lost since they were last connected
    CycleNotice m_notice = CycleNotice::None;
    int m_reDetectPosition = -1;        // the position whose evaluation asked for the re-detection
    long long m_ticks = 0;
};
