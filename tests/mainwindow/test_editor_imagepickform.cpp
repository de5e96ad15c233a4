#include "mainwindow/editor/imagepickform.h"

#include "mainwindow/cameras/templatestore.h"
#include "records/imagearchive.h"
#include "workdir.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The four signals of one browser, recorded in the order they came.
struct Spies
{
    explicit Spies(ImagePickForm &form)
        : source(&form, &ImagePickForm::sourceChange), camera(&form, &ImagePickForm::cameraChange),
          detect(&form, &ImagePickForm::detectChange), image(&form, &ImagePickForm::imageChange)
    {
    }
    int total() const { return source.count() + camera.count() + detect.count() + image.count(); }
    QSignalSpy source, camera, detect, image;
};

QList<QAbstractButton *> buttonsOf(const ImagePickForm &form, const char *group)
{
    QButtonGroup *g = form.sourcePanel()->group(QString::fromLatin1(group));
    return g ? g->buttons() : QList<QAbstractButton *>();
}

// Object names of the buttons whose "choose" property is true.
QStringList chosen(const ImagePickForm &form, const char *group)
{
    QStringList names;
    for (QAbstractButton *b : buttonsOf(form, group))
        if (b->property("choose").toBool())
            names << b->objectName();
    return names;
}

QLabel *caption(const ImagePickForm &form, const QString &text)
{
    for (QLabel *label : form.sourcePanel()->findChildren<QLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

class ImagePickFormTest : public ::testing::Test
{
protected:
    // Stands in for the main window: the region editor follows the
    // browser's camera and position signals into these two.
    ImagePickContext context(int cameras, int machineMode)
    {
        ImagePickContext c;
        c.cameraCount = cameras;
        c.machineMode = machineMode;
        c.windowHeight = 1080;
        c.shownCamera = [this] { return shownCamera; };
        c.editedPosition = [this] { return editDetect; };
        return c;
    }

    QStringList listed(const ImagePickForm &form) const { return form.listPanel()->model()->lines(); }

    ScopedWorkDir dir;
    int shownCamera = 0;
    int editDetect = 0;
    const QDateTime base = QDateTime(QDate(2026, 12, 11), QTime(9, 15, 2));
};

TEST_F(ImagePickFormTest, ButtonsCaptionsAndSizes)
{
    struct Case
    {
        const char *name;
        int cameras;
        int machineMode;
        QStringList cameraTexts;
        QStringList detectNames;
        QStringList detectTexts;
    };
    const Case cases[] = {
        {"one camera, standard machine", 1, 0, {"1号相机", "全部相机"}, {"detect_0", "detect_1"}, {"成品检测", "模腔检测"}},
        {"three cameras, two-colour machine",
         3,
         1,
         {"1号相机", "2号相机", "3号相机", "全部相机"},
         {"detect_0", "detect_1", "detect_2", "detect_3"},
         {"左成品检测", "左模腔检测", "右成品检测", "右模腔检测"}},
        {"turntable machine", 2, 2, {"1号相机", "2号相机", "全部相机"},
         {"detect_0", "detect_1", "detect_2", "detect_3"},
         {"左成品检测", "左模腔检测", "右成品检测", "右模腔检测"}},
        {"unknown machine mode", 2, 7, {"1号相机", "2号相机", "全部相机"}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePickForm form(context(c.cameras, c.machineMode));
        EXPECT_EQ(QStringLiteral("pImgForm"), form.objectName());
        EXPECT_EQ(QSize(420, 1020), form.size());
        EXPECT_EQ(QSize(420, 1020), form.minimumSize());
        EXPECT_EQ(QSize(420, 1020), form.maximumSize());
        EXPECT_TRUE(form.isWindow());
        const Qt::WindowFlags flags = form.windowFlags();
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
        EXPECT_EQ(0, form.sourcePanel()->currentSource());
        EXPECT_EQ(0, form.sourcePanel()->currentCamera());
        EXPECT_EQ(0, form.sourcePanel()->currentDetect());
        for (const char *text : {"·图片类型", "·相机", "·检测类型"})
            EXPECT_NE(nullptr, caption(form, QString::fromUtf8(text))) << text;

        QStringList cameraNames;
        for (int i = 0; i < c.cameras; ++i)
            cameraNames << QStringLiteral("camera_btn_%1").arg(i);
        cameraNames << QStringLiteral("camera_btn_all");
        struct Group
        {
            const char *name;
            QStringList objectNames;
            QStringList texts;
        };
        const Group groups[] = {
            {"sourcegroup",
             {"source_temp", "source_ontime", "source_last_ng", "source_record_ok", "source_record_ng"},
             {"模板", "实时画面", "最近NG", "OK记录", "NG记录"}},
            {"cameragroup", cameraNames, c.cameraTexts},
            {"detectgroup", c.detectNames, c.detectTexts},
        };
        for (const Group &g : groups) {
            SCOPED_TRACE(g.name);
            QButtonGroup *group = form.sourcePanel()->group(QString::fromLatin1(g.name));
            ASSERT_NE(nullptr, group);
            const QList<QAbstractButton *> buttons = group->buttons();
            ASSERT_EQ(g.objectNames.size(), buttons.size());
            for (int i = 0; i < buttons.size(); ++i) {
                EXPECT_EQ(g.objectNames[i], buttons[i]->objectName());
                EXPECT_EQ(g.texts[i], buttons[i]->text());
                EXPECT_EQ(i, group->id(buttons[i])) << "the id is the button's place";
                EXPECT_EQ(QSize(120, 40), buttons[i]->size());
                EXPECT_EQ(QVariant(false), buttons[i]->property("choose"));
            }
        }
        EXPECT_EQ(nullptr, form.sourcePanel()->group(QStringLiteral("nogroup")));
        EXPECT_EQ(QStringLiteral("imageInfoListView"), form.listPanel()->view()->objectName());
    }
}

TEST_F(ImagePickFormTest, ListModelIsAPlainListOfStrings)
{
    imageInfoListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setLines({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    EXPECT_EQ(1, reset.count());
    ASSERT_EQ(2, model.rowCount());
    EXPECT_EQ(0, model.rowCount(model.index(0)));
    EXPECT_EQ(QVariant(QStringLiteral("b.jpg")), model.data(model.index(1)));
    for (int role : {int(Qt::EditRole), int(Qt::ToolTipRole), int(Qt::DecorationRole), int(Qt::UserRole)})
        EXPECT_FALSE(model.data(model.index(0), role).isValid()) << role;
    EXPECT_FALSE(model.data(model.index(2)).isValid());
    model.setLines({});
    EXPECT_EQ(0, model.rowCount());
}

TEST_F(ImagePickFormTest, PressesOutsideAGroupDoNothing)
{
    ImagePickForm form(context(2, 0));
    form.clickSource(3);
    form.clickCamera(1);
    form.clickDetect(1);
    Spies spies(form);
    struct Case
    {
        const char *name;
        void (ImagePickForm::*click)(int);
        int n;
    };
    const Case cases[] = {
        {"source 5", &ImagePickForm::clickSource, 5},   {"source -1", &ImagePickForm::clickSource, -1},
        {"camera 3 of 2+1", &ImagePickForm::clickCamera, 3}, {"detect -1", &ImagePickForm::clickDetect, -1},
        {"detect 3 in machine mode 0", &ImagePickForm::clickDetect, 3},
        {"detect 2 in machine mode 0", &ImagePickForm::clickDetect, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (form.*c.click)(c.n);
        EXPECT_EQ(0, spies.total());
        EXPECT_EQ(QStringList{QStringLiteral("source_record_ok")}, chosen(form, "sourcegroup"));
        EXPECT_EQ(QStringList{QStringLiteral("camera_btn_1")}, chosen(form, "cameragroup"));
        EXPECT_EQ(QStringList{QStringLiteral("detect_1")}, chosen(form, "detectgroup"));
        EXPECT_EQ(3, form.sourcePanel()->currentSource());
        EXPECT_EQ(1, form.sourcePanel()->currentCamera());
        EXPECT_EQ(1, form.sourcePanel()->currentDetect());
    }
}

TEST_F(ImagePickFormTest, EveryPressHighlightsOneButtonEmitsAndRefills)
{
    ImagePickForm form(context(2, 1));
    EXPECT_TRUE(chosen(form, "sourcegroup").isEmpty()) << "nothing is highlighted before a press";
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(1, 2, true) + QStringLiteral("/3_2026-12-11_09.15.02.jpg"), base));
    Spies spies(form);

    form.clickSource(4);
    EXPECT_EQ(QList<QVariant>{4}, spies.source.takeFirst());
    EXPECT_TRUE(listed(form).isEmpty()) << "camera 0, position 0: no NG pictures";
    form.clickCamera(1);
    EXPECT_EQ(QList<QVariant>{1}, spies.camera.takeFirst());
    EXPECT_TRUE(listed(form).isEmpty());
    form.clickDetect(2);
    EXPECT_EQ(QList<QVariant>{2}, spies.detect.takeFirst());
    EXPECT_EQ(QStringList{QStringLiteral("3_2026-12-11_09.15.02.jpg")}, listed(form));

    // A press on the button already chosen is a press all the same.
    form.clickDetect(2);
    EXPECT_EQ(QList<QVariant>{2}, spies.detect.takeFirst());
    form.clickDetect(0);
    EXPECT_EQ(QStringList{QStringLiteral("detect_0")}, chosen(form, "detectgroup"));
    EXPECT_EQ(QStringList{QStringLiteral("source_record_ng")}, chosen(form, "sourcegroup"));
    EXPECT_EQ(QStringList{QStringLiteral("camera_btn_1")}, chosen(form, "cameragroup"));
    EXPECT_TRUE(listed(form).isEmpty());

    // The recent-NG source lists nothing, whatever lies in the archive.
    form.clickDetect(2);
    form.clickSource(2);
    EXPECT_TRUE(listed(form).isEmpty());
    EXPECT_FALSE(form.listPanel()->isHidden());
}

TEST_F(ImagePickFormTest, LiveSourceHidesPositionsAndListUntilAnotherSource)
{
    ImagePickForm form(context(2, 0));
    form.show();
    const QString ok = ImageArchive::folderPath(1, 1, false);
    ASSERT_TRUE(writeFileAt(ok + QStringLiteral("/2026-12-11_09.15.02.jpg"), base));
    ASSERT_TRUE(writeFileAt(ok + QStringLiteral("/2026-12-11_09.17.40.jpg"), base.addSecs(158)));
    ASSERT_TRUE(writeFileAt(ok + QStringLiteral("/1_2026-12-11_09.16.00.jpg"), base.addSecs(58)));
    form.clickCamera(1);
    form.clickDetect(1);

    auto hiddenParts = [&form] {
        QStringList hidden;
        for (QAbstractButton *b : buttonsOf(form, "detectgroup"))
            if (b->isHidden())
                hidden << b->objectName();
        if (caption(form, QStringLiteral("·检测类型"))->isHidden())
            hidden << QStringLiteral("caption");
        if (form.listPanel()->isHidden())
            hidden << QStringLiteral("list");
        return hidden;
    };

    form.clickSource(1);
    EXPECT_EQ((QStringList{"detect_0", "detect_1", "caption", "list"}), hiddenParts());
    EXPECT_TRUE(listed(form).isEmpty());
    for (const char *name : {"source_temp", "camera_btn_0"})
        EXPECT_TRUE(form.findChild<QAbstractButton *>(QString::fromLatin1(name))->isVisible()) << name;

    form.clickCamera(0);
    form.clickCamera(1);
    EXPECT_EQ(4, hiddenParts().size()) << "other presses keep the live layout";

    form.clickSource(3);
    EXPECT_TRUE(hiddenParts().isEmpty());
    EXPECT_TRUE(form.listPanel()->view()->isVisible());
    const QStringList newestFirst = {QStringLiteral("2026-12-11_09.17.40.jpg"), QStringLiteral("1_2026-12-11_09.16.00.jpg"),
                                     QStringLiteral("2026-12-11_09.15.02.jpg")};
    EXPECT_EQ(newestFirst, listed(form));
}

TEST_F(ImagePickFormTest, AllCamerasShownFindsNoArchiveFolder)
{
    const int cameras = 2;
    for (int c = 0; c < cameras; ++c) {
        ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(c, 0, false) + QStringLiteral("/a.jpg"), base));
        ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(c, 0, true) + QStringLiteral("/b.jpg"), base));
    }

    ImagePickForm form(context(cameras, 0));
    Spies spies(form);
    shownCamera = cameras;
    form.clickSource(3);
    form.clickCamera(shownCamera);
    EXPECT_EQ(QStringList{QStringLiteral("camera_btn_all")}, chosen(form, "cameragroup"));
    EXPECT_EQ(QList<QVariant>{cameras}, spies.camera.takeFirst());
    EXPECT_TRUE(listed(form).isEmpty());
    form.clickSource(4);
    EXPECT_TRUE(listed(form).isEmpty());
    form.clickCamera(1);
    EXPECT_EQ(QStringList{QStringLiteral("b.jpg")}, listed(form));
}

TEST_F(ImagePickFormTest, TemplatesFollowTheWindowAsTheEditorUpdatesIt)
{
    for (int slot = 0; slot < 12; ++slot)
        ASSERT_TRUE(writeFileAt(TemplateStore::templatePath(1, 1, slot), base.addSecs(slot)));
    ASSERT_TRUE(writeFileAt(TemplateStore::templatePath(0, 0, 0), base));

    ImagePickForm form(context(2, 0));
    // The region editor takes the new camera and position before the
    // browser refills its list.
    QObject::connect(&form, &ImagePickForm::cameraChange, [this](int c) { shownCamera = c; });
    QObject::connect(&form, &ImagePickForm::detectChange, [this](int d) { editDetect = d; });

    form.clickSource(0);
    EXPECT_EQ(QStringList{QStringLiteral("template0.bmp 2026-12-11 09.15.02")}, listed(form));
    form.clickCamera(1);
    EXPECT_TRUE(listed(form).isEmpty()) << "camera 2, position 1 has no folder";
    form.clickDetect(1);
    QStringList names;
    for (const QString &line : listed(form))
        names << line.section(QLatin1Char(' '), 0, 0);
    const QStringList expected = {"template0.bmp", "template1.bmp", "template10.bmp", "template11.bmp",
                                  "template2.bmp", "template3.bmp", "template4.bmp",  "template5.bmp",
                                  "template6.bmp", "template7.bmp", "template8.bmp",  "template9.bmp"};
    EXPECT_EQ(expected, names);
    EXPECT_EQ(QStringLiteral("template11.bmp 2026-12-11 09.15.13"), listed(form).at(3));
}

TEST_F(ImagePickFormTest, APressedTemplateRowGivesTheSlotOfItsFile)
{
    // Slot 3 deleted, slot 10 from a larger setting, a stray file without a
    // number: name order makes the rows 0 1 10 2 X, which are not slots.
    for (int slot : {0, 1, 2, 10})
        ASSERT_TRUE(writeFileAt(TemplateStore::templatePath(0, 0, slot), base));
    ASSERT_TRUE(writeFileAt(TemplateStore::folderPath(0, 0) + QStringLiteral("/templateX.bmp"), base));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 0, true) + QStringLiteral("/new.jpg"), base.addSecs(9)));
    ASSERT_TRUE(writeFileAt(ImageArchive::folderPath(0, 0, true) + QStringLiteral("/old.jpg"), base));
    ImagePickForm form(context(1, 0));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    Spies spies(form);
    QListView *view = form.listPanel()->view();

    struct Case
    {
        int source;
        int row;
        int emitted; // -1: nothing
    };
    const Case cases[] = {{0, 0, 0}, {0, 2, 10}, {0, 3, 2}, {0, 4, -1}, {4, 1, 1}, {4, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("source %1 row %2").arg(c.source).arg(c.row).toStdString());
        form.clickSource(c.source);
        spies.source.clear();
        const QRect rect = view->visualRect(view->model()->index(c.row, 0));
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        if (c.emitted < 0) {
            EXPECT_EQ(0, spies.image.count());
        } else {
            ASSERT_EQ(1, spies.image.count());
            EXPECT_EQ(QList<QVariant>{c.emitted}, spies.image.takeFirst());
        }
        EXPECT_EQ(0, spies.total());
    }
}

TEST(ImagePickFormSlots, SlotNumberFromATemplateLine)
{
    const std::pair<const char *, int> cases[] = {
        {"template12.bmp 2026-12-11 09.15.02", 12},
        {"Template3.BMP 2026-12-11 09.15.02", 3},
        {"template0.bmp", 0},
        {"templateX.bmp 2026-12-11 09.15.02", -1},
        {"template.bmp 2026-12-11 09.15.02", -1},
        {"template3a.bmp 2026-12-11 09.15.02", -1},
        {"template99999999999.bmp 2026-12-11 09.15.02", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.second, ImagePickForm::templateSlotOf(QString::fromUtf8(c.first))) << c.first;
}

} // namespace
