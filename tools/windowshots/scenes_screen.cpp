// The camera screen: the grid of 1, 2, 4 and 8 cameras after a detection,
// the NG alarm and the dock; the simulated camera and a silent IO board
// with their standing notices.
#include "sceneparts.h"
#include "scenes.h"

#include "machine/controlport.h"
#include "mainwindow/dock/dottomdockwidget.h"
#include "mainwindow/mojuwizard.h"

namespace {
std::vector<bool> everySecondNg(int cameras)
{
    std::vector<bool> ng;
    for (int c = 0; c < cameras; ++c)
        ng.push_back(c % 2 == 0);
    return ng;
}
} // namespace

WINDOWSHOTS_SCENE("screen-1", 1, "one camera alone, OK result with its report")
{
    SceneParts::showResults(scene, {false});
}

WINDOWSHOTS_SCENE("screen-2-ng", 2, "two cameras side by side, reports below, one NG")
{
    SceneParts::showResults(scene, everySecondNg(2));
}

WINDOWSHOTS_SCENE("screen-4-ng", 4, "four cameras in 2 x 2, NG on every second one")
{
    SceneParts::showResults(scene, everySecondNg(4));
}

WINDOWSHOTS_SCENE("screen-8-ng", 8, "eight cameras in rows of 3, 3 and 2, NG on every second one")
{
    SceneParts::showResults(scene, everySecondNg(8));
}

WINDOWSHOTS_SCENE("screen-alarm", 4, "the NG alarm on four cameras: failed pixels red, dock hidden")
{
    SceneParts::raiseAlarm(scene, everySecondNg(4));
}

WINDOWSHOTS_SCENE("screen-dock", 1, "the bottom dock: lamps, clock and cycle time, the two buttons")
{
    SceneParts::showResults(scene, {false});
    scene.crop = scene.window.dock()->geometry();
}

WINDOWSHOTS_SCENE("screen-no-camera", 0, "no camera: the simulated camera judged, its standing notice, mould closing held")
{
    // The simulated camera changes its picture every tenth tick.
    scene.settleMs = 2500;
}

WINDOWSHOTS_SCENE("screen-board-silent", 1, "the IO board does not answer: its standing notice, no green OK mark")
{
    SceneParts::showResults(scene, {false});
    // No board is linked: once the IO link runs, no status reply comes.
    gControlPort->startIoThread();
    scene.settleMs = 3500;
}
