#pragma once
// What the region editor page needs of the main window: the camera views,
// the cycle's shared state, the operator checks, the outputs, the cycle
// entries it calls and the image-source browser. MoJuWizard implements it;
// tests drive the page with a fake. GUI thread only.
#include "mainwindow/editor/regionsaving.h"

#include <QString>

class CammerWidget;
struct CycleState;

class EditorHost
{
public:
    virtual ~EditorHost() = default;

    // ---- views and state
    // gCameraCount: views 0 .. cameraCount() - 1 exist.
    virtual int cameraCount() const = 0;
    // Null outside 0 .. cameraCount() - 1.
    virtual CammerWidget *cameraView(int camera) const = 0;
    // shownCamera, curDetect, viewMode, imageState, anyCameraNg,
    // regionEditing: the window's live state.
    virtual CycleState &editorState() = 0;
    // The position the editor works on (the window's editDetect).
    virtual int editedDetect() const = 0;
    virtual void setEditedDetect(int detect) = 0;

    // ---- operator
    // MoJuWizard::CheckOperatorLevel: the level that allows an action, 0 refused.
    virtual int checkOperatorLevel() = 0;
    // The password box on its own (asked every time when an action has its
    // own password switch); true when it was accepted with a level above 0.
    virtual bool passwordBoxAccepted() = 0;
    // The safety door has opened in this cycle (gDoorOpened).
    virtual bool doorOpened() const = 0;

    // ---- window
    // MoJuWizard::ChangeCammer: the grid shows the shown camera.
    virtual void changeCammer() = 0;
    // MoJuWizard::SetViewMode: panels, dock and side menu follow the mode.
    virtual void setViewMode(int mode) = 0;
    // One operation-log line; false when it was not stored.
    virtual bool insertRecord(const QString &text) = 0;
    virtual void repaintWindow() {}
    // NumCharInput::HideUpdate.
    virtual void hideCharKeyboard() {}

    // ---- the image-source browser
    virtual void hideImagePicker() {}
    // ImagePickForm::clickDetect, with everything that follows.
    virtual void pickerClickDetect(int detect) { (void)detect; }
    // Marks source in the browser without announcing it (a refused change
    // of source is taken back).
    virtual void pickerShowSource(int source) { (void)source; }

    // ---- outputs (logical levels) and the cycle
    virtual void setOutput(int output, bool level) = 0;
    virtual void commitOutputs() = 0;
    // The cycle's re-check of the current position (CycleController::reCheck);
    // it calls back prepareReCheck and finishReCheck of the page.
    virtual void reCheck() = 0;
    virtual void resetRun() = 0;
    virtual void checkNG(bool isClearNG) = 0;
    virtual void backTrain() = 0;

    // Where edited region sets are stored (table cammer<c> of "PARAM.db").
    virtual RegionSetStore &regionStore()
    {
        static ParamDatabaseStore store;
        return store;
    }
};
