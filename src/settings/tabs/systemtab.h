#pragma once
// The system page: detection delays, re-detection count, fallback limits,
// six function switches, the counter reset, the language selector and the
// power button.
#include "settings/tabs/tabparamwidget.h"

class CheckBox;
class ColorButton;
class ComboBox;
class EditBox;
class SystemParamDialog;

class SystemParamWidget : public TabParamWidget
{
    Q_OBJECT
public:
    SystemParamWidget(SettingsModel &model, SystemParamDialog *dialog);

    void LoadParam() override;
    void StoreParam() override;

    enum Box { ProductDelay, CavityDelay, FirstSignalDelay, SecondSignalDelay, ReDetect, FilterSize, AlarmArea, BoxCount };
    enum Switch { ProductCheck, SemiAuto, MotionCorrection, SyncCavity, PasswordEnabled, TemplateAutoUpdate, SwitchCount };
    EditBox *box(int which) const { return m_boxes[which]; }
    CheckBox *checkBox(int which) const { return m_switches[which]; }
    ColorButton *resetButton() const { return m_resetButton; }
    ColorButton *powerButton() const { return m_powerButton; }
    ComboBox *languageCombo() const { return m_languageCombo; }

public slots:
    void ResetCounters();

private:
    SystemParamDialog *m_dialog;
    EditBox *m_boxes[BoxCount] = {};
    CheckBox *m_switches[SwitchCount] = {};
    ColorButton *m_resetButton = nullptr;
    ColorButton *m_powerButton = nullptr;
    ComboBox *m_languageCombo = nullptr;
};
