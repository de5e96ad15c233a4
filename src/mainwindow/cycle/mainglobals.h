#pragma once
// Globals the main window sets while it starts the system. All are read and
// written in the GUI thread only. They live in the cycle, the lowest room
// that reads them.

// Number of cameras opened at start-up (0 to 8): the number of camera views.
extern int gCameraCount;
// No real camera opened; the simulated camera stands in.
extern bool gSimulatedCamera;

// Copies of settings taken once at start-up (their values then hold for the run).
extern int gStatisticsEnabled; // SysParam::statisticsEnabled
extern int gNgImageKeep;       // SysParam::ngImageKeep
extern int gOkImageKeep;       // SysParam::okImageKeep
extern int gComPort;           // SysParam::ioComPort
extern int gShowVersionQ;      // 1 - SysParam::noLensOptimization

class SaveFialImageThread;
// The image-saving thread, started by the main window; owned by it.
extern SaveFialImageThread *gSaveImageThread;
