#pragma once
// The state of the machine cycle: what the tick, the detection runs and the
// evaluation share. The main window owns one (MoJuWizard::cycleState(), so
// the editor and the views read the live values); the cycle controller
// works on it; tests build one alone. GUI thread only.
#include <cstdint>

constexpr int kCycleCameras = 8;
constexpr int kCyclePositions = 8;
constexpr int kRoiOutputSlots = 10;

// RunState: 1 detecting, 2 sampling templates, 3 stopped.
enum RunState : int { RunDetecting = 1, RunSampling = 2, RunStopped = 3 };
// ViewMode: 0 normal, 1 result on display, 2 NG alarm standing, 3 editing or browsing.
enum ViewMode : int { ViewNormal = 0, ViewResult = 1, ViewNgAlarm = 2, ViewEditing = 3 };
// DetectPhase: 1 a delay counts, 2 detection done, 3 waiting for the trigger.
enum DetectPhase : int { PhaseCounting = 1, PhaseDone = 2, PhaseWaiting = 3 };

// What happens with the picture of a camera's last run of a position.
enum ImageSaveState : int {
    ImageNothing = 0,
    ImageArmed = 1,
    ImageOkComposed = 2,
    ImageNgHeld = 3,
    ImageNgSkipped = 4,
    ImageNgTemplate = 5,
    ImageNgRedetectSwitched = 6,
    ImageNgRechecked = 7,
    ImageRecheckOk = 8,
    ImageNgReady = 9,
    ImageNgOkReady = 10,
};

// The output driven by per-region output slot i (slot 9 drives the clamp, like slot 0).
constexpr int gRoiOutputMap[kRoiOutputSlots] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 0};

struct CycleState
{
    int manualDetect = 0; // equal to gDetectCount when no manual trigger is pending
    // Bit c of entry h: camera c still has to run the detection of half h.
    int armedMask[2] = {0, 0};
    int imageState[kCycleCameras][kCyclePositions] = {};
    int curDetect = 0;
    int shownDetect = 0;
    int runState = RunDetecting;
    int viewMode = ViewNormal;
    int detectPhase = PhaseWaiting;
    // Machine modes 1 and 2: 1 runs positions 0 and 1, 0 runs positions 2 and 3.
    int side = 1;
    int forcedDetect = -1;
    int doorTriggered = 0;
    bool saveRawFrames = false;
    bool roiOutputLatch[kRoiOutputSlots] = {};
    int reDetectBudget[2] = {0, 0};
    int reDetectPending = 0;
    int cycleTime = 0;      // tenths of a second
    int lastCycleStart = 0; // ms since the epoch / 100
    bool ngThisCycle[kCycleCameras] = {};
    int forcedInput = -1;
    bool manualRun = false;
    bool inputLatch[kCyclePositions] = {};
    bool anyCameraNg = false;
    bool camerasOkShown = true;
    bool timeoutShown = false;
    // The outputs are held for a fault (a camera lost, missing or back
    // without a new verdict, the IO board silent, no camera at all): no
    // result may show as a release.
    bool outputsHeld = false;
    float remaining[kCyclePositions] = {};
    int shownCamera = 0;
    int screenOff = 0;

    // The cycle's own globals; beside each, the global name it answers to.
    int runTickCount = 0;  // gRunTickCount
    int delaySum = 0;      // gDelaySum, tenths of a second
    bool regionEditing = false;  // gRegionEditing
    bool backTrainDone = false;  // gBackTrainDone
    bool autoUpdateDone = false; // gAutoUpdateDone
};
