#include "mainwindow/cycle/mainglobals.h"

int gCameraCount = 0;
bool gSimulatedCamera = false;

int gStatisticsEnabled = 0;
int gNgImageKeep = 0;
int gOkImageKeep = 0;
int gComPort = 0;
int gShowVersionQ = 1;

SaveFialImageThread *gSaveImageThread = nullptr;
