#pragma once
// What the machine cycle reaches of the rest of the window: the records,
// the counters and registers, the picture hand-over, the operator's
// dialogs and the screen. GUI thread only.
#include "mainwindow/cycle/cycleports.h"

class MoJuWizard;

class WindowCycleHost : public CycleHost
{
public:
    explicit WindowCycleHost(MoJuWizard &window) : w(window) {}

    void insertRecord(const QString &text) override;
    void checkProductionDay() override;
    void setRecordCycleStart(const QDateTime &start) override;
    void setRecordCamera(int camera) override;
    DetectHost *detectHost() override;
    void addStatistics(int hour, bool ok, int camera, int position) override;
    void countWrite() override;
    void publishCounters() override;
    void clearModbusValues() override;
    void publishModbusValues() override;
    void setRegister(int index, quint16 value) override;
    // Marks the pictures for the image thread; a picture whose buffer was
    // never allocated is not marked, so the thread never saves an empty one.
    void handOverPictures(int camera, int position, bool ng, bool ok) override;
    int checkOperatorLevel() override;
    // The stop-detection password is asked even with password protection
    // off: the box must be accepted, whatever level was set before.
    bool askPassword() override;
    int ask(const QString &text) override;
    void setBacklight(bool on) override;
    void saveCameraSerials() override;
    void showWarning(const QString &text) override;
    // Called on every tick while a notice stands: a box the operator closed
    // comes back, an unchanged one is left alone.
    void showNotice(const QString &text) override;
    void hideNotice() override;
    void setViewMode(int mode) override;
    void showAlarmView(int shownCamera) override;
    void leaveAlarmView(int) override;
    void saveEditedRegions() override;
    void afterReCheck() override;
    bool editorVisible() const override;
    void openEditorAfterSampling() override;
    void removeTemplates() override;
    void repaintWindow() override;

private:
    MoJuWizard &w;
    bool m_noticeRaised = false;
};
