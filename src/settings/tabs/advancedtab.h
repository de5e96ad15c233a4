#pragma once
// The advanced page: parameter groups, advanced detection and display
// values, the user-password change, display and protection switches, the
// main window's raw-frame switch and the maintenance buttons (through
// AdvancedActions).
#include "settings/tabs/tabparamwidget.h"

#include <functional>

class CheckBox;
class ComboBox;
class Edit;
class EditBox;
class QPushButton;
class SystemParamDialog;

class AdvanceParamWidget : public TabParamWidget
{
    Q_OBJECT
public:
    AdvanceParamWidget(SettingsModel &model, SystemParamDialog *dialog);

    void LoadParam() override;
    void StoreParam() override;

    enum Box { MaxOffset, DiffMultiple, MinSpot, Rotation, ScreenOff, AutoLogout, TemplateCount, NgKeep, OkKeep, BoxCount };
    enum Switch {
        ShowFactoryParams, ShowManualCapture, NoDetectPassword, AddTemplatePassword, StopDetectPassword, SaveRawFrames,
        TemplateIsNg, LiveRoiDisplay, StatisticsEnabled, LogEnabled, TemperatureChart, SwitchCount
    };
    EditBox *box(int which) const { return m_boxes[which]; }
    CheckBox *checkBox(int which) const { return m_switches[which]; }
    ComboBox *groupCombo() const { return m_groupCombo; }
    Edit *groupNameEdit() const { return m_groupName; }
    Edit *passwordEdit(bool confirmation) const { return confirmation ? m_confirmPassword : m_newPassword; }
    QPushButton *button(const QString &objectName) const;

public slots:
    void ParaGroupUpdateList();
    void ChangePwd();
    // Backup takes the typed name; restore and delete act on the group the
    // combo shows.
    void SlotParaGroupBackup();
    void SlotParaGroupRestore();
    void SlotParaGroupDelete();
    void SlotExportData();
    void SlotUpdateApp();
    void SlotRestoreFactorySet();
    void SlotModifyTime(bool checked = false);
    void SlotCalibration(bool checked = false);
    void SlotExit();
    void SlotToVerion();

private:
    // Stores every page and commits, while the dialog is still there.
    std::function<void()> storeAndCommit();

    SystemParamDialog *m_dialog;
    Edit *m_groupName = nullptr;
    ComboBox *m_groupCombo = nullptr;
    EditBox *m_boxes[BoxCount] = {};
    CheckBox *m_switches[SwitchCount] = {};
    Edit *m_newPassword = nullptr;
    Edit *m_confirmPassword = nullptr;
};
