#include "mainwindow/hosts/windoweditorhost.h"

#include "foundation/globals.h"
#include "machine/controlport.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "records/operationlog.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"

#include <QDebug>
#include <QSignalBlocker>

int WindowEditorHost::cameraCount() const
{
    return gCameraCount;
}

CammerWidget *WindowEditorHost::cameraView(int camera) const
{
    return camera >= 0 && camera < gCameraCount ? w.cameraView(camera) : nullptr;
}

CycleState &WindowEditorHost::editorState()
{
    return w.cycleState();
}

int WindowEditorHost::editedDetect() const
{
    return w.editedPosition();
}

void WindowEditorHost::setEditedDetect(int detect)
{
    w.setEditedPosition(detect);
}

int WindowEditorHost::checkOperatorLevel()
{
    return w.CheckOperatorLevel();
}

bool WindowEditorHost::passwordBoxAccepted()
{
    OperatorActions::runPasswordPrompt();
    return w.accessLevel() > 0;
}

bool WindowEditorHost::doorOpened() const
{
    return gDoorOpened != 0;
}

void WindowEditorHost::changeCammer()
{
    w.ChangeCammer();
}

void WindowEditorHost::setViewMode(int mode)
{
    w.SetViewMode(mode);
}

bool WindowEditorHost::insertRecord(const QString &text)
{
    if (!w.operationLog()) {
        qWarning().noquote() << "operation log not open, line dropped:" << text;
        return false;
    }
    return w.operationLog()->InsertRecord(text, w.accessLevel());
}

void WindowEditorHost::repaintWindow()
{
    w.update();
}

void WindowEditorHost::hideCharKeyboard()
{
    if (gNumCharInput)
        gNumCharInput->HideUpdate();
}

void WindowEditorHost::hideImagePicker()
{
    if (w.imagePicker())
        w.imagePicker()->hide();
}

void WindowEditorHost::pickerClickDetect(int detect)
{
    if (w.imagePicker())
        w.imagePicker()->clickDetect(detect);
}

void WindowEditorHost::pickerShowSource(int source)
{
    if (!w.imagePicker())
        return;
    const QSignalBlocker quiet(w.imagePicker());
    w.imagePicker()->clickSource(source);
}

void WindowEditorHost::setOutput(int output, bool level)
{
    if (gControlPort)
        gControlPort->setOutput(output, level);
}

void WindowEditorHost::commitOutputs()
{
    if (gControlPort)
        gControlPort->commitOutputs();
}

void WindowEditorHost::reCheck()
{
    if (w.cycle())
        w.cycle()->reCheck();
}

void WindowEditorHost::resetRun()
{
    w.ResetRun();
}

void WindowEditorHost::checkNG(bool isClearNG)
{
    w.CheckNG(isClearNG);
}

void WindowEditorHost::backTrain()
{
    w.BackTrain();
}
