#pragma once
// What the scenes share: the picture the virtual cameras stream and the
// results of a detection laid on the views as the cycle leaves them.
#include <QImage>
#include <vector>

struct SceneContext;

namespace SceneParts {

// The picture camera `camera` streams: a moulded part on a dark plate, a
// little shifted per camera, width x height, grey.
QImage partPicture(int camera, int width, int height);

// A stand-in for the customer's "./logo/logo.png": a ring and the
// product's name.
QImage logoPicture();

// Three regions (defect, spot, similarity) on the current position of every
// camera, measured as a detection would measure them; cameras whose entry in
// ngCameras is true fail their first region with a scratch of failed pixels.
// The reports are filled, the counters set and the window shows the result
// (view mode 1), as after the cycle's evaluation.
void showResults(SceneContext &scene, const std::vector<bool> &ngCameras);

// As showResults, then the NG alarm as the evaluation raises it: live
// source, panels in mode 2, dock hidden, side menu on the editor page; the
// failed pixels are grabbed in their red blink phase.
void raiseAlarm(SceneContext &scene, const std::vector<bool> &ngCameras);

// Runs the event loop for ms milliseconds: the window streams, ticks and
// detects meanwhile.
void runFor(int ms);

} // namespace SceneParts
