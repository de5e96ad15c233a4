#include "settings/tabs/iotab.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "settings/settingsmodel.h"
#include "widgets/editbox.h"
#include "widgets/widgetkit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString zh(const char *text)
{
    return QString::fromUtf8(text);
}

ComboBox *makeCombo(QWidget *parent, const QStringList &items)
{
    auto *combo = new ComboBox(parent);
    combo->setFixedSize(150, 50);
    for (int i = 0; i < items.size(); ++i)
        combo->addItem(items[i], i);
    applyComboFont(combo, QFont(QStringLiteral("SimHei"), 17));
    applyComboStyle(combo, 50);
    return combo;
}

QStringList entries(std::initializer_list<int> list)
{
    QStringList texts;
    for (int e : list)
        texts << uiText(e);
    return texts;
}

// A stored value the list does not offer (a port above COM9, side 3 ...)
// gets an item of its own, so that OK without a change keeps it instead of
// quietly storing the first choice.
void setIndex(ComboBox *combo, int value, const QString &extraText = QString())
{
    int index = combo->findData(value);
    if (index < 0) {
        for (int i = combo->count() - 1; i >= 0; --i) {
            if (combo->itemData(i, Qt::UserRole + 1).toBool())
                combo->removeItem(i);
        }
        combo->addItem(extraText.isEmpty() ? QStringLiteral("  %1").arg(value) : extraText, value);
        index = combo->count() - 1;
        combo->setItemData(index, true, Qt::UserRole + 1);
    }
    combo->setCurrentIndex(index);
}

int storedValue(const ComboBox *combo)
{
    bool ok = false;
    const int value = combo->currentData().toInt(&ok);
    return ok ? value : combo->currentIndex();
}
} // namespace

InputOutputParamWidget::InputOutputParamWidget(SettingsModel &model, QWidget *parent) : TabParamWidget(model, parent)
{
    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(makeSectionHeading(uiText(219), this));
    struct BoxSpec
    {
        int entry;
        const char *fixed;
        int max;
        int divisor;
    };
    const BoxSpec boxes[BoxCount] = {{336, nullptr, 10000, 1}, {168, nullptr, 1000, 10}, {169, nullptr, 1000, 10},
                                     {166, nullptr, 100, 10},  {524, nullptr, 100, 10},  {-1, "报警时长", 100, 10}};
    for (int i = 0; i < BoxCount; ++i) {
        const QString label = boxes[i].fixed ? zh(boxes[i].fixed) : uiText(boxes[i].entry);
        m_boxes[i] = new EditBox(0, boxes[i].max, this, label, uiText(540), boxes[i].divisor == 1 ? 0 : 2,
                                 boxes[i].divisor);
        left->addWidget(m_boxes[i]);
    }

    fitBoxLabels({m_boxes, m_boxes + BoxCount});

    left->addWidget(makeSectionHeading(uiText(219), this));
    m_combos[SpareInput] = makeCombo(this, entries({455, 404, 405, 406}));
    m_combos[SpareOutput] = makeCombo(this, entries({455, 407, 408, 409}));
    for (int i = Output1; i <= Output5; ++i)
        m_combos[i] = makeCombo(this, entries({204, 211}));
    const QString comboLabels[] = {uiText(203), uiText(334), uiText(273), uiText(274),
                                   uiText(275), uiText(281), uiText(496).arg(5)};
    auto *comboGrid = new QGridLayout;
    comboGrid->setContentsMargins(40, 0, 0, 0);
    comboGrid->setHorizontalSpacing(20);
    comboGrid->setVerticalSpacing(12);
    for (int i = SpareInput; i <= Output5; ++i) {
        comboGrid->addWidget(makePageLabel(comboLabels[i], this, 260), i / 2, (i % 2) * 2);
        comboGrid->addWidget(m_combos[i], i / 2, (i % 2) * 2 + 1);
    }
    left->addLayout(comboGrid);
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(makeSectionHeading(zh("参数开关"), this));
    const int switchEntries[] = {179, 178, 192, 190, 202, 193, 513, 265, 195, 515, 562};
    auto *switchGrid = new QGridLayout;
    switchGrid->setContentsMargins(40, 0, 0, 0);
    switchGrid->setVerticalSpacing(14);
    switchGrid->setHorizontalSpacing(30);
    for (int i = 0; i < CavityAlarmCutsClamp + 1; ++i) {
        m_switches[i] = new CheckBox(this, entryText(switchEntries[i]));
        switchGrid->addWidget(m_switches[i], i, 0);
    }
    m_switches[SeparateDetectSignals] = new CheckBox(this, zh("检测信号分离"));
    m_switches[TempAlarmNoStop] = new CheckBox(this, zh("温度检测报警不停机"));
    switchGrid->addWidget(m_switches[SeparateDetectSignals], 0, 1);
    switchGrid->addWidget(m_switches[TempAlarmNoStop], 1, 1);
    right->addLayout(switchGrid);

    right->addWidget(makeSectionHeading(zh("参数调整"), this));
    m_combos[MachineMode] = makeCombo(this, {zh("  标准"), zh(" 双色机"), zh(" 转盘机")});
    m_combos[Side] = makeCombo(this, entries({376, 377, 383}));
    QStringList ports;
    for (int i = 1; i <= 9; ++i)
        ports << QStringLiteral("  COM%1").arg(i);
    m_combos[Port] = makeCombo(this, ports);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(40, 0, 0, 0);
    modeRow->setSpacing(20);
    modeRow->addWidget(makePageLabel(zh("系统功能"), this, 150));
    modeRow->addWidget(m_combos[MachineMode]);
    modeRow->addWidget(m_combos[Side]);
    modeRow->addStretch();
    right->addLayout(modeRow);
    auto *portRow = new QHBoxLayout;
    portRow->setContentsMargins(40, 0, 0, 0);
    portRow->setSpacing(20);
    portRow->addWidget(makePageLabel(zh("通讯端口"), this, 150));
    portRow->addWidget(m_combos[Port]);
    portRow->addStretch();
    right->addLayout(portRow);
    right->addStretch();

    layOutColumns(this, left, right);

    connect(m_combos[MachineMode], QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                const int mode = m_combos[MachineMode]->itemData(index).toInt();
                m_combos[Side]->setVisible(isTwoSided(mode));
            });
}

void InputOutputParamWidget::LoadParam()
{
    const SysParam &p = m_model.working();
    m_boxes[InputTimeout]->setValue(p.inputTimeout);
    m_boxes[EjectorPulse]->setValue(p.ejectorPulse);
    m_boxes[ClampPulse]->setValue(p.clampPulse);
    m_boxes[PreCut]->setValue(p.preCutTime);
    m_boxes[InputFilter]->setValue(p.inputFilter);
    m_boxes[AlarmDuration]->setValue(p.ngPulseTime);
    setIndex(m_combos[SpareInput], p.spareInputUse);
    setIndex(m_combos[SpareOutput], p.spareOutputUse);
    for (int i = 0; i < 5; ++i)
        setIndex(m_combos[Output1 + i], p.outputInitial[i]);
    const int values[SwitchCount] = {p.noClampWhenStopped,    p.cutEjectorOnClamp, p.productNoEjector,
                                     p.productNgEjectorPulse, p.okNgPulse,         p.timedClampCut,
                                     p.timedEjectorCut,       p.doorTriggersDetect, p.doorClearsAlarm,
                                     p.productAlarmCutsEjector, p.cavityAlarmCutsClamp, p.separateDetectSignals,
                                     p.tempAlarmNoStop};
    for (int i = 0; i < SwitchCount; ++i)
        setCheckBoxState(m_switches[i], values[i]);
    setIndex(m_combos[MachineMode], p.machineModeNext);
    setIndex(m_combos[Side], p.sideMode);
    setIndex(m_combos[Port], p.ioComPort, QStringLiteral("  COM%1").arg(p.ioComPort + 1));
    const int mode = storedValue(m_combos[MachineMode]);
    m_combos[Side]->setVisible(isTwoSided(mode));
}

void InputOutputParamWidget::StoreParam()
{
    SysParam &p = m_model.working();
    auto on = [this](int which) { return isCheckBoxChecked(m_switches[which]) ? 1 : 0; };
    p.inputTimeout = m_boxes[InputTimeout]->value();
    p.preCutTime = m_boxes[PreCut]->value();
    p.ejectorPulse = m_boxes[EjectorPulse]->value();
    p.clampPulse = m_boxes[ClampPulse]->value();
    p.inputFilter = m_boxes[InputFilter]->value();
    p.ngPulseTime = m_boxes[AlarmDuration]->value();
    p.spareInputUse = storedValue(m_combos[SpareInput]);
    p.spareOutputUse = storedValue(m_combos[SpareOutput]);
    for (int i = 0; i < 4; ++i)
        p.outputInitial[i] = storedValue(m_combos[Output1 + i]);
    SettingsModel::setFifthOutputInitial(p, storedValue(m_combos[Output5]));
    p.cutEjectorOnClamp = on(CutEjectorOnClamp);
    p.noClampWhenStopped = on(NoClampWhenStopped);
    p.productNoEjector = on(ProductNoEjector);
    p.productNgEjectorPulse = on(ProductNgEjectorPulse);
    p.timedClampCut = on(TimedClampCut);
    p.timedEjectorCut = on(TimedEjectorCut);
    p.doorClearsAlarm = on(DoorClearsAlarm);
    p.doorTriggersDetect = on(DoorTriggersDetect);
    p.okNgPulse = on(OkNgPulse);
    p.productAlarmCutsEjector = on(ProductAlarmCutsEjector);
    p.cavityAlarmCutsClamp = on(CavityAlarmCutsClamp);
    p.separateDetectSignals = on(SeparateDetectSignals);
    p.tempAlarmNoStop = on(TempAlarmNoStop);
    p.machineModeNext = storedValue(m_combos[MachineMode]);
    p.sideMode = storedValue(m_combos[Side]);
    p.ioComPort = storedValue(m_combos[Port]);
}
