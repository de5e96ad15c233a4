#include "foundation/globals.h"

#include <QMutex>

MApplication *gApplication = nullptr;
LogManager *gLogManager = nullptr;
TaskManager *gTaskManager = nullptr;
TemperatureChartData *gTemperatureChartData = nullptr;
MoJuWizard *gMainWindow = nullptr;

QMutex *gIoMutex = nullptr;
QMutex *gImageMutex = nullptr;

QString gTemplateTime;

const std::vector<float> gFrameRateFactors = {1.0f, 0.66f, 0.5f, 0.33f, 0.25f, 0.125f};

int gScreenWidth = 0;
int gScreenHeight = 0;
