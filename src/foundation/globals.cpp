#include "globals.h"

#include <QMutex>
#include <QPixmap>

MApplication *gApplication = nullptr;
LogManager *gLogManager = nullptr;
TaskManager *gTaskManager = nullptr;
TemperatureChartData *gTemperatureChartData = nullptr;
MoJuWizard *gMainWindow = nullptr;

QMutex *gIoMutex = nullptr;
QMutex *gImageMutex = nullptr;

QPixmap *gUiPixmaps[kUiPixmapCount] = {};

const char *const kUiPixmapFiles[kUiPixmapCount] = {
    "./images/background.png", "./images/title.png",      "./images/line.png",
    "./images/edit.png",       ":/slideru.png",           ":/sliderd.png",
    ":/slidert.png",           "./images/buttonu.png",    "./images/buttond.png",
    "./images/OUT1.png",       "./images/OUT0.png",       "./images/Origin.png",
    "./images/MoveUp.png",     "./images/MoveDown.png",   "./images/MoveLeft.png",
    "./images/MoveRight.png",  "./images/EnlargeScale.png", "./images/ReductionScale.png",
};

void loadUiPixmaps()
{
    for (int i = 0; i < kUiPixmapCount; ++i) {
        if (!gUiPixmaps[i])
            gUiPixmaps[i] = new QPixmap(QString::fromLatin1(kUiPixmapFiles[i]));
    }
}

QString gTemplateTime;

const std::vector<float> gFrameRateFactors = {1.0f, 0.66f, 0.5f, 0.33f, 0.25f, 0.125f};

int gScreenWidth = 0;
int gScreenHeight = 0;
