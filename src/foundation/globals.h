#pragma once
// Process-wide objects that main creates and the containers that exist before
// main runs. Nothing here is ever deleted. The classes behind the pointers of
// higher subsystems are only declared: those subsystems define them and main
// fills the pointers.
#include <QString>
#include <vector>

class QMutex;
class MApplication;
class LogManager;
class TaskManager;
class TemperatureChartData;
class MoJuWizard;

extern MApplication *gApplication;
extern LogManager *gLogManager;
extern TaskManager *gTaskManager;
extern TemperatureChartData *gTemperatureChartData;
extern MoJuWizard *gMainWindow;

// Created by main before any other thread starts. gIoMutex guards the IO
// board's input and output words; gImageMutex the NG/OK image hand-over
// buffers, their pending flags and first-failing-region numbers.
extern QMutex *gIoMutex;
extern QMutex *gImageMutex;


// Modification time ("yyyy-MM-dd hh.mm.ss") of the template file the camera
// grid looked up last. GUI thread only.
extern QString gTemplateTime;

// Frame-rate levels 0..5 of the machine-vision driver: maximum rate times factor.
extern const std::vector<float> gFrameRateFactors;

// Primary screen size in pixels, recorded by the main window before it builds
// any dialog; the common dialogs centre themselves with it.
extern int gScreenWidth;
extern int gScreenHeight;
