// The region editor page: its controls, what each picture source shows, the
// camera and position choices, the alarm output, the operator check during an
// alarm, the drawing tools and region deletion, on real camera views.
#include "editorpagefixture.h"

#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/editor/drawroishared.h"
#include "detect/roi.h"
#include "records/imagearchive.h"
#include "widgets/widgetkit.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLayout>
#include <QListView>
#include <QSet>
#include <QToolButton>

namespace {

class EditorPage : public EditorPageFixture
{
protected:
    QSet<QString> visibleControls() const
    {
        QSet<QString> names;
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (w->parentWidget() == page.get() && w->isVisibleTo(page.get()) && !w->objectName().isEmpty())
                names << w->objectName();
        }
        return names;
    }
};

TEST_F(EditorPage, ControlsStandInTheirOrderWithTheirTexts)
{
    build(2);
    EXPECT_EQ(page->objectName(), "_DrawROI_MenuBtn");
    QStringList order;
    QStringList texts;
    for (int i = 0; i < page->layout()->count(); ++i) {
        QWidget *w = page->layout()->itemAt(i)->widget();
        if (!w)
            continue;
        order << w->objectName();
        if (auto *b = qobject_cast<QToolButton *>(w))
            texts << b->text();
        EXPECT_GE(w->minimumHeight(), 100) << w->objectName().toStdString();
    }
    EXPECT_EQ(order, QStringList({"pCButtonReturn", "pComboChangeSource", "pComboChangeCamera", "pComboChangeDetect",
                                  "pCButtonChangeOp", "pCButtonEditArea", "pCButtonNoCheckCur", "pCButtonDrawRect",
                                  "pCButtonTempLast", "pCButtonAddTemp", "pCButtonDrawCircle", "pCButtonTempNext",
                                  "pCButtonDrawPloygn", "pCButtonTempDeleteCur", "pCButtonDrawHand",
                                  "pCButtonCopyArea", "pCButtonDeleteROI", "pCButtonReCheck",
                                  "pCButtonDeleteAllROI", "pCButtonAutoChange"}));
    EXPECT_EQ(texts, QStringList({"完成设定", "查看模板", "增减区域", "不检测此模", "画矩形", "上一张图片",
                                  "添加为模板", "画圆形", "下一张图片", "画多边形", "删除当前模板", "画手势区域",
                                  "复制当前区域", "删除选中区域", "重新检测", "删除全部区域", "实时↔模板"}));
    auto items = [](ComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << QString("%1=%2").arg(combo->itemText(i)).arg(combo->itemData(i).toInt());
        return out;
    };
    EXPECT_EQ(items(page->sourceCombo()),
              QStringList({"模板=0", "实时画面=1", "最近NG图=2", "OK图片记录=3", "NG图片记录=4"}));
    EXPECT_EQ(items(page->cameraCombo()), QStringList({"1 号相机=0", "2 号相机=1", "全部相机=2"}));
    EXPECT_EQ(items(page->detectCombo()), QStringList({"成品检测=0", "模腔检测=1"}));
    EXPECT_EQ(page->sourceCombo()->font().family(), "SimHei");
}

TEST_F(EditorPage, EachSourceShowsItsOwnControls)
{
    build(2);
    const QSet<QString> templateView = {"pComboChangeCamera", "pComboChangeDetect", "pCButtonReturn",
                                        "pComboChangeSource", "pCButtonEditArea", "pCButtonTempLast",
                                        "pCButtonTempNext", "pCButtonTempDeleteCur"};
    struct Case
    {
        int source;
        int editPage;
        int viewMode;
        QSet<QString> shown;
    };
    const Case cases[] = {
        {kImageSourceTemplates, 0, ViewEditing, templateView},
        {kImageSourceTemplates, 0, ViewNgAlarm, templateView + QSet<QString>{"pCButtonAutoChange"}},
        {kImageSourceTemplates, 1, ViewEditing,
         {"pComboChangeCamera", "pComboChangeDetect", "pCButtonReturn", "pComboChangeSource", "pCButtonChangeOp",
          "pCButtonDrawRect", "pCButtonDrawCircle", "pCButtonDrawPloygn", "pCButtonDrawHand", "pCButtonCopyArea",
          "pCButtonDeleteROI", "pCButtonDeleteAllROI"}},
        {kImageSourceLive, 0, ViewNgAlarm,
         {"pComboChangeSource", "pComboChangeCamera", "pCButtonAddTemp", "pCButtonNoCheckCur", "pCButtonAutoChange",
          "pCButtonReCheck"}},
        {kImageSourceLive, 0, ViewEditing, {"pComboChangeSource", "pComboChangeCamera", "pCButtonReturn"}},
        {kImageSourceRecentNg, 0, ViewEditing,
         {"pComboChangeSource", "pComboChangeCamera", "pComboChangeDetect", "pCButtonReturn", "pCButtonTempLast",
          "pCButtonTempNext", "pCButtonAddTemp"}},
        {kImageSourceOkRecords, 0, ViewEditing,
         {"pComboChangeSource", "pComboChangeCamera", "pComboChangeDetect", "pCButtonReturn", "pCButtonTempLast",
          "pCButtonTempNext"}},
        {kImageSourceNormal, 0, ViewEditing, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("source %1 page %2 mode %3").arg(c.source).arg(c.editPage).arg(c.viewMode).toStdString());
        gImageSource = c.source;
        page->editPage = c.editPage;
        host.state.viewMode = c.viewMode;
        page->SlotChangePage();
        EXPECT_EQ(visibleControls(), c.shown);
    }
}

TEST_F(EditorPage, OneCameraHasNoAllCamerasChoiceAndAnyChoiceShowsIt)
{
    build(1);
    EXPECT_EQ(page->cameraCombo()->count(), 1);
    for (int source : {0, 1}) {
        SCOPED_TRACE(source);
        gImageSource = source;
        page->SlotChangeCamera(1);
        EXPECT_EQ(host.state.shownCamera, 0);
        EXPECT_FALSE(visibleControls().contains("pComboChangeCamera"));
    }
}

TEST_F(EditorPage, AllCamerasOnlyOnTheLivePicture)
{
    build(3);
    page->SlotChangeSource(1);
    page->SlotChangeCamera(3);
    EXPECT_EQ(host.state.shownCamera, 3) << "the live picture may show every camera";
    page->SlotChangeCamera(7);
    EXPECT_EQ(host.state.shownCamera, 3);

    const int changes = host.changeCammerCalls;
    page->SlotChangeSource(0);
    EXPECT_EQ(host.state.shownCamera, 0) << "templates are shown one camera at a time";
    EXPECT_EQ(page->cameraCombo()->currentIndex(), 0);
    EXPECT_EQ(host.changeCammerCalls, changes + 1);

    page->SlotChangeCamera(3);
    EXPECT_EQ(host.state.shownCamera, 2) << "all cameras in the template view: the last one";
}

// Editing the templates during an alarm needs a login; a refused login
// leaves the live picture, so no region can be changed without one.
TEST_F(EditorPage, RefusedLoginDuringAnAlarmKeepsTheLivePicture)
{
    build(2);
    host.state.viewMode = ViewNgAlarm;
    host.state.shownCamera = 0;
    page->refreshEditing();
    ASSERT_EQ(gImageSource, kImageSourceLive);
    ASSERT_EQ(page->sourceCombo()->currentIndex(), 1);

    host.level = 0;
    page->sourceCombo()->setCurrentIndex(0);
    EXPECT_EQ(gImageSource, kImageSourceLive);
    EXPECT_EQ(page->sourceCombo()->currentIndex(), 1);
    EXPECT_EQ(host.pickerSources, QList<int>{1}) << "the browser shows the live picture again";
    EXPECT_TRUE(host.outputs.isEmpty()) << "the alarm output stays on";
    EXPECT_TRUE(visibleControls().contains("pCButtonReCheck"));

    host.level = 1;
    page->sourceCombo()->setCurrentIndex(0);
    EXPECT_EQ(gImageSource, kImageSourceTemplates);
    EXPECT_EQ(host.outputs, (QList<QPair<int, bool>>{{2, false}}));
    EXPECT_GE(host.commits, 1);
}

TEST_F(EditorPage, DuringAnAlarmEveryPictureButTheLiveOneSwitchesTheAlarmOutputOff)
{
    build(2);
    host.state.viewMode = ViewNgAlarm;
    host.state.shownCamera = 0;
    for (int source : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(source);
        host.outputs.clear();
        host.commits = 0;
        page->SlotChangeSource(source);
        if (source == kImageSourceLive) {
            EXPECT_TRUE(host.outputs.isEmpty());
        } else {
            EXPECT_EQ(host.outputs, (QList<QPair<int, bool>>{{2, false}}));
            EXPECT_EQ(host.commits, 1);
        }
    }
    host.state.viewMode = ViewEditing;
    host.outputs.clear();
    page->SlotChangeSource(2);
    EXPECT_TRUE(host.outputs.isEmpty()) << "outside an alarm the outputs are not touched";
}

TEST(EditorEntry, EditedPositionFollowsTheMachineMode)
{
    struct Case
    {
        int mode;
        int productEnabled;
        int sync;
        int side;
        int current;
        int expected;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1, 1}, {0, 0, 0, 0, 0, 1}, {0, 1, 1, 0, 1, 0},
        {1, 1, 1, 2, 3, 1}, // right cavity edits the left cavity when both follow
        {1, 1, 0, 0, 3, 1}, // first side only
        {1, 1, 0, 1, 0, 2}, // second side only
        {1, 0, 0, 2, 2, 3}, // product off: its cavity
        {2, 1, 0, 2, 7, 0}, // beyond the positions in use
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("mode %1 product %2 sync %3 side %4 current %5")
                         .arg(c.mode).arg(c.productEnabled).arg(c.sync).arg(c.side).arg(c.current).toStdString());
        SysParam p;
        p.machineMode = c.mode;
        p.detectEnable[0] = c.productEnabled;
        p.syncCavityToProduct = c.sync;
        p.sideMode = c.side;
        EXPECT_EQ(DrawRoi::editedPositionOnEntry(c.current, p, c.mode == 0 ? 2 : 4), c.expected);
    }
}

TEST_F(EditorPage, EnteringEditingCopiesTheDetectionRegionsAndShowsTheFirstTemplate)
{
    settings.detectEnable[0] = 0;
    settings.productCheck = 0;
    build(1);
    CammerWidget &v = view(0);
    addRect(*v.pDetectParam, 1, QRect(4, 4, 10, 8));
    addRect(*v.pEditParam, 0, QRect(3, 3, 12, 12)); // an unsaved edit from before
    host.state.curDetect = 0;
    host.state.viewMode = ViewEditing;
    page->refreshEditing();

    EXPECT_EQ(host.edit, 1) << "product check off: the cavity is edited";
    EXPECT_EQ(page->detectCombo()->currentIndex(), 1);
    EXPECT_EQ(host.pickerDetects.last(), 1);
    EXPECT_EQ(gImageSource, kImageSourceTemplates);
    EXPECT_TRUE(v.pEditParam->equals(*v.pDetectParam));
    EXPECT_EQ(v.displayFrame, v.templates[1][0]);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.last(), QString("模板数 1 / 1   %1").arg(gTemplateTime));
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(EditorPage, ProductPositionIsRefusedWhileTheProductCheckIsOff)
{
    build(1);
    settings.productCheck = 0;
    gImageSource = kImageSourceTemplates;
    host.edit = 1;
    page->detectCombo()->setCurrentIndex(1);
    warnings.clear();
    page->SlotChangeDetect(0);
    EXPECT_EQ(warnings, QStringList{uiText(118)});
    EXPECT_EQ(host.edit, 1);
    EXPECT_EQ(page->detectCombo()->currentIndex(), 1);
}

TEST_F(EditorPage, TheFollowingPositionNoteIsShownOncePerRun)
{
    settings.syncCavityToProduct = 1;
    build(1);
    page->SlotChangeSource(0);
    page->SlotChangeDetect(1);
    page->SlotChangeDetect(0);
    page->SlotChangeDetect(1);
    EXPECT_EQ(warnings, QStringList{uiText(119)});
    EXPECT_EQ(host.edit, 1);
}

TEST_F(EditorPage, DrawingToolsGoToTheShownView)
{
    build(2);
    host.state.shownCamera = 1;
    page->SlotChangeSource(0);
    RegionEditor &editor = view(1).regionEditor();
    QToolButton *polygon = page->button("pCButtonDrawPloygn");
    struct Case
    {
        void (DrawROIWidget::*slot)();
        int tool;
        bool freehand;
        int polygonEntry;
    };
    const Case cases[] = {
        {&DrawROIWidget::SlotDrawRect, kToolRectangle, false, 53},
        {&DrawROIWidget::SlotDrawCircle, kToolCircle, false, 53},
        {&DrawROIWidget::SlotDrawPloygn, kToolPolygon, false, 33},
        {&DrawROIWidget::SlotDrawRect, kToolRectangle, false, 53},
        {&DrawROIWidget::SlotDrawHand, kToolPolygon, true, 53},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        editor.setCopyRequest(true);
        (page.get()->*c.slot)();
        EXPECT_EQ(editor.tool(), c.tool);
        EXPECT_FALSE(editor.copyRequested());
        EXPECT_EQ(polygon->text(), uiText(c.polygonEntry));
    }
    page->SlotCopyArea();
    EXPECT_TRUE(editor.copyRequested());
    EXPECT_EQ(editor.tool(), kToolNone);

    // Outside the template view the tools do nothing.
    page->SlotChangeSource(1);
    page->SlotDrawRect();
    EXPECT_EQ(editor.tool(), kToolNone);
}

TEST_F(EditorPage, DeletingRegionsChangesOnlyTheEditorCopyAndKeepsTheIgnorePointsUntilSaved)
{
    build(1);
    CammerWidget &v = view(0);
    addRect(*v.pDetectParam, 0, QRect(2, 2, 8, 8));
    addRect(*v.pDetectParam, 0, QRect(14, 4, 10, 10));
    std::fill(v.ignoreMask[0].begin(), v.ignoreMask[0].end(), 255);
    ASSERT_TRUE(TemplateStore::saveIgnoreMask(v, 0));
    page->refreshEditing();

    page->SlotDeleteROI();
    EXPECT_EQ(warnings, QStringList{uiText(65)}) << "nothing selected";

    v.selectedRegion = 0;
    answer = 0;
    page->SlotDeleteROI();
    EXPECT_EQ(v.pEditParam->regionCount[0], 2) << "declined";
    answer = 1;
    page->SlotDeleteROI();
    EXPECT_EQ(questions, QStringList({uiText(66), uiText(66)}));
    EXPECT_EQ(v.pEditParam->regionCount[0], 1);
    EXPECT_EQ(v.selectedRegion, -1);

    page->SlotDeleteAllROI();
    EXPECT_EQ(questions.last(), uiText(67));
    EXPECT_EQ(v.pEditParam->regionCount[0], 0);
    EXPECT_EQ(v.pDetectParam->regionCount[0], 2) << "detection keeps its regions until the save";

    std::vector<uint8_t> onDisk;
    ASSERT_TRUE(TemplateStore::readIgnoreMaskFile(TemplateStore::ignoreMaskPath(0, 0), kWidth, kHeight, onDisk));
    EXPECT_EQ(std::count(onDisk.begin(), onDisk.end(), 0), 0) << "the ignore points wait for the save";

    answer = 0; // the save is declined: the ignore points stay
    page->SlotSaveData();
    ASSERT_TRUE(TemplateStore::readIgnoreMaskFile(TemplateStore::ignoreMaskPath(0, 0), kWidth, kHeight, onDisk));
    EXPECT_EQ(std::count(onDisk.begin(), onDisk.end(), 0), 0);

    answer = 1;
    page->SlotSaveData();
    EXPECT_EQ(v.pDetectParam->regionCount[0], 0);
    ASSERT_TRUE(TemplateStore::readIgnoreMaskFile(TemplateStore::ignoreMaskPath(0, 0), kWidth, kHeight, onDisk));
    EXPECT_EQ(std::count(onDisk.begin(), onDisk.end(), 0), long(onDisk.size())) << "cleared with the saved edit";
    EXPECT_EQ(std::count(v.ignoreMask[0].begin(), v.ignoreMask[0].end(), 0), long(v.ignoreMask[0].size()));
}

TEST_F(EditorPage, RecordPicturesAreCountedAndBrowsedNewestFirst)
{
    build(1);
    host.edit = 1;
    page->SlotChangeSource(4);
    EXPECT_EQ(status.last(), "NG记录共0张图片");
    EXPECT_EQ(page->recordCount, 0);
    EXPECT_TRUE(page->recordName.isEmpty());

    const QString folder = ImageArchive::folderPath(0, 1, false);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime base = QDateTime::currentDateTime().addSecs(-100);
    for (int i = 0; i < 3; ++i) {
        QImage picture(8, 6, QImage::Format_RGB32);
        picture.fill(QColor(10 * i, 0, 0));
        const QString path = QDir(folder).filePath(QString("ok%1.jpg").arg(i));
        ASSERT_TRUE(picture.save(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(i * 10), QFileDevice::FileModificationTime));
    }
    page->SlotChangeSource(3);
    EXPECT_EQ(page->recordKind, 1);
    EXPECT_EQ(page->recordCamera, 0);
    EXPECT_EQ(page->recordDetect, 1);
    EXPECT_EQ(status.last(), "OK记录共3张图片 当前为第1张 ok2");
    EXPECT_EQ(page->recordImage.size(), QSize(8, 6));

    struct Step
    {
        void (DrawROIWidget::*slot)();
        QString name;
    };
    const Step steps[] = {{&DrawROIWidget::SlotTempLast, "ok0"}, {&DrawROIWidget::SlotTempNext, "ok2"},
                          {&DrawROIWidget::SlotTempNext, "ok1"}};
    for (const Step &s : steps) {
        (page.get()->*s.slot)();
        EXPECT_EQ(page->recordName, s.name);
    }
    page->SlotTempList(0);
    EXPECT_EQ(status.last(), "OK记录共3张图片 当前为第1张 ok2");
    page->SlotTempList(5);
    EXPECT_EQ(page->recordIndex, 0) << "a row beyond the pictures changes nothing";
}

TEST_F(EditorPage, ReturnLeavesEditingOrGoesBackToTheLivePictureOfTheAlarm)
{
    build(2);
    struct Case
    {
        int viewMode;
        bool afterResampling;
        int source;
        int viewModeAfter;
        bool pageShown;
        int backTrains;
    };
    const Case cases[] = {
        {ViewEditing, false, kImageSourceNormal, ViewNormal, false, 0},
        {ViewEditing, true, kImageSourceNormal, ViewNormal, false, 1},
        {ViewNgAlarm, false, kImageSourceLive, ViewNgAlarm, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("mode %1 resampling %2").arg(c.viewMode).arg(c.afterResampling).toStdString());
        host.backTrainCalls = 0;
        host.viewModes.clear();
        host.state.viewMode = c.viewMode;
        host.state.regionEditing = c.afterResampling;
        host.state.shownCamera = 0;
        page->show();
        page->SlotChangeSource(0);
        page->sourceCombo()->setCurrentIndex(0);
        view(0).shownTemplate = 1;
        page->SlotReturn();
        EXPECT_EQ(gImageSource, c.source);
        EXPECT_EQ(host.state.viewMode, c.viewModeAfter);
        EXPECT_EQ(host.viewModes, QList<int>{c.viewModeAfter});
        EXPECT_EQ(page->isVisible(), c.pageShown);
        EXPECT_EQ(host.backTrainCalls, c.backTrains);
        EXPECT_FALSE(host.state.regionEditing);
        EXPECT_EQ(view(0).shownTemplate, 0);
    }
    EXPECT_EQ(host.pickerHides, 3);
}

// With the cavity following the product, the saved set is the one whose
// cavity took the product's regions, in memory, in the editor and on disk.
TEST_F(EditorPage, SavingWithTheCavityFollowingTheProductStoresTheFollowedSet)
{
    settings.syncCavityToProduct = 1;
    build(1);
    CammerWidget &v = view(0);
    page->refreshEditing();
    addRect(*v.pEditParam, 0, QRect(5, 5, 12, 9));
    page->SlotSaveData();

    EXPECT_EQ(questions, QStringList{"是否保存参数的修改？"});
    ASSERT_EQ(v.pDetectParam->regionCount[1], 1);
    EXPECT_EQ(QRect(*v.pDetectParam->region(1, 0)), QRect(5, 5, 12, 9));
    EXPECT_TRUE(v.pEditParam->equals(*v.pDetectParam));
    DetectParam stored(0);
    CameraViewState scratch;
    stored.load(scratch);
    EXPECT_EQ(stored.regionCount[0], 1);
    EXPECT_EQ(stored.regionCount[1], 1);
    ASSERT_EQ(host.records.size(), 1) << "the cavity copy is not an edit of its own";
    EXPECT_TRUE(host.records[0].startsWith(uiText(73).arg(1).arg("成品")));
}

// A vertex drag on the cavity's polygon while a save lets the cavity take
// the product's rectangle: the gesture ends with the save, and the finger's
// next moves change nothing.
TEST_F(EditorPage, SavingDuringAPolygonVertexDragEndsTheDrag)
{
    settings.syncCavityToProduct = 1;
    build(1);
    CammerWidget &v = view(0);
    page->refreshEditing();
    addRect(*v.pEditParam, 0, QRect(5, 5, 12, 9));
    const std::vector<QPoint> triangle = {{4, 4}, {26, 4}, {15, 20}};
    auto polygon = std::make_unique<RePolygon>(int(triangle.size()), triangle.data());
    polygon->normalise();
    v.pEditParam->addRegion(1, std::move(polygon));
    host.edit = 1;
    RegionEditor &editor = v.regionEditor();
    editor.press({15, 10}); // selects the polygon
    editor.release();
    ASSERT_EQ(editor.selectedRegion(), 0);
    editor.press({5, 5});
    ASSERT_EQ(editor.action(), 3) << "a vertex is grabbed";

    page->SlotSaveData();
    ASSERT_EQ(v.pEditParam->shapeType[1][0], kShapeRectangle);
    EXPECT_EQ(editor.action(), 0);
    editor.move({8, 12});
    editor.move({2, 20});
    editor.release();
    EXPECT_EQ(QRect(*v.pEditParam->region(1, 0)), QRect(5, 5, 12, 9));
    EXPECT_TRUE(v.pEditParam->equals(*v.pDetectParam)) << "nothing moved after the save";
}

// A modal message in the middle of a drag ends it with the region's mask
// following what was dragged; the release after the message moves nothing.
TEST_F(EditorPage, AModalDialogEndsTheGestureInProgress)
{
    build(1);
    CammerWidget &v = view(0);
    page->refreshEditing();
    addRect(*v.pEditParam, 0, QRect(5, 5, 12, 9));
    RegionEditor &editor = v.regionEditor();
    struct Case
    {
        const char *name;
        std::function<void()> dialog;
    };
    const Case cases[] = {
        {"message", [] { DialogSeam::warn(QStringLiteral("消息")); }},
        {"question", [] { DialogSeam::ask(QStringLiteral("问题")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.clearSelection();
        const QRect before = *v.pEditParam->region(0, 0);
        editor.press(before.center());
        ASSERT_EQ(editor.action(), 2);
        editor.move(before.center() + QPoint(4, 3));
        c.dialog();
        EXPECT_EQ(editor.action(), 0);
        const QRect moved = *v.pEditParam->region(0, 0);
        EXPECT_EQ(moved, before.translated(4, 3));
        ASSERT_FALSE(v.editRegionMasks[0].empty());
        ASSERT_TRUE(v.editRegionMasks[0].size() == v.pEditParam->region(0, 0)->mask().size());
        const cv::Mat diff = v.editRegionMasks[0] != v.pEditParam->region(0, 0)->mask();
        EXPECT_EQ(cv::countNonZero(diff), 0) << "the mask follows the moved region";
        editor.move(before.center() + QPoint(8, 6));
        editor.release();
        EXPECT_EQ(QRect(*v.pEditParam->region(0, 0)), moved);
    }
}

// A modal window of its own (a keypad, the settings dialog) blocks the view's
// window as the messages do: the gesture under way ends too.
TEST_F(EditorPage, AnyModalWindowEndsTheGestureInProgress)
{
    build(1);
    CammerWidget &v = view(0);
    page->refreshEditing();
    v.show();
    addRect(*v.pEditParam, 0, QRect(5, 5, 12, 9));
    RegionEditor &editor = v.regionEditor();
    editor.press(QRect(5, 5, 12, 9).center());
    ASSERT_EQ(editor.action(), 2);
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.action(), 0);
    modal.hide();
}

} // namespace

TEST_F(EditorPage, CaptionsAndChoicesFitTheHundredPixelColumnInEveryLanguage)
{
    build(2);
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        CurrentLanguage = language;
        page->setFixedSize(100, 2100); // as the side menu holds it
        page->show();
        // The longest English captions the page shows; Chinese ones are shorter.
        page->findChild<QToolButton *>("pCButtonTempLast")->setText(uiText(59));
        page->findChild<QToolButton *>("pCButtonTempNext")->setText(uiText(62));
        page->findChild<QToolButton *>("pCButtonDrawPloygn")->setText(uiText(33));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        for (QToolButton *b : page->findChildren<QToolButton *>()) {
            if (b->parentWidget() != page.get() || b->text().isEmpty())
                continue;
            b->ensurePolished();
            EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 4)
                << b->objectName().toStdString() << " \"" << b->text().toStdString() << "\"";
        }
        for (ComboBox *combo : page->findChildren<ComboBox *>()) {
            for (int i = 0; i < combo->count(); ++i) {
                combo->setCurrentIndex(i);
                EXPECT_LE(QFontMetrics(combo->font()).horizontalAdvance(combo->currentText()), combo->width() - 20)
                    << combo->objectName().toStdString() << " \"" << combo->currentText().toStdString() << "\"";
                EXPECT_LE(QFontMetrics(combo->listView()->font()).horizontalAdvance(combo->itemText(i)),
                          combo->listView()->minimumWidth())
                    << "list of " << combo->objectName().toStdString();
            }
        }
        page->hide();
    }
    CurrentLanguage = 0;
}

TEST_F(EditorPage, ASourceChosenInTheBrowserShowsOnTheSourceCombo)
{
    build(2);
    host.state.viewMode = ViewEditing;
    auto *combo = page->findChild<ComboBox *>("pComboChangeSource");
    for (int source : {4, 2, 0, 3, 1}) {
        SCOPED_TRACE(source);
        page->SlotChangeSource(source); // as the browser's sourceChange calls it
        EXPECT_EQ(combo->currentData().toInt(), source);
        EXPECT_EQ(gImageSource, source);
    }
}
