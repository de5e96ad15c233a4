#include "settings/cameraorderdialog.h"

#include "foundation/texttable.h"
#include "platform/syscmd/fakesyscmd.h"
#include "settings/settingsresources.h"
#include "settings/systemparamdialog.h"
#include "settingsfakehost.h"
#include "widgets/widgetkit.h"
#include "workdir.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

class CameraOrderTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override
    {
        CurrentLanguage = 0;
        cur.enableDefect = 1;
        work = cur;
        SettingsResources::setIdentityCameraOrder(4);
    }

    ScopedWorkDir dir;
    SysParam cur, work;
    FakeSettingsHost host{cur, work};
    ScopedDialogAnswers dialogs{0};
};

TEST_F(CameraOrderTest, FirstDuplicateTarget)
{
    struct Case
    {
        std::vector<int> targets;
        int duplicate;
    };
    const Case cases[] = {
        {{0}, -1},
        {{1, 0}, -1},
        {{0, 1, 2, 3}, -1},
        {{1, 2, 1, 3}, 1},       // rows 1 and 3 both choose target 2
        {{2, 2, 0, 0}, 2},       // only the first pair is told
        {{3, 1, 2, 3}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.targets));
        CameraOrderModel model(static_cast<int>(c.targets.size()));
        for (int k = 0; k < model.cameraCount(); ++k)
            model.setTarget(k, c.targets[k]);
        EXPECT_EQ(model.firstDuplicate(), c.duplicate);
    }
    EXPECT_EQ(CameraOrderModel::duplicateText(1), uiText(361).arg(2));
    CameraOrderModel model(2);
    model.setTarget(0, 5);
    model.setTarget(7, 1);
    EXPECT_EQ(model.target(0), 0) << "targets outside the camera count are ignored";
}

TEST_F(CameraOrderTest, DuplicateIsNeverPublishedNorSaved)
{
    host.cameras = 4;
    CameraOrderModel model(4);
    model.setTarget(0, 1);
    model.setTarget(2, 1);
    EXPECT_EQ(model.confirm(host, nullptr), CameraOrderModel::Confirm::Duplicate);
    EXPECT_EQ(dialogs.messages, QStringList{uiText(361).arg(2)});
    EXPECT_TRUE(host.serialSaves.isEmpty());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(gCameraOrder[k], k);
}

TEST_F(CameraOrderTest, ConfirmPublishesAndSavesTheOrder)
{
    host.cameras = 2;
    SettingsResources::setIdentityCameraOrder(2);
    CameraOrderModel model(2);
    model.setTarget(0, 1);
    model.setTarget(1, 0);
    EXPECT_EQ(model.confirm(host, nullptr), CameraOrderModel::Confirm::Saved);
    EXPECT_EQ(gCameraOrder[0], 1);
    EXPECT_EQ(gCameraOrder[1], 0);
    EXPECT_EQ(host.serialSaves, QStringList{"1 0"});

    host.serialSaveOk = false;
    EXPECT_EQ(model.confirm(host, nullptr), CameraOrderModel::Confirm::SaveFailed);
    EXPECT_EQ(dialogs.messages, QStringList{cameraSerialsFailedText(0)});
}

TEST_F(CameraOrderTest, DialogRowsAndSizes)
{
    struct Case
    {
        int cameras, language, width;
    };
    const Case cases[] = {{1, 0, 550}, {4, 1, 550}, {8, 3, 750}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cameras);
        host.cameras = c.cameras;
        CurrentLanguage = c.language;
        WidgetChangeCamera dialog(host, nullptr);
        EXPECT_EQ(dialog.width(), c.width);
        EXPECT_GE(dialog.height(), 560);
        EXPECT_EQ(dialog.titleLabel()->text(), QString::fromUtf8("相机排序"));
        for (int k = 0; k < c.cameras; ++k) {
            ASSERT_TRUE(dialog.rowCombo(k));
            EXPECT_EQ(dialog.rowCombo(k)->count(), c.cameras);
            EXPECT_EQ(dialog.rowCombo(k)->currentIndex(), k);
            EXPECT_EQ(dialog.rowLabel(k)->text(), uiText(395).arg(k + 1));
        }
        EXPECT_FALSE(dialog.rowCombo(c.cameras));
        // The confirm button lies below the last row, inside the dialog.
        dialog.show();
        const QRect button = dialog.confirmButton()->geometry();
        const QWidget *lastCombo = dialog.rowCombo(c.cameras - 1);
        EXPECT_GE(dialog.confirmButton()->mapTo(&dialog, QPoint(0, 0)).y(),
                  lastCombo->mapTo(&dialog, QPoint(0, lastCombo->height())).y());
        EXPECT_LE(dialog.confirmButton()->mapTo(&dialog, QPoint(0, button.height())).y(), dialog.height());
        dialog.hide();
    }
}

TEST_F(CameraOrderTest, ClosingWithoutConfirmLeavesTheOrderAlone)
{
    host.cameras = 3;
    SettingsResources::setIdentityCameraOrder(3);
    {
        WidgetChangeCamera dialog(host, nullptr);
        dialog.rowCombo(0)->setCurrentIndex(2);
        dialog.rowCombo(2)->setCurrentIndex(0);
        EXPECT_EQ(dialog.orderModel().target(0), 2);
        dialog.acceptDialog(); // the title-bar button only closes
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(gCameraOrder[k], k);
    EXPECT_TRUE(host.serialSaves.isEmpty());
}

TEST_F(CameraOrderTest, ConfirmSavesThenRunsThePowerOffSequence)
{
    SysCmd::ScopedFakeRunner runner;
    host.cameras = 2;
    SystemParamDialog settings(cur, work, host);
    WidgetChangeCamera dialog(host, &settings);
    dialog.rowCombo(0)->setCurrentIndex(1);
    dialog.confirmButton()->click();
    EXPECT_EQ(dialogs.messages, QStringList{uiText(361).arg(2)}) << "both rows chose target 2";
    EXPECT_TRUE(host.serialSaves.isEmpty());

    dialog.rowCombo(1)->setCurrentIndex(0);
    dialogs.answer = 0; // decline the power-off question
    dialog.confirmButton()->click();
    EXPECT_EQ(host.serialSaves, QStringList{"1 0"});
    EXPECT_EQ(dialogs.questions.last(), uiText(291));
    EXPECT_TRUE(runner->calls().isEmpty());
    EXPECT_EQ(gCameraOrder[0], 1);
}

} // namespace
