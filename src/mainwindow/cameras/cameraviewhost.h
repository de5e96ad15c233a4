#pragma once
// What the camera views need of the main window. MoJuWizard implements it
// (the cameras sit below the frame and never include it); tests use a fake.
// GUI thread only.
#include <QString>

class DetectHost;
class QWidget;
struct CycleState;

// The main window's zoom state of the camera views: offset and zoom
// factors, and a mode (2 = pan mode). Read by painting and region editing.
struct ViewZoom
{
    double offsetX = 0.0;
    double offsetY = 0.0;
    double factorX = 1.0;
    double factorY = 1.0;
    int mode = 0;
};

class CameraViewHost
{
public:
    virtual ~CameraViewHost() = default;

    // One line of the operation log (MoJuWizard::InsertRecord). A class that
    // also implements DetectHost overrides both with one function.
    virtual void InsertRecord(const QString &text) = 0;
    // Where each view's detection object hands its results; null runs
    // detection without storing results.
    virtual DetectHost *detectHost() = 0;
    // The zoom state; the identity until the main window keeps one.
    virtual ViewZoom viewZoom() const { return ViewZoom(); }
    // The detection position the region editor works on (the main window's
    // editDetect); 0 until the main window keeps one.
    virtual int editedPosition() const { return 0; }
    // The cycle's state the camera screen shows (view mode, run state,
    // position, image-save states); null until the main window keeps one.
    virtual CycleState *screenCycleState() const { return nullptr; }
    // Seconds left on the first running detection delay; 0 when none runs.
    virtual float runningCountdown() const { return 0.0f; }
    // A region parameter changed on an editing panel: the main window's
    // drawing hint shows for a while (drawHintTimer restarted).
    virtual void restartDrawHint() {}
    // A tap on the editing title's camera label: shows or hides the
    // picture-source picker below the title.
    virtual void toggleImagePicker(QWidget *title) { (void)title; }
};
