#pragma once
// The start-up steps (startup.cpp runs them in order; the steps live by
// theme in startupcameras.cpp, startupcycle.cpp, startupdatabases.cpp and
// startupscreen.cpp). A friend of the window: the steps build its parts.
#include "mainwindow/startup.h"

class MoJuWizard;

struct StartupAccess
{
    static bool defaults(MoJuWizard &w);
    static bool screenGeometry(MoJuWizard &w);
    static bool initBox(MoJuWizard &w);
    static bool cameraMakesAndMasks(MoJuWizard &w);
    static bool timers(MoJuWizard &w);
    static bool paramDatabase(MoJuWizard &w);
    static bool recordDatabase(MoJuWizard &w);
    static bool serialDatabase(MoJuWizard &w);
    static bool settings(MoJuWizard &w);
    static bool enumerateCameras(MoJuWizard &w);
    static bool sharedDialogs(MoJuWizard &w);
    static bool ioBoard(MoJuWizard &w);
    static bool greyTable(MoJuWizard &w);
    static bool openCamerasAndLayout(MoJuWizard &w);
    static bool serialQuestion(MoJuWizard &w);
    static bool modbusAndSettingsResources(MoJuWizard &w);
    static bool dataFolders(MoJuWizard &w);
    static bool imageHandoverAndCycle(MoJuWizard &w);
    static bool dailyRecordMove(MoJuWizard &w);
    static bool startDetection(MoJuWizard &w);
    static bool cycleFlags(MoJuWizard &w);
    static bool armCycle(MoJuWizard &w);
    static bool startupRecord(MoJuWizard &w);
    static bool cycleClock(MoJuWizard &w);
    static bool counters(MoJuWizard &w);
    static bool restartGrabbing(MoJuWizard &w);
    static bool dialogsOnTop(MoJuWizard &w);
    static bool publishRegisters(MoJuWizard &w);

    // Set between the camera enumeration and the serial question.
    static int enumeratedCameras;
    // Cameras found but not opened, from the camera step to the cycle's.
    static int notOpenedCameras;
};
