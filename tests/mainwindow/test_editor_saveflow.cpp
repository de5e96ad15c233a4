// Saving region edits in the built window on two virtual cameras: one
// question for every changed camera, the RECORD.db lines in camera order,
// a declined or failed save that stores and logs nothing (the re-learning
// still runs), and saved regions that a restarted window detects with.
#include "windowfixture.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameratitle.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/editor/regionsaving.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "platform/mvsdk/mvstandin.h"
#include "widgets/widgetkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QToolButton>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QString kSaveQuestion = QStringLiteral("是否保存参数的修改？");

class SaveFlow : public WindowFixture
{
protected:
    MoJuWizard &buildTwoCameras()
    {
        copyFactoryFiles(true);
        writeSerials({"SERIAL-0001", "SERIAL-0002", "0", "0", "0", "0", "0", "0"});
        for (const char *serial : {"SERIAL-0001", "SERIAL-0002"})
            mvsim::bus().plug(camsim::DeviceModel{serial, "MV-CA013-20GM", "Hikrobot", 64, 48, false});
        MoJuWizard &w = buildWindow();
        EXPECT_EQ(gCameraCount, 2);
        // A window of an earlier test may have left the editor's source.
        gImageSource = kImageSourceNormal;
        gSysParam->passwordEnabled = 0;
        gSysParam->syncCavityToProduct = 0;
        gSysParam->productCheck = 1;
        gSysParam->detectEnable[0] = 1;
        gSysParam->detectEnable[1] = 1;
        return w;
    }

    // Enters editing from the side menu and adds one rectangle to the
    // editor copy of each camera in cameras, on position detect.
    static void editRegions(MoJuWizard &w, std::initializer_list<int> cameras, int detect)
    {
        w.SlotAdjustArea();
        ASSERT_EQ(w.viewMode, int(ViewEditing));
        ASSERT_TRUE(w.editorVisible());
        for (int c : cameras) {
            auto shape = createROI(kShapeRectangle);
            static_cast<QRect &>(*shape) = QRect(8 + c, 6, 20, 16);
            ASSERT_EQ(w.cameraView(c)->pEditParam->addRegion(detect, std::move(shape)), 0);
        }
    }

    // The remarks that begin with camera c's line head for position detect.
    QStringList linesOf(int camera, int detect) const
    {
        const QString head = uiText(73).arg(camera + 1).arg(RegionSaving::positionName(0, detect));
        QStringList out;
        for (const QString &line : recordRemarks())
            if (line.startsWith(head))
                out << line;
        return out;
    }

    int regionsInTable(int camera, int detect) const
    {
        DetectParam stored(camera);
        CameraViewState scratch;
        stored.load(scratch);
        return stored.regionCount[detect];
    }
};

TEST_F(SaveFlow, OneQuestionForTwoCamerasTheirLinesInOrderAndRegionsThatARestartDetectsWith)
{
    MoJuWizard &w = buildTwoCameras();
    editRegions(w, {1, 0}, 1);
    answer = 1;
    questions.clear();
    w.roiEditor->SlotReturn();

    EXPECT_EQ(questions, QStringList{kSaveQuestion});
    EXPECT_EQ(w.viewMode, int(ViewNormal));
    EXPECT_EQ(gImageSource, kImageSourceNormal);
    EXPECT_FALSE(w.editorVisible());
    const QStringList remarks = recordRemarks();
    const QStringList first = linesOf(0, 1);
    const QStringList second = linesOf(1, 1);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_LT(remarks.indexOf(first[0]), remarks.indexOf(second[0])) << "camera 1 first";
    EXPECT_TRUE(first[0].contains(uiText(80).left(3))) << first[0].toStdString();
    EXPECT_EQ(regionsInTable(0, 1), 1);
    EXPECT_EQ(regionsInTable(1, 1), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    destroyWindow();
    MoJuWizard &again = buildWindow();
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        CammerWidget *view = again.cameraView(c);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->pDetectParam->regionCount[1], 1);
        EXPECT_EQ(QRect(*view->pDetectParam->region(1, 0)), QRect(8 + c, 6, 20, 16));
        EXPECT_EQ(view->pDetectAlgorithm->params, view->pDetectParam.get());
        EXPECT_FALSE(view->regionMasks[regionSlot(1, 0)].empty()) << "the region's mask is what detection measures";
    }
}

TEST_F(SaveFlow, ADeclinedSaveStoresAndLogsNothingButThePendingLearningRuns)
{
    MoJuWizard &w = buildTwoCameras();
    editRegions(w, {0}, 0);
    const int linesBefore = recordRemarks().size();
    // A template added from a stored picture waits for the next save.
    w.roiEditor->retrainPending[1] = true;
    w.cameraView(1)->pDetectAlgorithm->posMask[0].release();
    answer = 0;
    questions.clear();
    w.roiEditor->SlotSaveData();

    EXPECT_EQ(questions, QStringList{kSaveQuestion});
    EXPECT_EQ(recordRemarks().size(), linesBefore);
    EXPECT_EQ(w.cameraView(0)->pDetectParam->regionCount[0], 0);
    EXPECT_EQ(w.cameraView(0)->pEditParam->regionCount[0], 1) << "the edit stays in the editor copy";
    EXPECT_EQ(regionsInTable(0, 0), 0);
    EXPECT_FALSE(w.cameraView(1)->pDetectAlgorithm->posMask[0].empty()) << "camera 2 learned again";
    EXPECT_FALSE(w.roiEditor->retrainPending[1]);

    // Entering again drops the unsaved edit.
    w.roiEditor->SlotReturn();
    w.SlotAdjustArea();
    EXPECT_EQ(w.cameraView(0)->pEditParam->regionCount[0], 0);
}

TEST_F(SaveFlow, ARegionTableThatCannotBeWrittenIsReportedAndLogsNoLine)
{
    MoJuWizard &w = buildTwoCameras();
    editRegions(w, {0, 1}, 0);
    QSqlQuery drop(QSqlDatabase::database("dbIn"));
    ASSERT_TRUE(drop.exec("DROP TABLE cammer1"));
    answer = 1;
    w.roiEditor->SlotSaveData();

    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("2号相机")) << warnings[0].toStdString();
    EXPECT_EQ(linesOf(0, 0).size(), 1) << "camera 1 was stored and logged";
    EXPECT_TRUE(linesOf(1, 0).isEmpty()) << "nothing logged for what was not stored";
    EXPECT_EQ(w.cameraView(1)->pDetectParam->regionCount[0], 0) << "detection keeps the stored regions";
    EXPECT_EQ(w.cameraView(1)->pEditParam->regionCount[0], 1);
}

// The side menu's "区域设置" asks for the login when passwords are on.
TEST_F(SaveFlow, EnteringEditingFromTheSideMenuNeedsTheLoginWhenPasswordsAreOn)
{
    MoJuWizard &w = buildTwoCameras();
    gSysParam->passwordEnabled = 1;
    w.AccessLevel = 0;
    int prompts = 0;
    int grantedLevel = 0;
    const auto previous = OperatorActions::setPasswordPrompt([&] {
        ++prompts;
        w.AccessLevel = grantedLevel;
    });
    auto *regionButton = w.sideMenu->mainPage()->findChild<QToolButton *>("pBtnSetROI");
    ASSERT_NE(regionButton, nullptr);

    regionButton->click();
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(w.viewMode, int(ViewNormal));
    EXPECT_FALSE(w.editorVisible());
    EXPECT_EQ(gImageSource, kImageSourceNormal);

    grantedLevel = 1;
    regionButton->click();
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(w.viewMode, int(ViewEditing));
    EXPECT_TRUE(w.editorVisible());
    EXPECT_EQ(gImageSource, kImageSourceTemplates);
    EXPECT_EQ(w.imagePicker->sourcePanel()->currentSource(), 0);
    EXPECT_FALSE(w.imagePicker->isVisible());
    OperatorActions::setPasswordPrompt(previous);
}

// The browser's rows are in name order: a pressed row shows the template
// its file names, not the slot of the row's number.
TEST_F(SaveFlow, ABrowserRowShowsTheTemplateItsFileNames)
{
    for (int d = 0; d < 2; ++d) {
        QDir().mkpath(TemplateStore::folderPath(0, d));
        for (int slot : {0, 2}) {
            std::vector<uint8_t> frame(64 * 48, uint8_t(10 * (slot + 1)));
            ASSERT_TRUE(TemplateStore::writeTemplateFile(TemplateStore::templatePath(0, d, slot), frame.data(), 64,
                                                         48, false));
        }
    }
    MoJuWizard &w = buildTwoCameras();
    ASSERT_GE(gMaxTemplates, 3);
    w.shownCamera = 0;
    w.SlotAdjustArea();
    CammerWidget &view = *w.cameraView(0);
    ASSERT_EQ(view.templateCount[size_t(w.editDetect)], 2);
    emit w.imagePicker->listPanel()->rowClicked(1);
    EXPECT_EQ(view.shownTemplate, 2);
    EXPECT_EQ(view.displayFrame[0], 30);
}

// An NG alarm opens the page on the live picture of the NG camera; its
// release leaves the page.
TEST_F(SaveFlow, AnAlarmShowsTheLivePictureAndItsReleaseLeavesThePage)
{
    MoJuWizard &w = buildTwoCameras();
    gSysParam->okNgPulse = 0;
    gSysParam->productNgEjectorPulse = 0;
    w.curDetect = 1;
    w.reDetectBudget[1] = 0;
    w.cameraView(1)->cameraOk = 0;
    // Shown, so that the titles have room for their lines.
    w.show();
    QCoreApplication::processEvents();
    w.CheckNG(false);
    QCoreApplication::processEvents();

    EXPECT_EQ(w.viewMode, int(ViewNgAlarm));
    EXPECT_TRUE(w.editorVisible());
    EXPECT_EQ(gImageSource, kImageSourceLive);
    EXPECT_EQ(w.roiEditor->sourceCombo()->currentIndex(), 1);
    EXPECT_TRUE(w.roiEditor->button("pCButtonAddTemp")->isVisibleTo(w.roiEditor));
    EXPECT_TRUE(w.roiEditor->button("pCButtonReCheck")->isVisibleTo(w.roiEditor));
    EXPECT_EQ(w.imagePicker->sourcePanel()->currentSource(), 1);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(w.cameraBox->dataWidget(c)->showRoiTitle()->imageInfoLabel()->text().contains("实时画面"))
            << "all cameras shown: every panel carries the page's status line";
    }

    // A press on the editing title's camera label toggles the browser below it.
    QWidget *title = w.cameraBox->dataWidget(1)->showRoiTitle();
    w.toggleImagePicker(title);
    EXPECT_TRUE(w.imagePicker->isVisible());
    EXPECT_EQ(w.imagePicker->pos(), QPoint(0, title->height()));
    EXPECT_EQ(w.imagePicker->windowModality(), Qt::WindowModal);
    w.toggleImagePicker(title);
    EXPECT_FALSE(w.imagePicker->isVisible());

    w.cameraView(1)->cameraOk = 1;
    w.CheckNG(true);
    EXPECT_EQ(w.viewMode, int(ViewResult)) << "the good result is on display";
    EXPECT_FALSE(w.editorVisible());
}

// Re-sampling wipes the stored template files through the editor page.
TEST_F(SaveFlow, ResamplingRemovesTheTemplateFilesAndLogsIt)
{
    MoJuWizard &w = buildTwoCameras();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(TemplateStore::saveTemplate(*w.cameraView(c), 0, 0));
    answer = 1;
    w.SlotReTrain();
    EXPECT_EQ(w.runState, int(RunSampling));
    for (int c = 0; c < 2; ++c)
        EXPECT_FALSE(QFile::exists(TemplateStore::templatePath(c, 0, 0))) << c;
    EXPECT_TRUE(recordRemarks().contains(uiText(71)));

    // The last sample taken opens the editor on the new templates; leaving
    // it goes back to detecting.
    for (int c = 0; c < 2; ++c)
        for (int d = 0; d < 2; ++d)
            w.RunAlgorithm(c, d);
    EXPECT_EQ(w.viewMode, int(ViewEditing));
    EXPECT_TRUE(w.editorVisible());
    EXPECT_EQ(gImageSource, kImageSourceTemplates);
    EXPECT_TRUE(w.cycleState.regionEditing);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(QFile::exists(TemplateStore::templatePath(c, 0, 0))) << c;
    w.roiEditor->SlotReturn();
    EXPECT_FALSE(w.cycleState.regionEditing);
    EXPECT_EQ(w.runState, int(RunDetecting));
    EXPECT_FALSE(w.editorVisible());
}

} // namespace
