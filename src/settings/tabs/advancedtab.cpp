#include "settings/tabs/advancedtab.h"

#include "foundation/texttable.h"
#include "settings/advancedactions.h"
#include "settings/paramgroups.h"
#include "settings/settingshost.h"
#include "settings/settingsmodel.h"
#include "settings/systemparamdialog.h"
#include "widgets/editbox.h"
#include "widgets/widgetkit.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString zh(const char *text)
{
    return QString::fromUtf8(text);
}

struct ButtonSpec
{
    int entry;
    const char *objectName;
    const char *icon;
};
const ButtonSpec kGroupButtons[] = {
    {182, "pCButtonBackup", ":/Backup.png"},
    {183, "pCButtonRestore", ":/Restore.png"},
    {184, "pCButtonDelete", ":/Delete.png"},
};
const ButtonSpec kActionButtons[] = {
    {326, "pCButtonExportData", ":/Export.png"},  {325, "pCButtonUpdateApp", ":/Update.png"},
    {210, "pCButtonExit", ":/Shutoff.png"},       {401, "pBtnModifyTime", ":/ModifyTime.png"},
    {458, "pBtnCalibrateTouch", ":/Calibrate.png"},
};
const ButtonSpec kResetButtons[] = {
    {551, "pCButtonResoryFactorySet", ":/Reset.png"},
    {615, "pCButtonVersionLibrary", ":/Version.png"},
};
const int kSwitchEntries[] = {254, 272, 194, 341, 556, 201, 457, 470, 554, 558, 579};
} // namespace

AdvanceParamWidget::AdvanceParamWidget(SettingsModel &model, SystemParamDialog *dialog)
    : TabParamWidget(model, dialog), m_dialog(dialog)
{
    QString style;
    auto makeButton = [this, &style](const ButtonSpec &spec) {
        auto *button = new QPushButton(entryText(spec.entry).simplified(), this);
        button->setObjectName(QLatin1String(spec.objectName));
        button->setFixedHeight(50);
        fitButtonWidth(button, 150, 40);
        style += pageButtonStyle(QLatin1String(spec.objectName), QLatin1String(spec.icon), 20, 5);
        return button;
    };

    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(makeSectionHeading(zh("参数组"), this));
    auto *groupRow = new QHBoxLayout;
    groupRow->setContentsMargins(30, 0, 0, 0);
    groupRow->setSpacing(12);
    m_groupName = new Edit(EditFullKeyboard | EditTextEntry, this);
    m_groupName->setFixedSize(150, 50);
    m_groupName->setFont(QFont(QStringLiteral("SimHei"), 25));
    m_groupCombo = new ComboBox(this);
    m_groupCombo->setFixedSize(150, 50);
    applyComboFont(m_groupCombo, QFont(QStringLiteral("SimHei"), 17));
    applyComboStyle(m_groupCombo, 50);
    groupRow->addWidget(m_groupName);
    groupRow->addWidget(m_groupCombo);
    for (const ButtonSpec &spec : kGroupButtons)
        groupRow->addWidget(makeButton(spec));
    groupRow->addStretch();
    left->addLayout(groupRow);

    left->addWidget(makeSectionHeading(zh("参数编辑"), this));
    struct BoxSpec
    {
        int entry, min, max;
        bool seconds;
    };
    const BoxSpec boxes[BoxCount] = {{213, 1, 8000, false}, {188, 0, 4, false},   {181, 1, 20, false},
                                     {403, 0, 180, false},  {243, 30, 9999, true}, {189, 0, 1000, true},
                                     {185, 1, 100, false},  {186, 0, 500, false},  {187, 0, 500, false}};
    for (int i = 0; i < BoxCount; ++i) {
        m_boxes[i] = new EditBox(boxes[i].min, boxes[i].max, this, uiText(boxes[i].entry),
                                 boxes[i].seconds ? uiText(540) : QString());
        left->addWidget(m_boxes[i]);
    }
    m_boxes[ScreenOff]->setAllowZero(true);
    fitBoxLabels({m_boxes, m_boxes + BoxCount});
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setSpacing(20);
    right->addWidget(makeSectionHeading(zh("参数开关"), this));
    auto *switchGrid = new QGridLayout;
    switchGrid->setContentsMargins(40, 0, 0, 0);
    switchGrid->setHorizontalSpacing(30);
    switchGrid->setVerticalSpacing(14);
    for (int i = 0; i < SwitchCount; ++i) {
        m_switches[i] = new CheckBox(this, entryText(kSwitchEntries[i]));
        switchGrid->addWidget(m_switches[i], i % 6, i / 6);
    }
    right->addLayout(switchGrid);

    auto *passwordPanel = new QWidget(this);
    passwordPanel->setObjectName(QStringLiteral("passwordManager"));
    passwordPanel->setFixedHeight(80);
    auto *passwordRow = new QHBoxLayout(passwordPanel);
    m_newPassword = new Edit(EditIntegerValidator | EditHostGrandparent, passwordPanel);
    m_confirmPassword = new Edit(EditIntegerValidator | EditHostGrandparent, passwordPanel);
    for (Edit *edit : {m_newPassword, m_confirmPassword}) {
        edit->setFixedSize(160, 50);
        edit->directDigits = true;
    }
    auto *changeButton = new ColorButton(entryText(171), passwordPanel);
    changeButton->setFixedHeight(50);
    fitButtonWidth(changeButton, 150, 20);
    passwordRow->addWidget(makePageLabel(zh("新密码"), passwordPanel, 0, 40));
    passwordRow->addWidget(m_newPassword);
    passwordRow->addSpacing(20);
    passwordRow->addWidget(makePageLabel(zh("确认密码"), passwordPanel, 0, 40));
    passwordRow->addWidget(m_confirmPassword);
    passwordRow->addSpacing(20);
    passwordRow->addWidget(changeButton);
    passwordRow->addStretch();
    right->addWidget(passwordPanel);

    // Two rows of maintenance buttons; their texts are long in some
    // languages, so each row takes its own widths.
    auto *actionRow = new QHBoxLayout;
    actionRow->setContentsMargins(20, 0, 0, 0);
    actionRow->setSpacing(12);
    for (int i = 0; i < 4; ++i)
        actionRow->addWidget(makeButton(kActionButtons[i]));
    actionRow->addStretch();
    right->addLayout(actionRow);
    auto *resetRow = new QHBoxLayout;
    resetRow->setContentsMargins(20, 0, 0, 0);
    resetRow->setSpacing(12);
    resetRow->addWidget(makeButton(kActionButtons[4]));
    for (const ButtonSpec &spec : kResetButtons)
        resetRow->addWidget(makeButton(spec));
    resetRow->addStretch();
    right->addLayout(resetRow);
    right->addStretch();

    layOutColumns(this, left, right);
    setStyleSheet(style + QStringLiteral("QWidget#passwordManager{border:1px solid #707070;}"));

    connect(m_groupCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { m_groupName->setText(m_groupCombo->currentText()); });
    connect(changeButton, &QPushButton::clicked, this, &AdvanceParamWidget::ChangePwd);

    connect(button("pCButtonBackup"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotParaGroupBackup);
    connect(button("pCButtonRestore"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotParaGroupRestore);
    connect(button("pCButtonDelete"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotParaGroupDelete);
    connect(button("pCButtonExportData"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotExportData);
    connect(button("pCButtonUpdateApp"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotUpdateApp);
    connect(button("pCButtonExit"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotExit);
    connect(button("pBtnModifyTime"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotModifyTime);
    connect(button("pBtnCalibrateTouch"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotCalibration);
    connect(button("pCButtonResoryFactorySet"), &QPushButton::clicked, this,
            &AdvanceParamWidget::SlotRestoreFactorySet);
    connect(button("pCButtonVersionLibrary"), &QPushButton::clicked, this, &AdvanceParamWidget::SlotToVerion);
}

std::function<void()> AdvanceParamWidget::storeAndCommit()
{
    // The time editor confirms after this slot has returned; by then the
    // dialog may be gone.
    QPointer<SystemParamDialog> dialog(m_dialog);
    return [dialog] {
        if (dialog)
            dialog->storeAndCommit();
    };
}

void AdvanceParamWidget::SlotParaGroupBackup()
{
    const int index = advancedActions().backupGroup(m_groupName->text(), storeAndCommit(), this);
    if (index < 0)
        return;
    // The working copy takes the index with the current settings, or the
    // next OK would see a change and put the old index back.
    m_model.working().paramGroupIndex = index;
    ParaGroupUpdateList();
    if (index < m_groupCombo->count())
        m_groupCombo->setCurrentIndex(index);
}

void AdvanceParamWidget::SlotParaGroupRestore()
{
    advancedActions().restoreGroup(m_groupCombo->currentText(), this);
}

void AdvanceParamWidget::SlotParaGroupDelete()
{
    const int shown = m_groupCombo->currentIndex();
    if (shown < 0) {
        advancedActions().deleteGroup(QString(), this);
        return;
    }
    // The name edit follows the combo to the item that takes its place.
    if (advancedActions().deleteGroup(m_groupCombo->itemText(shown), this))
        m_groupCombo->removeItem(shown);
}

void AdvanceParamWidget::SlotExportData()
{
    advancedActions().exportData(this);
}

void AdvanceParamWidget::SlotUpdateApp()
{
    advancedActions().updateApp(this);
}

void AdvanceParamWidget::SlotRestoreFactorySet()
{
    advancedActions().restoreFactory(this);
}

void AdvanceParamWidget::SlotModifyTime(bool)
{
    advancedActions().modifyTime(storeAndCommit(), this);
}

void AdvanceParamWidget::SlotCalibration(bool)
{
    advancedActions().calibrateTouch(this);
}

void AdvanceParamWidget::SlotExit()
{
    advancedActions().exitSystem(storeAndCommit(), this);
}

void AdvanceParamWidget::SlotToVerion()
{
    QPushButton *versionButton = button("pCButtonVersionLibrary");
    versionButton->setEnabled(false);
    versionButton->setEnabled(advancedActions().versionLibrary(this));
}

QPushButton *AdvanceParamWidget::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void AdvanceParamWidget::ParaGroupUpdateList()
{
    m_groupCombo->blockSignals(true);
    m_groupCombo->clear();
    m_groupCombo->addItems(ParamGroups::groupNames());
    m_groupCombo->setCurrentIndex(m_groupCombo->count() > 0 ? 0 : -1);
    m_groupCombo->blockSignals(false);
}

void AdvanceParamWidget::LoadParam()
{
    const SysParam &p = m_model.working();
    const int values[BoxCount] = {p.maxOffset,      p.diffMultiple,   p.minSpot,
                                  p.rotationCorrection, p.screenOffTime, p.autoLogoutTime,
                                  p.maxTemplateCount, p.ngImageKeep,   p.okImageKeep};
    for (int i = 0; i < BoxCount; ++i)
        m_boxes[i]->setValue(values[i]);
    const int switches[SwitchCount] = {p.showFactoryParams,  p.showManualCapture, p.noDetectPassword,
                                       p.addTemplatePassword, p.stopDetectPassword, m_model.host().saveRawFrames(),
                                       p.templateIsNg,       p.liveRoiDisplay,     p.statisticsEnabled,
                                       p.logEnabled,         p.temperatureChartEnabled};
    for (int i = 0; i < SwitchCount; ++i)
        setCheckBoxState(m_switches[i], switches[i]);
    QDir root(QString::fromLatin1(ParamGroups::kGroupRoot));
    if (!root.exists())
        QDir().mkpath(root.path());
    ParaGroupUpdateList();
}

void AdvanceParamWidget::StoreParam()
{
    SysParam &p = m_model.working();
    auto on = [this](int which) { return isCheckBoxChecked(m_switches[which]) ? 1 : 0; };
    p.maxOffset = m_boxes[MaxOffset]->value();
    p.maxTemplateCount = m_boxes[TemplateCount]->value();
    p.ngImageKeep = m_boxes[NgKeep]->value();
    p.okImageKeep = m_boxes[OkKeep]->value();
    p.screenOffTime = m_boxes[ScreenOff]->value();
    p.diffMultiple = m_boxes[DiffMultiple]->value();
    p.autoLogoutTime = m_boxes[AutoLogout]->value();
    p.minSpot = m_boxes[MinSpot]->value();
    p.rotationCorrection = m_boxes[Rotation]->value();
    p.showFactoryParams = on(ShowFactoryParams);
    p.showManualCapture = on(ShowManualCapture);
    p.temperatureChartEnabled = on(TemperatureChart);
    m_model.host().setSaveRawFrames(on(SaveRawFrames) != 0);
    p.noDetectPassword = on(NoDetectPassword);
    p.addTemplatePassword = on(AddTemplatePassword);
    p.stopDetectPassword = on(StopDetectPassword);
    p.statisticsEnabled = on(StatisticsEnabled);
    p.templateIsNg = on(TemplateIsNg);
    p.liveRoiDisplay = on(LiveRoiDisplay);
    p.logEnabled = on(LogEnabled);
}

void AdvanceParamWidget::ChangePwd()
{
    if (m_model.changePassword(m_newPassword->text(), m_confirmPassword->text(), this)
        == SettingsModel::PasswordChange::Changed) {
        m_newPassword->clear();
        m_confirmPassword->clear();
    }
}
