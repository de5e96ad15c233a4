#pragma once
// The input/output page: signal timings, spare input and output roles, the
// idle level of every output, the interlock switches, the machine mode with
// its detection side, and the IO board's port.
#include "settings/tabs/tabparamwidget.h"

class CheckBox;
class ComboBox;
class EditBox;

class InputOutputParamWidget : public TabParamWidget
{
    Q_OBJECT
public:
    InputOutputParamWidget(SettingsModel &model, QWidget *parent);

    void LoadParam() override;
    void StoreParam() override;

    enum Box { InputTimeout, EjectorPulse, ClampPulse, PreCut, InputFilter, AlarmDuration, BoxCount };
    enum Combo { SpareInput, SpareOutput, Output1, Output2, Output3, Output4, Output5, MachineMode, Side, Port, ComboCount };
    enum Switch {
        NoClampWhenStopped, CutEjectorOnClamp, ProductNoEjector, ProductNgEjectorPulse, OkNgPulse, TimedClampCut,
        TimedEjectorCut, DoorTriggersDetect, DoorClearsAlarm, ProductAlarmCutsEjector, CavityAlarmCutsClamp,
        SeparateDetectSignals, TempAlarmNoStop, SwitchCount
    };
    EditBox *box(int which) const { return m_boxes[which]; }
    ComboBox *combo(int which) const { return m_combos[which]; }
    CheckBox *checkBox(int which) const { return m_switches[which]; }

private:
    EditBox *m_boxes[BoxCount] = {};
    ComboBox *m_combos[ComboCount] = {};
    CheckBox *m_switches[SwitchCount] = {};
};
