// Every page of the settings dialog: what it shows of the working copy, and
// what it stores back, with the ranges and derived values of each field.
#include "settings/systemparamdialog.h"

#include "foundation/texttable.h"
#include "records/counters.h"
#include "settings/tabs/advancedtab.h"
#include "settings/tabs/cameratab.h"
#include "settings/tabs/iotab.h"
#include "settings/tabs/systemtab.h"
#include "settingsfakehost.h"
#include "widgets/editbox.h"
#include "widgets/keyboards.h"
#include "widgets/widgethost.h"
#include "widgets/widgetkit.h"
#include "workdir.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class SettingsTabsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override
    {
        CurrentLanguage = 0;
        cur.enableDefect = 1;
        cur.motionCorrection = -1;
        cur.filterSize = 3;
        cur.alarmArea = 100;
        cur.maxOffset = 8000;
        cur.minSpot = 3;
        cur.maxTemplateCount = 10;
        cur.inputTimeout = 60;
        cur.screenOffTime = 600;
        for (int c = 0; c < SysParam::kCameras; ++c) {
            cur.exposeTime[c] = 30;
            cur.adjustPlus[c] = 32;
            cur.contrast[c] = 50;
            cur.gamma[c] = 70;
        }
        cur.grabSpeed = 12;
        work = cur;
    }

    // A dialog on the current work; the record's fields are set before.
    std::unique_ptr<SystemParamDialog> openDialog()
    {
        return std::make_unique<SystemParamDialog>(cur, work, host);
    }

    ScopedWorkDir dir;
    SysParam cur;
    SysParam work;
    FakeSettingsHost host{cur, work};
    ScopedDialogAnswers dialogs{1};
};

TEST_F(SettingsTabsTest, DialogFrame)
{
    auto dialog = openDialog();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("systemParamDialog"));
    EXPECT_EQ(dialog->size(), QSize(1800, 950));
    EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8("参数设置"));
    EXPECT_EQ(dialog->versionLabel()->text(), QStringLiteral("17.4.0.19"));
    const QStringList captions{"系统参数", "相机参数", "输入输出", "高级参数", "操作记录"};
    ASSERT_EQ(dialog->tabWidget()->count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog->tabWidget()->tabText(i), captions[i]);
    EXPECT_EQ(dialog->systemPage()->objectName(), QStringLiteral("systemWgt"));
    // Captions do not follow the language.
    CurrentLanguage = 1;
    auto english = openDialog();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(english->tabWidget()->tabText(i), captions[i]);
}

TEST_F(SettingsTabsTest, SystemPageRoundTrip)
{
    struct Case
    {
        int SysParam::*field;
        int index; // into an array field, or -1
        SystemParamWidget::Box box;
        int stored;
        QString shown;
        int storedBack;
    };
    const Case cases[] = {
        {nullptr, 0, SystemParamWidget::ProductDelay, 25, "2.5", 25},
        {nullptr, 1, SystemParamWidget::CavityDelay, 10000, "1000", 10000},
        {nullptr, 2, SystemParamWidget::FirstSignalDelay, 12000, "1000", 10000},
        {nullptr, 3, SystemParamWidget::SecondSignalDelay, 7, "0.7", 7},
        {&SysParam::reDetectCount, -1, SystemParamWidget::ReDetect, 15, "10", 10},
        {&SysParam::filterSize, -1, SystemParamWidget::FilterSize, 50, "10", 10},
        {&SysParam::alarmArea, -1, SystemParamWidget::AlarmArea, 1500, "1000", 1000},
    };
    auto ref = [](SysParam &p, const Case &c) -> int & {
        if (c.field)
            return p.*c.field;
        return c.index < 2 ? p.trigInDelay[c.index] : p.productSignalPulse[c.index - 2];
    };
    for (const Case &c : cases)
        ref(work, c) = c.stored;
    work.motionCorrection = 0;
    work.semiAuto = 1;
    work.templateAutoUpdate = 1;
    auto dialog = openDialog();
    SystemParamWidget *page = dialog->systemPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(page->box(c.box)->edit()->text(), c.shown);
    }
    EXPECT_TRUE(isCheckBoxChecked(page->checkBox(SystemParamWidget::MotionCorrection)));
    EXPECT_TRUE(isCheckBoxChecked(page->checkBox(SystemParamWidget::SemiAuto)));
    EXPECT_FALSE(isCheckBoxChecked(page->checkBox(SystemParamWidget::ProductCheck)));
    EXPECT_EQ(page->languageCombo()->count(), 4);

    page->StoreParam();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(ref(work, c), c.storedBack);
    }
    EXPECT_EQ(work.motionCorrection, 0);
    EXPECT_EQ(work.semiAuto, 1);

    // Motion correction: ticked for anything but -1, stored 0 / -1.
    const struct { int stored; bool ticked; int back; } motion[] = {{0, true, 0}, {-1, false, -1}, {3, true, 0}};
    for (const auto &m : motion) {
        SCOPED_TRACE(m.stored);
        work.motionCorrection = m.stored;
        page->LoadParam();
        EXPECT_EQ(isCheckBoxChecked(page->checkBox(SystemParamWidget::MotionCorrection)), m.ticked);
        page->StoreParam();
        EXPECT_EQ(work.motionCorrection, m.back);
    }
    setCheckBoxState(page->checkBox(SystemParamWidget::MotionCorrection), false);
    page->StoreParam();
    EXPECT_EQ(work.motionCorrection, -1);
}

// The language selector shows the language stored for the next start (the
// one in use until a choice is made), stores a choice with OK and says that
// it takes effect at the next start; the texts in use do not change.
TEST_F(SettingsTabsTest, SystemPageLanguageIsShownStoredAndTakesEffectAtTheNextStart)
{
    CurrentLanguage = 2;
    auto dialog = openDialog();
    ComboBox *combo = dialog->systemPage()->languageCombo();
    ASSERT_EQ(combo->count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(combo->itemData(i).toInt(), i);
    EXPECT_EQ(combo->currentIndex(), 2);

    combo->setCurrentIndex(1);
    dialog->acceptDialog();
    EXPECT_EQ(dialog->lastOutcome(), CommitOutcome::Saved);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(cur.languageNext, 1 + 1);
    EXPECT_EQ(CurrentLanguage, 2) << "the language in use changes at the next start";
    EXPECT_EQ(dialogs.messages, QStringList{uiText(277)});

    auto again = openDialog();
    EXPECT_EQ(again->systemPage()->languageCombo()->currentIndex(), 1) << "the stored choice";
    dialogs.messages.clear();
    again->acceptDialog();
    EXPECT_EQ(again->lastOutcome(), CommitOutcome::Unchanged);
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // Back to the language in use: stored, and nothing changes at the next start.
    auto back = openDialog();
    back->systemPage()->languageCombo()->setCurrentIndex(2);
    back->acceptDialog();
    EXPECT_EQ(back->lastOutcome(), CommitOutcome::Saved);
    EXPECT_EQ(cur.languageNext, 2 + 1);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    CurrentLanguage = 0;
}

TEST_F(SettingsTabsTest, SystemPageCounterResetAsksFirst)
{
    auto dialog = openDialog();
    gCycleCount = 4;
    dialogs.answer = 0;
    dialog->systemPage()->resetButton()->click();
    EXPECT_EQ(gCycleCount, 4);
    EXPECT_TRUE(host.records.isEmpty());
    dialogs.answer = 1;
    dialog->systemPage()->resetButton()->click();
    EXPECT_EQ(gCycleCount, 0);
    EXPECT_EQ(host.records, QStringList{QString::fromUtf8("检测计数已被清零")});
}

TEST_F(SettingsTabsTest, CameraPageShowsAndSendsTheCurrentCamera)
{
    host.cameras = 2;
    host.shown = 2; // all cameras shown
    work.exposeTime[0] = 40;
    work.exposeTime[1] = 55;
    work.mirrorH[1] = 1;
    work.grabSpeed = 40; // beyond the page's range
    auto dialog = openDialog();
    CameraParamWidget *page = dialog->cameraPage();
    EXPECT_EQ(page->currentCamera(), 0);
    EXPECT_EQ(host.shown, 0) << "the main window shows camera 0 alone";
    EXPECT_FALSE(page->simpleDisplay());
    EXPECT_EQ(page->row(CameraParamWidget::Exposure)->value(), 40);
    EXPECT_EQ(page->row(CameraParamWidget::Speed)->value(), 32);
    EXPECT_TRUE(host.cameraCalls().isEmpty()) << "loading sends nothing to the drivers";

    page->row(CameraParamWidget::Exposure)->AddOne();
    EXPECT_EQ(work.exposeTime[0], 41);
    EXPECT_EQ(host.cameraCalls(), QStringList{"exposure 0 work"});

    host.calls.clear();
    page->SwitchCamera();
    EXPECT_EQ(page->currentCamera(), 1);
    EXPECT_EQ(host.shown, 1);
    EXPECT_EQ(page->row(CameraParamWidget::Exposure)->value(), 55);
    EXPECT_TRUE(isCheckBoxChecked(page->mirrorBox(true)));
    // The rows go to the new camera's driver once more.
    EXPECT_TRUE(host.cameraCalls().contains("exposure 1 work"));
    EXPECT_TRUE(host.cameraCalls().contains("gamma 1 work"));
    page->SwitchCamera();
    EXPECT_EQ(page->currentCamera(), 0) << "wraps after the last camera";

    // The acquisition speed goes to the working copy only at OK.
    page->row(CameraParamWidget::Speed)->SubOne();
    EXPECT_EQ(work.grabSpeed, 40);
    page->StoreParam();
    EXPECT_EQ(work.grabSpeed, 31);
}

TEST_F(SettingsTabsTest, CameraPageThermalRows)
{
    host.cameras = 2;
    host.thermal = {1};
    work.contrast[1] = 2;
    auto dialog = openDialog();
    CameraParamWidget *page = dialog->cameraPage();
    dialog->show();
    EXPECT_TRUE(page->row(CameraParamWidget::Exposure)->isVisibleTo(page));
    EXPECT_EQ(page->row(CameraParamWidget::Contrast)->maxValue(), 200);
    page->SwitchCamera();
    for (int row : {CameraParamWidget::Exposure, CameraParamWidget::Gain, CameraParamWidget::Sharpness,
                    CameraParamWidget::Speed})
        EXPECT_FALSE(page->row(row)->isVisibleTo(page)) << row;
    EXPECT_TRUE(page->row(CameraParamWidget::Contrast)->isVisibleTo(page));
    EXPECT_EQ(page->row(CameraParamWidget::Contrast)->label()->text(), QString::fromUtf8("温度范围"));
    EXPECT_EQ(page->row(CameraParamWidget::Contrast)->maxValue(), 2);
    EXPECT_EQ(page->row(CameraParamWidget::Gamma)->label()->text(), QString::fromUtf8("目标距离"));
    page->SwitchCamera();
    EXPECT_TRUE(page->row(CameraParamWidget::Speed)->isVisibleTo(page));
    EXPECT_EQ(page->row(CameraParamWidget::Contrast)->label()->text(), QString::fromUtf8("真实度"));
    dialog->hide();
}

TEST_F(SettingsTabsTest, CameraPageSwitchesAndForcedDetailedParameters)
{
    struct Case
    {
        CameraParamWidget::Switch box;
        int SysParam::*field;
        bool forcesDetails;
    };
    const Case cases[] = {
        {CameraParamWidget::NoLensOptimization, &SysParam::noLensOptimization, false},
        {CameraParamWidget::GrayChannel, &SysParam::grayChannel, false},
        {CameraParamWidget::ExternalTrigger, &SysParam::externalTrigger, false},
        {CameraParamWidget::EnableDefect, &SysParam::enableDefect, false},
        {CameraParamWidget::EnableSpot, &SysParam::enableSpot, true},
        {CameraParamWidget::EnableIgnore, &SysParam::enableIgnore, false},
        {CameraParamWidget::EnablePosition, &SysParam::enablePosition, false},
        {CameraParamWidget::EnableBlackArea, &SysParam::enableBlackArea, true},
        {CameraParamWidget::EnableWhiteArea, &SysParam::enableWhiteArea, true},
        {CameraParamWidget::EnableSimilarity, &SysParam::enableSimilarity, false},
        {CameraParamWidget::EnableWhiteCount, &SysParam::enableWhiteCount, true},
        {CameraParamWidget::TemperatureAlarm, &SysParam::temperatureAlarm, true},
        {CameraParamWidget::MatchBrightness, &SysParam::matchBrightness, false},
        {CameraParamWidget::AngleCorrection, &SysParam::angleCorrection, false},
    };
    work.enableDefect = 0;
    auto dialog = openDialog();
    CameraParamWidget *page = dialog->cameraPage();
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.box));
        page->LoadParam();
        ASSERT_FALSE(isCheckBoxChecked(page->checkBox(c.box)));
        setCheckBoxState(page->checkBox(c.box), true);
        page->StoreParam();
        EXPECT_EQ(work.*c.field, 1);
        EXPECT_EQ(work.showAllParams, c.forcesDetails ? 1 : 0);
        work.*c.field = 0;
        work.showAllParams = 0;
    }
    // Auto shading, mirror and colour reach the working copy at once.
    host.calls.clear();
    setCheckBoxState(page->checkBox(CameraParamWidget::AutoShading), true);
    setCheckBoxState(page->mirrorBox(false), true);
    setCheckBoxState(page->checkBox(CameraParamWidget::ColorCamera), true);
    EXPECT_EQ(work.autoShading, 1);
    EXPECT_EQ(work.mirrorV[0], 1);
    EXPECT_EQ(work.colorCamera[0], 1);
    EXPECT_EQ(host.cameraCalls(), (QStringList{"hdr 0 work", "hdr 1 work", "mirror 0 work"}));
}

TEST_F(SettingsTabsTest, CameraPageButtonsAndSimpleDisplay)
{
    host.onLoadDefaults = [this](int camera) { work.exposeTime[camera] = 77; };
    auto dialog = openDialog();
    CameraParamWidget *page = dialog->cameraPage();
    dialog->show();
    dialogs.answer = 0;
    page->button("pCButtonRestoreDefaultSettings")->click();
    EXPECT_FALSE(host.calls.contains("defaults 0"));
    dialogs.answer = 1;
    page->button("pCButtonRestoreDefaultSettings")->click();
    EXPECT_TRUE(host.calls.contains("defaults 0"));
    EXPECT_EQ(page->row(CameraParamWidget::Exposure)->value(), 77);
    page->button("pCButtonOpenAutoExposeTime")->click();
    EXPECT_TRUE(host.calls.contains("autoadjust 0"));

    QPushButton *mode = page->button("pCButtonShowMode");
    EXPECT_EQ(mode->text(), uiText(300));
    mode->click();
    EXPECT_TRUE(page->simpleDisplay());
    EXPECT_TRUE(dialog->seeThrough());
    EXPECT_EQ(mode->text(), uiText(299));
    EXPECT_FALSE(page->checkBox(CameraParamWidget::EnableDefect)->isVisibleTo(page));
    EXPECT_FALSE(page->orderButton()->isVisibleTo(page));
    EXPECT_TRUE(page->row(CameraParamWidget::Exposure)->isVisibleTo(page));
    mode->click();
    EXPECT_FALSE(dialog->seeThrough());
    EXPECT_TRUE(page->checkBox(CameraParamWidget::EnableDefect)->isVisibleTo(page));
    dialog->hide();
}

TEST_F(SettingsTabsTest, InputOutputPageRoundTrip)
{
    work.inputTimeout = 60;
    work.ejectorPulse = 15;
    work.clampPulse = 2000; // beyond 1000
    work.preCutTime = 5;
    work.inputFilter = 3;
    work.ngPulseTime = 20;
    work.spareInputUse = 2;
    work.spareOutputUse = 3;
    work.outputInitial[0] = 0;
    work.outputInitial[4] = 0;
    work.okNgPulse = 1;
    work.tempAlarmNoStop = 1;
    work.machineModeNext = 0;
    work.sideMode = 3;   // not offered: kept
    work.ioComPort = 12; // COM13, not offered: kept
    auto dialog = openDialog();
    InputOutputParamWidget *page = dialog->ioPage();
    dialog->show();
    const struct { InputOutputParamWidget::Box box; QString shown; } shown[] = {
        {InputOutputParamWidget::InputTimeout, "60"}, {InputOutputParamWidget::EjectorPulse, "1.5"},
        {InputOutputParamWidget::ClampPulse, "100"},  {InputOutputParamWidget::PreCut, "0.5"},
        {InputOutputParamWidget::InputFilter, "0.3"}, {InputOutputParamWidget::AlarmDuration, "2"},
    };
    for (const auto &s : shown) {
        SCOPED_TRACE(s.shown.toStdString());
        EXPECT_EQ(page->box(s.box)->edit()->text(), s.shown);
    }
    EXPECT_FALSE(page->combo(InputOutputParamWidget::Side)->isVisibleTo(page)) << "standard machine";
    EXPECT_EQ(page->combo(InputOutputParamWidget::Port)->currentText(), QStringLiteral("  COM13"));

    page->StoreParam();
    EXPECT_EQ(work.clampPulse, 1000);
    EXPECT_EQ(work.ejectorPulse, 15);
    EXPECT_EQ(work.spareInputUse, 2);
    EXPECT_EQ(work.spareOutputUse, 3);
    EXPECT_EQ(work.sideMode, 3);
    EXPECT_EQ(work.ioComPort, 12);
    EXPECT_EQ(work.okNgPulse, 1);
    EXPECT_EQ(work.tempAlarmNoStop, 1);
    EXPECT_EQ(work.outputInitial[0], 0);
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(work.outputInitial[i], 0) << i;

    // Output 5 closed: outputs 5 to 10 alike; COM3 stores 2; two-colour shows the side.
    page->combo(InputOutputParamWidget::Output5)->setCurrentIndex(1);
    page->combo(InputOutputParamWidget::Port)->setCurrentIndex(2);
    page->combo(InputOutputParamWidget::MachineMode)->setCurrentIndex(1);
    EXPECT_TRUE(page->combo(InputOutputParamWidget::Side)->isVisibleTo(page));
    page->combo(InputOutputParamWidget::Side)->setCurrentIndex(1);
    page->StoreParam();
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(work.outputInitial[i], 1) << i;
    EXPECT_EQ(work.ioComPort, 2);
    EXPECT_EQ(work.machineModeNext, 1);
    EXPECT_EQ(work.machineMode, 0) << "the mode in force changes at the commit";
    EXPECT_EQ(work.sideMode, 1);
    dialog->hide();
}

TEST_F(SettingsTabsTest, AdvancedPageRoundTrip)
{
    struct Case
    {
        AdvanceParamWidget::Box box;
        int SysParam::*field;
        int stored;
        int storedBack;
    };
    const Case cases[] = {
        {AdvanceParamWidget::ScreenOff, &SysParam::screenOffTime, 0, 0},
        {AdvanceParamWidget::ScreenOff, &SysParam::screenOffTime, 1, 30},
        {AdvanceParamWidget::ScreenOff, &SysParam::screenOffTime, 29, 30},
        {AdvanceParamWidget::ScreenOff, &SysParam::screenOffTime, 10000, 9999},
        {AdvanceParamWidget::MaxOffset, &SysParam::maxOffset, 8000, 8000},
        {AdvanceParamWidget::DiffMultiple, &SysParam::diffMultiple, 4, 4},
        {AdvanceParamWidget::MinSpot, &SysParam::minSpot, 50, 20},
        {AdvanceParamWidget::Rotation, &SysParam::rotationCorrection, 180, 180},
        {AdvanceParamWidget::AutoLogout, &SysParam::autoLogoutTime, 5000, 1000},
        {AdvanceParamWidget::TemplateCount, &SysParam::maxTemplateCount, 0, 1},
        {AdvanceParamWidget::NgKeep, &SysParam::ngImageKeep, 600, 500},
        {AdvanceParamWidget::OkKeep, &SysParam::okImageKeep, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("box %1 stored %2").arg(c.box).arg(c.stored).toStdString());
        work.*c.field = c.stored;
        auto dialog = openDialog();
        dialog->advancedPage()->StoreParam();
        EXPECT_EQ(work.*c.field, c.storedBack);
    }
}

TEST_F(SettingsTabsTest, AdvancedPageSwitchesRawFramesAndGroups)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("paraGroup/mouldB"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("paraGroup/default"));
    work.templateIsNg = 1;
    work.logEnabled = 1;
    auto dialog = openDialog();
    AdvanceParamWidget *page = dialog->advancedPage();
    EXPECT_TRUE(isCheckBoxChecked(page->checkBox(AdvanceParamWidget::TemplateIsNg)));
    EXPECT_FALSE(isCheckBoxChecked(page->checkBox(AdvanceParamWidget::SaveRawFrames)));
    ASSERT_EQ(page->groupCombo()->count(), 2);
    EXPECT_EQ(page->groupCombo()->itemText(0), QStringLiteral("default"));
    EXPECT_TRUE(page->groupNameEdit()->text().isEmpty());
    page->groupCombo()->setCurrentIndex(1);
    EXPECT_EQ(page->groupNameEdit()->text(), QStringLiteral("mouldB"));

    setCheckBoxState(page->checkBox(AdvanceParamWidget::SaveRawFrames), true);
    setCheckBoxState(page->checkBox(AdvanceParamWidget::StatisticsEnabled), true);
    setCheckBoxState(page->checkBox(AdvanceParamWidget::LogEnabled), false);
    page->StoreParam();
    EXPECT_TRUE(host.rawFrames);
    EXPECT_EQ(work.statisticsEnabled, 1);
    EXPECT_EQ(work.logEnabled, 0);
    EXPECT_EQ(work.templateIsNg, 1);

    // The raw-frame switch stays on even when the operator declines the save.
    dialogs.answer = 0;
    dialog->acceptDialog();
    EXPECT_TRUE(host.rawFrames);
    EXPECT_EQ(cur.statisticsEnabled, 0);
}

TEST_F(SettingsTabsTest, AdvancedPagePasswordChange)
{
    auto dialog = openDialog();
    AdvanceParamWidget *page = dialog->advancedPage();
    page->passwordEdit(false)->setText("4711");
    page->passwordEdit(true)->setText("4711");
    page->ChangePwd();
    EXPECT_EQ(work.passwordText(), QStringLiteral("4711"));
    EXPECT_TRUE(page->passwordEdit(false)->text().isEmpty());
    EXPECT_EQ(dialogs.messages, QStringList{uiText(279)});
    dialog->acceptDialog();
    EXPECT_EQ(cur.passwordText(), QStringLiteral("4711"));
    ASSERT_EQ(host.records.size(), 1);
    EXPECT_TRUE(host.records[0].endsWith(uiText(249)));
}

TEST_F(SettingsTabsTest, OkWithoutChangeLogsNothing)
{
    auto dialog = openDialog();
    dialog->acceptDialog();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->lastOutcome(), CommitOutcome::Unchanged);
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(host.records.isEmpty());
    EXPECT_EQ(host.saves, 0);
}

TEST_F(SettingsTabsTest, OkAfterEditsOnSeveralPagesLogsOneLine)
{
    auto dialog = openDialog();
    dialog->systemPage()->box(SystemParamWidget::ProductDelay)->AddFive();
    setCheckBoxState(dialog->ioPage()->checkBox(InputOutputParamWidget::NoClampWhenStopped), true);
    dialog->cameraPage()->row(CameraParamWidget::Gain)->AddOne();
    dialog->acceptDialog();
    EXPECT_EQ(dialog->lastOutcome(), CommitOutcome::Saved);
    ASSERT_EQ(host.records.size(), 1);
    EXPECT_EQ(host.records[0], uiText(235) + uiText(236).arg(uiText(263), "0", "5")
                                   + uiText(238).arg("1", "32", "33")
                                   + uiText(240).arg(uiText(179)) + uiText(252));
    EXPECT_EQ(cur.trigInDelay[0], 5);
    EXPECT_EQ(cur.adjustPlus[0], 33);
}

TEST_F(SettingsTabsTest, NoDetectionFunctionWarnsAndRevertsTheDrivers)
{
    auto dialog = openDialog();
    dialog->cameraPage()->row(CameraParamWidget::Exposure)->AddFive();
    EXPECT_EQ(work.exposeTime[0], 35);
    setCheckBoxState(dialog->cameraPage()->checkBox(CameraParamWidget::EnableDefect), false);
    host.calls.clear();
    dialog->acceptDialog();
    EXPECT_EQ(dialog->lastOutcome(), CommitOutcome::Refused);
    EXPECT_EQ(dialogs.messages, QStringList{uiText(232)});
    EXPECT_EQ(host.cameraCalls(), QStringList{"exposure 0 cur"});
    EXPECT_EQ(work.exposeTime[0], 30);
    EXPECT_EQ(cur.enableDefect, 1);
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << "the dialog closes in every case";
}

TEST_F(SettingsTabsTest, DeclinedOrEscapedEditsPutTheDriversBack)
{
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "declined");
        work = cur;
        host.calls.clear();
        auto dialog = openDialog();
        dialog->cameraPage()->row(CameraParamWidget::Gamma)->SubOne();
        setCheckBoxState(dialog->cameraPage()->mirrorBox(true), true);
        host.calls.clear();
        if (escape) {
            dialog->reject();
        } else {
            dialogs.answer = 0;
            dialog->acceptDialog();
        }
        EXPECT_EQ(host.cameraCalls(), (QStringList{"gamma 0 cur", "mirror 0 cur"}));
        EXPECT_TRUE(work == cur);
        EXPECT_EQ(host.saves, 0);
    }
}

TEST_F(SettingsTabsTest, PressAnywhereClosesTheKeypadAndTakesTheFocus)
{
    auto dialog = openDialog();
    dialog->show();
    Edit *edit = dialog->systemPage()->box(SystemParamWidget::AlarmArea)->edit();
    edit->setFocus();
    setFocusedEdit(edit);
    QPointer<NumberKeyPad> keypad = new NumberKeyPad(edit);
    gpNumKeyPad = keypad;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &press);
    EXPECT_EQ(gpNumKeyPad, nullptr);
    EXPECT_EQ(focusedEdit(), nullptr);
    EXPECT_FALSE(edit->hasFocus());
    QApplication::processEvents();
    EXPECT_TRUE(keypad.isNull() || !keypad->isVisible());
    dialog->hide();
}

} // namespace
