#include "settings/tabs/systemtab.h"

#include "foundation/dialogseam.h"
#include "foundation/settingsstore.h"
#include "foundation/texttable.h"
#include "settings/settingsmodel.h"
#include "settings/systemparamdialog.h"
#include "widgets/editbox.h"
#include "widgets/widgetkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString zh(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

SystemParamWidget::SystemParamWidget(SettingsModel &model, SystemParamDialog *dialog)
    : TabParamWidget(model, dialog), m_dialog(dialog)
{
    auto *left = new QVBoxLayout;
    left->setSpacing(20);
    auto delayBox = [this](const char *label) {
        return new EditBox(0, 10000, this, zh(label), zh("秒"), 2, 10);
    };
    left->addWidget(makeSectionHeading(zh("延时参数"), this));
    m_boxes[ProductDelay] = delayBox("成品延時");
    m_boxes[CavityDelay] = delayBox("模腔延时");
    m_boxes[FirstSignalDelay] = delayBox("一次延时");
    m_boxes[SecondSignalDelay] = delayBox("二次延时");
    for (int i = ProductDelay; i <= SecondSignalDelay; ++i)
        left->addWidget(m_boxes[i]);
    left->addWidget(makeSectionHeading(zh("NG时自动重检次数"), this));
    m_boxes[ReDetect] = new EditBox(0, 10, this, zh("模腔重檢"));
    left->addWidget(m_boxes[ReDetect]);
    left->addWidget(makeSectionHeading(zh("功能设置"), this));
    m_boxes[FilterSize] = new EditBox(1, 10, this, zh("过滤尺寸"));
    m_boxes[AlarmArea] = new EditBox(0, 1000, this, zh("报警面积"));
    left->addWidget(m_boxes[FilterSize]);
    left->addWidget(m_boxes[AlarmArea]);
    left->addStretch();
    fitBoxLabels({m_boxes, m_boxes + BoxCount});

    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(makeSectionHeading(zh("参数开关"), this));
    auto *switches = new QVBoxLayout;
    switches->setSpacing(30);
    switches->setContentsMargins(40, 0, 0, 0);
    const char *const labels[SwitchCount] = {"启用成品检测",       "半自動",       "运动矫正",
                                             "模腔参数同步成品参数", "启用密码保护", "模板自动更新"};
    for (int i = 0; i < SwitchCount; ++i) {
        m_switches[i] = new CheckBox(this, zh(labels[i]));
        switches->addWidget(m_switches[i]);
    }
    right->addLayout(switches);

    right->addWidget(makeSectionHeading(zh("参数管理"), this));
    auto *resetRow = new QHBoxLayout;
    resetRow->setContentsMargins(40, 0, 0, 0);
    resetRow->setSpacing(20);
    resetRow->addWidget(makePageLabel(zh("计数清零"), this, 150));
    m_resetButton = new ColorButton(zh("清零"), this);
    m_resetButton->setFixedSize(150, 50);
    resetRow->addWidget(m_resetButton);
    resetRow->addSpacing(40);
    resetRow->addWidget(makePageLabel(zh("系统语言"), this, 150));
    m_languageCombo = new ComboBox(this);
    m_languageCombo->setFixedSize(150, 50);
    const char *const languages[] = {"简体中文", "English", "繁體中文", "日文"};
    for (int i = 0; i < 4; ++i)
        m_languageCombo->addItem(zh(languages[i]), i);
    applyComboFont(m_languageCombo, QFont(QStringLiteral("SimHei"), 17));
    applyComboStyle(m_languageCombo, 50);
    resetRow->addWidget(m_languageCombo);
    resetRow->addStretch();
    right->addLayout(resetRow);

    auto *powerRow = new QHBoxLayout;
    powerRow->setContentsMargins(40, 0, 0, 0);
    powerRow->setSpacing(20);
    powerRow->addWidget(makePageLabel(zh("电源管理"), this, 150));
    m_powerButton = new ColorButton(zh("关闭电源"), this, 1);
    m_powerButton->setFixedSize(150, 50);
    powerRow->addWidget(m_powerButton);
    powerRow->addStretch();
    right->addLayout(powerRow);
    right->addStretch();

    layOutColumns(this, left, right);

    connect(m_resetButton, &QPushButton::clicked, this, &SystemParamWidget::ResetCounters);
    connect(m_powerButton, &QPushButton::clicked, this, [this] {
        if (m_dialog)
            m_dialog->powerOff();
    });
}

void SystemParamWidget::LoadParam()
{
    const SysParam &p = m_model.working();
    m_boxes[ProductDelay]->setValue(p.trigInDelay[0]);
    m_boxes[CavityDelay]->setValue(p.trigInDelay[1]);
    m_boxes[FirstSignalDelay]->setValue(p.productSignalPulse[0]);
    m_boxes[SecondSignalDelay]->setValue(p.productSignalPulse[1]);
    m_boxes[ReDetect]->setValue(p.reDetectCount);
    m_boxes[FilterSize]->setValue(p.filterSize);
    m_boxes[AlarmArea]->setValue(p.alarmArea);
    setCheckBoxState(m_switches[ProductCheck], p.productCheck);
    setCheckBoxState(m_switches[SemiAuto], p.semiAuto);
    setCheckBoxState(m_switches[MotionCorrection], SettingsModel::motionCorrectionTicked(p.motionCorrection));
    setCheckBoxState(m_switches[SyncCavity], p.syncCavityToProduct);
    setCheckBoxState(m_switches[PasswordEnabled], p.passwordEnabled);
    setCheckBoxState(m_switches[TemplateAutoUpdate], p.templateAutoUpdate);
    // The language the next start runs in: the stored choice, or the one in use.
    m_languageCombo->setCurrentIndex(qBound(0, languageAtNextStart(p), 3));
}

void SystemParamWidget::StoreParam()
{
    SysParam &p = m_model.working();
    p.trigInDelay[0] = m_boxes[ProductDelay]->value();
    p.trigInDelay[1] = m_boxes[CavityDelay]->value();
    p.productSignalPulse[0] = m_boxes[FirstSignalDelay]->value();
    p.productSignalPulse[1] = m_boxes[SecondSignalDelay]->value();
    p.reDetectCount = m_boxes[ReDetect]->value();
    p.filterSize = m_boxes[FilterSize]->value();
    p.alarmArea = m_boxes[AlarmArea]->value();
    p.productCheck = isCheckBoxChecked(m_switches[ProductCheck]) ? 1 : 0;
    p.semiAuto = isCheckBoxChecked(m_switches[SemiAuto]) ? 1 : 0;
    p.motionCorrection = SettingsModel::motionCorrectionValue(isCheckBoxChecked(m_switches[MotionCorrection]));
    p.syncCavityToProduct = isCheckBoxChecked(m_switches[SyncCavity]) ? 1 : 0;
    p.passwordEnabled = isCheckBoxChecked(m_switches[PasswordEnabled]) ? 1 : 0;
    p.templateAutoUpdate = isCheckBoxChecked(m_switches[TemplateAutoUpdate]) ? 1 : 0;
    // The texts in use stay until the next start. Keeping the language in
    // use without a choice made leaves the record unchanged.
    const int chosen = m_languageCombo->currentData().toInt();
    if (p.languageNext != 0 || chosen != CurrentLanguage)
        p.languageNext = chosen + 1;
}

void SystemParamWidget::ResetCounters()
{
    if (DialogSeam::ask(zh("确定要清零计数吗？"), nullptr) != 1)
        return;
    m_model.resetCounters(this);
}
