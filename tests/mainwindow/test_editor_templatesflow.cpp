// Templates through the region editor page: browsing by present slots and by
// the listed file names, deleting one or all, adding a recent NG picture or
// the live alarm picture, releasing cameras for the mould and the re-check;
// and in the built window, a re-check that skips the released camera.
#include "editorpagefixture.h"
#include "windowfixture.h"

#include "foundation/globals.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclecontroller.h"
#include "mainwindow/editor/templateslots.h"
#include "mainwindow/mojuwizard.h"
#include "platform/mvsdk/mvstandin.h"
#include "widgets/widgetkit.h"

#include <QDateTime>
#include <QFile>
#include <QImage>

namespace {

class TemplatesFlow : public EditorPageFixture
{
protected:
    // A template file of camera 0, position 0, slot, filled with value, its
    // modification time minutesAgo in the past.
    static void writeTemplate(int slot, uint8_t value, int minutesAgo)
    {
        std::vector<uint8_t> frame(size_t(kWidth * kHeight), value);
        const QString path = TemplateStore::templatePath(0, 0, slot);
        QDir().mkpath(TemplateStore::folderPath(0, 0));
        ASSERT_TRUE(TemplateStore::writeTemplateFile(path, frame.data(), kWidth, kHeight, false));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                     QFileDevice::FileModificationTime));
    }

    // The edit is saved and every flagged camera trained again: this shows
    // whether a camera was flagged.
    bool retrainedAtSave(int camera, int detect)
    {
        view(camera).pDetectAlgorithm->posMask[size_t(detect)].release();
        page->SlotSaveData();
        return !view(camera).pDetectAlgorithm->posMask[size_t(detect)].empty();
    }
};

TEST_F(TemplatesFlow, BrowsingStepsThroughPresentSlotsAndTakesListRowsByTheirFileNames)
{
    gMaxTemplates = 12;
    writeTemplate(0, 10, 30);
    writeTemplate(2, 20, 20);
    writeTemplate(10, 30, 10);
    build(1);
    page->SlotChangeSource(kImageSourceTemplates);
    CammerWidget &v = view(0);
    ASSERT_EQ(v.templateCount[0], 3);

    struct Step
    {
        void (DrawROIWidget::*slot)();
        int slotShown;
    };
    const Step steps[] = {{&DrawROIWidget::SlotTempNext, 2}, {&DrawROIWidget::SlotTempNext, 10},
                          {&DrawROIWidget::SlotTempNext, 0}, {&DrawROIWidget::SlotTempLast, 10},
                          {&DrawROIWidget::SlotTempLast, 2}};
    for (const Step &s : steps) {
        (page.get()->*s.slot)();
        SCOPED_TRACE(s.slotShown);
        EXPECT_EQ(v.editorTemplateIndex, s.slotShown);
        EXPECT_EQ(v.displayFrame, v.templates[0][size_t(s.slotShown)]);
    }
    EXPECT_EQ(status.last(), QString("模板数 3 / 3   %1").arg(gTemplateTime));
    EXPECT_EQ(gTemplateTime,
              QFileInfo(TemplateStore::templatePath(0, 0, 2)).lastModified().toString("yyyy-MM-dd hh.mm.ss"));

    // The browser passes the slot its pressed file names.
    page->SlotTempList(10);
    EXPECT_EQ(v.shownTemplate, 10);
    EXPECT_EQ(v.displayFrame[0], 30);
    for (int beyond : {12, 40, -1}) {
        page->SlotTempList(beyond);
        EXPECT_EQ(v.shownTemplate, 10) << "slot " << beyond << " is not in the store";
    }
}

TEST_F(TemplatesFlow, DeletingTheCurrentTemplateNeverTouchesTheFirstAndIsTrainedAtTheNextSave)
{
    writeTemplate(0, 10, 30);
    writeTemplate(1, 20, 20);
    build(1);
    page->SlotChangeSource(kImageSourceTemplates);
    CammerWidget &v = view(0);

    page->SlotTempDeleteCur();
    EXPECT_EQ(warnings, QStringList{uiText(68)});
    EXPECT_TRUE(questions.isEmpty());

    page->SlotTempNext();
    ASSERT_EQ(v.shownTemplate, 1);
    answer = 0;
    page->SlotTempDeleteCur();
    EXPECT_EQ(v.templateCount[0], 2) << "declined";

    answer = 1;
    page->SlotTempDeleteCur();
    EXPECT_EQ(questions, QStringList({uiText(69), uiText(69)}));
    EXPECT_EQ(v.templateCount[0], 1);
    EXPECT_EQ(v.templatePresent[0][1], 0);
    EXPECT_FALSE(QFile::exists(TemplateStore::templatePath(0, 0, 1)));
    EXPECT_EQ(v.shownTemplate, 0) << "the next present template is shown";
    EXPECT_EQ(host.records, QStringList{uiText(70).arg(1).arg(2)});
    EXPECT_TRUE(retrainedAtSave(0, 0));
    EXPECT_TRUE(questions.size() == 2) << "no region changed: no save question";
}

TEST_F(TemplatesFlow, ResamplingWipesEveryTemplateFileOfEveryCamera)
{
    writeTemplate(0, 10, 30);
    writeTemplate(2, 20, 20);
    build(2);
    page->SlotTempDeleteAll();
    for (int c = 0; c < 2; ++c) {
        for (int d = 0; d < gDetectCount; ++d) {
            SCOPED_TRACE(c * 10 + d);
            EXPECT_TRUE(QDir(TemplateStore::folderPath(c, d)).entryList({"template*"}, QDir::Files).isEmpty());
            EXPECT_EQ(view(c).templateCount[size_t(d)], 1);
            EXPECT_EQ(std::count(view(c).templatePresent[size_t(d)].begin(), view(c).templatePresent[size_t(d)].end(), 1), 1);
        }
        EXPECT_TRUE(page->retrainPending[size_t(c)]);
    }
    EXPECT_EQ(host.records, QStringList{uiText(71)});
    EXPECT_TRUE(warnings.isEmpty());

    host.recordsWork = false;
    page->SlotTempDeleteAll();
    ASSERT_EQ(warnings.size(), 1) << "a log line that is not stored is reported";
    EXPECT_TRUE(warnings[0].contains(uiText(71)));
}

TEST_F(TemplatesFlow, ARecentNgPictureBecomesTheLowestFreeSlotAndItsFile)
{
    writeTemplate(0, 10, 30);
    writeTemplate(2, 20, 20);
    build(1);
    CammerWidget &v = view(0);
    host.state.viewMode = ViewEditing;
    page->SlotChangeSource(2);
    v.rawRingIndex[0] = 2;
    for (int k = 0; k < kRawRingSlots; ++k)
        std::fill(v.rawRing[0][size_t(k)].begin(), v.rawRing[0][size_t(k)].end(), uint8_t(100 + k));
    page->SlotTempNext();
    ASSERT_EQ(v.editorValue, 1);

    page->SlotAddTemp();
    EXPECT_EQ(questions, QStringList{uiText(108)});
    EXPECT_EQ(host.records, QStringList{uiText(109).arg(1)});
    EXPECT_EQ(v.templatePresent[0][1], 1);
    EXPECT_EQ(v.templateCount[0], 3);
    const QImage written(TemplateStore::templatePath(0, 0, 1));
    EXPECT_EQ(written.format(), QImage::Format_Indexed8);
    EXPECT_EQ(qGray(written.pixel(5, 5)), 101);
    EXPECT_TRUE(page->retrainPending[0]);
    EXPECT_TRUE(warnings.isEmpty());

    // The position is full now: the oldest file other than template0.bmp gives way.
    page->SlotAddTemp();
    EXPECT_EQ(v.templateCount[0], 3);
    EXPECT_EQ(v.templates[0][2][0], 101) << "template2.bmp was the oldest after template0.bmp";
    EXPECT_EQ(v.templates[0][0][0], 10);
}

// Ring slots never captured hold the black start-up picture: adding one
// would learn a black template.
TEST_F(TemplatesFlow, ARecentNgSlotNeverCapturedIsRefused)
{
    build(1);
    CammerWidget &v = view(0);
    host.state.viewMode = ViewEditing;
    page->SlotChangeSource(2);
    const int before = v.templateCount[0];
    struct Case
    {
        const char *name;
        int captured;
        int shownSlot;
    };
    const Case cases[] = {{"before any NG frame", 0, 0}, {"a slot after the captured ones", 2, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        v.rawRingIndex[0] = c.captured;
        v.editorValue = c.shownSlot;
        page->SlotAddTemp();
        EXPECT_EQ(warnings, QStringList{QStringLiteral("1号相机没有可添加为模板的图片！")});
        EXPECT_EQ(v.templateCount[0], before);
        EXPECT_TRUE(host.records.isEmpty());
        EXPECT_FALSE(page->retrainPending[0]);
    }
}

TEST_F(TemplatesFlow, ATemplateFileThatCannotBeWrittenIsReported)
{
    build(1);
    CammerWidget &v = view(0);
    host.state.viewMode = ViewEditing;
    page->SlotChangeSource(2);
    // The template folder is a plain file now: nothing can be written into it.
    ASSERT_TRUE(QDir(TemplateStore::folderPath(0, 0)).removeRecursively());
    QFile blocker(TemplateStore::folderPath(0, 0));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    v.rawRingIndex[0] = 1; // one NG frame captured

    page->SlotAddTemp();
    EXPECT_EQ(v.templatePresent[0][1], 1) << "in use for this run";
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("template1.bmp")) << warnings[0].toStdString();
}

TEST_F(TemplatesFlow, AddingIsRefusedWhereItMakesNoSense)
{
    build(2);
    struct Case
    {
        const char *name;
        int viewMode;
        int source;
        int shown;
        bool cameraOk;
        bool door;
        int maxTemplates;
        int level;
        QString warning;
    };
    settings.doorClearsAlarm = 1;
    const Case cases[] = {
        {"all cameras shown", ViewNgAlarm, kImageSourceLive, 2, false, true, 3, 2, uiText(107)},
        {"a good camera", ViewNgAlarm, kImageSourceLive, 0, true, true, 3, 2, uiText(107)},
        {"door not opened yet", ViewNgAlarm, kImageSourceLive, 0, false, false, 3, 2, uiText(195)},
        {"one slot only", ViewEditing, kImageSourceRecentNg, 0, false, true, 1, 2, uiText(258)},
        {"no login", ViewEditing, kImageSourceRecentNg, 0, false, true, 3, 0, QString()},
        {"templates as source", ViewEditing, kImageSourceTemplates, 0, false, true, 3, 2, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        questions.clear();
        host.state.viewMode = c.viewMode;
        host.state.shownCamera = c.shown;
        gImageSource = c.source;
        view(0).cameraOk = c.cameraOk;
        host.door = c.door;
        gMaxTemplates = c.maxTemplates;
        host.level = c.level;
        page->SlotAddTemp();
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_EQ(view(0).templateCount[0], 1);
        EXPECT_TRUE(host.records.isEmpty());
    }
}

TEST_F(TemplatesFlow, TheOwnPasswordSwitchAsksThePasswordBoxEveryTime)
{
    settings.addTemplatePassword = 1;
    settings.passwordEnabled = 0;
    build(1);
    host.state.viewMode = ViewEditing;
    page->SlotChangeSource(2);
    view(0).rawRingIndex[0] = 1; // one NG frame captured
    host.passwordAccepted = false;
    page->SlotAddTemp();
    EXPECT_EQ(host.passwordBoxes, 1);
    EXPECT_TRUE(questions.isEmpty());
    host.passwordAccepted = true;
    page->SlotAddTemp();
    EXPECT_EQ(host.passwordBoxes, 2);
    EXPECT_EQ(host.levelChecks, 0);
    EXPECT_EQ(view(0).templateCount[0], 2);
}

TEST_F(TemplatesFlow, TheLiveAlarmPictureAsTemplateReleasesTheCameraAndReChecks)
{
    build(2);
    CammerWidget &v = view(1);
    host.state.viewMode = ViewNgAlarm;
    host.state.curDetect = 1;
    host.state.shownCamera = 1;
    host.state.imageState[1][1] = ImageNgHeld;
    v.cameraOk = 0;
    std::fill(v.correctedFrame.begin(), v.correctedFrame.end(), uint8_t(77));
    page->SlotChangeSource(kImageSourceLive);

    page->SlotAddTemp();
    EXPECT_EQ(v.templateCount[1], 2) << "the current position takes the picture";
    EXPECT_EQ(v.templates[1][1][0], 77);
    EXPECT_TRUE(v.detectDone[1]);
    EXPECT_EQ(host.state.imageState[1][1], int(ImageNgTemplate));
    EXPECT_EQ(host.reCheckCalls, 1);
    EXPECT_FALSE(page->retrainPending[1]) << "trained at once";
}

TEST_F(TemplatesFlow, ReleasingOneCameraOrAllOfThem)
{
    build(2);
    host.state.viewMode = ViewNgAlarm;
    host.state.curDetect = 1;
    host.state.anyCameraNg = true;
    for (int c = 0; c < 2; ++c)
        host.state.imageState[c][1] = ImageNgHeld;
    view(0).cameraOk = 1;
    view(1).cameraOk = 0;
    gImageSource = kImageSourceLive;

    host.state.shownCamera = 0;
    page->SlotNoCheckCur();
    EXPECT_EQ(warnings, QStringList{uiText(107)}) << "the good camera cannot be released";

    host.state.shownCamera = 1;
    page->SlotNoCheckCur();
    EXPECT_EQ(questions, QStringList{uiText(105).arg(2)});
    EXPECT_TRUE(view(1).detectDone[1]);
    EXPECT_EQ(host.state.imageState[1][1], int(ImageNgSkipped));
    EXPECT_EQ(host.records, QStringList{uiText(106).arg(2)});
    EXPECT_EQ(host.reCheckCalls, 1);

    questions.clear();
    host.records.clear();
    host.state.shownCamera = 2;
    page->SlotNoCheckCur();
    EXPECT_EQ(questions, QStringList{uiText(102)});
    EXPECT_EQ(gImageSource, kImageSourceNormal);
    EXPECT_EQ(host.resetRunCalls, 1);
    EXPECT_EQ(host.state.imageState[0][1], int(ImageNgSkipped));
    EXPECT_EQ(host.checkNGCalls, QList<bool>{true});
    EXPECT_EQ(host.records, QStringList{uiText(103)});
}

TEST_F(TemplatesFlow, AfterTheReCheckTheNextNgCameraIsShown)
{
    build(3);
    host.state.viewMode = ViewNgAlarm;
    host.state.shownCamera = 1;
    gImageSource = kImageSourceLive;
    view(0).cameraOk = 0;
    view(1).cameraOk = 1;
    view(2).cameraOk = 1;
    page->SlotReCheck();
    EXPECT_EQ(host.state.shownCamera, 0) << "from camera 2 on, wrapping round";
    EXPECT_EQ(page->cameraCombo()->currentIndex(), 0);
    EXPECT_EQ(gImageSource, kImageSourceLive);

    // The re-check ends the alarm: the views go back to normal operation.
    host.duringReCheck = [this] { host.state.viewMode = ViewNormal; };
    page->SlotReCheck();
    EXPECT_EQ(gImageSource, kImageSourceNormal);
}

// The released camera is not run again; the other one is.
TEST_F(WindowFixture, TheReCheckSkipsTheReleasedCamera)
{
    copyFactoryFiles(true);
    writeSerials({"SERIAL-0001", "SERIAL-0002", "0", "0", "0", "0", "0", "0"});
    for (const char *serial : {"SERIAL-0001", "SERIAL-0002"})
        mvsim::bus().plug(camsim::DeviceModel{serial, "MV-CA013-20GM", "Hikrobot", 64, 48, false});
    MoJuWizard &w = buildWindow();
    ASSERT_EQ(gCameraCount, 2);
    ASSERT_NE(w.roiEditor(), nullptr);
    gSysParam->passwordEnabled = 0;
    gSysParam->doorClearsAlarm = 0;
    gSysParam->detectEnable[1] = 1;
    answer = 1;

    w.cycleState().curDetect = 1;
    w.cycleState().viewMode = ViewNgAlarm;
    w.cycleState().anyCameraNg = true;
    w.cycleState().shownCamera = 0;
    gImageSource = kImageSourceLive;
    for (int c = 0; c < 2; ++c) {
        w.cycleState().imageState[c][1] = ImageNgHeld;
        w.cameraView(c)->cameraOk = 0;
        w.cameraView(c)->detectDone[1] = false;
    }
    // Every camera that runs leaves its raw frame: the runs are visible on disk.
    w.cycleState().saveRawFrames = true;
    auto rawFrames = [](int camera) {
        return QDir(QString("./originalimage/cammer%1%2").arg(camera + 1).arg(2)).entryList(QDir::Files).size();
    };
    w.roiEditor()->SlotNoCheckCur();
    EXPECT_EQ(questions.last(), uiText(105).arg(1));
    EXPECT_TRUE(w.cameraView(0)->detectDone[1]);
    EXPECT_EQ(rawFrames(0), 0) << "released: not run again";
    EXPECT_EQ(rawFrames(1), 1) << "camera 2 ran again";
    EXPECT_TRUE(recordRemarks().contains(uiText(106).arg(1)));
    destroyWindow();
}

} // namespace
