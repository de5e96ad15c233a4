#pragma once
// What the region editor page reaches of the window: the camera views, the
// edited position, the login, the image-source browser, the IO board's
// outputs and the cycle's re-check. GUI thread only.
#include "mainwindow/editor/editorhost.h"

class MoJuWizard;

class WindowEditorHost : public EditorHost
{
public:
    explicit WindowEditorHost(MoJuWizard &window) : w(window) {}

    int cameraCount() const override;
    CammerWidget *cameraView(int camera) const override;
    CycleState &editorState() override;
    int editedDetect() const override;
    void setEditedDetect(int detect) override;

    int checkOperatorLevel() override;
    bool passwordBoxAccepted() override;
    bool doorOpened() const override;

    void changeCammer() override;
    void setViewMode(int mode) override;
    bool insertRecord(const QString &text) override;
    void repaintWindow() override;
    void hideCharKeyboard() override;

    void hideImagePicker() override;
    void pickerClickDetect(int detect) override;
    void pickerShowSource(int source) override;

    void setOutput(int output, bool level) override;
    void commitOutputs() override;
    void reCheck() override;
    void resetRun() override;
    void checkNG(bool isClearNG) override;
    void backTrain() override;

private:
    MoJuWizard &w;
};
