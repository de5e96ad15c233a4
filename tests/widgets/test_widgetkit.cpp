// The small widget kit and the dialog frame and style helpers.
#include "kitfixture.h"

#include "widgets/ccompdialogframe.h"
#include "widgets/framestyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>

class WidgetKit : public KitTest
{
};

TEST_F(WidgetKit, ColorButtonIsRedOnlyForColourOne)
{
    const struct
    {
        int colour;
        const char *background;
    } cases[] = {{0, "#2687F2"}, {1, "#F24C3F"}, {2, "#2687F2"}, {-1, "#2687F2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colour);
        ColorButton button(QStringLiteral("+ 1"), nullptr, c.colour);
        EXPECT_EQ(button.text(), QStringLiteral("+ 1"));
        EXPECT_TRUE(button.styleSheet().startsWith(QStringLiteral("QPushButton{background-color: %1;").arg(c.background)));
        EXPECT_TRUE(button.styleSheet().contains(
            QStringLiteral("QPushButton:pressed{background-color: rgba(38, 135, 242, 0.5);color: white;}")));
    }
}

TEST_F(WidgetKit, CustomButtonIsCheckableBlueWhenChecked)
{
    customButton button;
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.styleSheet().startsWith(QStringLiteral("QPushButton:checked{background-color: #2687F2;")));
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("QPushButton:!checked{background-color: #F24C3F;")));
}

TEST_F(WidgetKit, ComboBoxIgnoresTheWheelAndReportsEveryPressOnce)
{
    QWidget window;
    window.resize(400, 300);
    auto *combo = new ComboBox(&window);
    combo->setGeometry(10, 10, 200, 40);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo->setCurrentIndex(1);
    ASSERT_TRUE(showActive(&window));
    EXPECT_EQ(combo->focusPolicy(), Qt::NoFocus);
    EXPECT_NE(qobject_cast<QListView *>(combo->view()), nullptr);

    for (int delta : {120, -120, 360, -360}) {
        SCOPED_TRACE(delta);
        QWheelEvent wheel(QPointF(20, 20), combo->mapToGlobal(QPoint(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &wheel);
        EXPECT_EQ(combo->currentIndex(), 1);
    }

    QSignalSpy clicked(combo, &ComboBox::clicked);
    for (int press = 1; press <= 3; ++press) {
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        combo->hidePopup();
        EXPECT_EQ(clicked.count(), press);
    }
    EXPECT_EQ(combo->currentIndex(), 1);
}

TEST_F(WidgetKit, ComboStyleAndFontReachTheItemView)
{
    ComboBox combo;
    applyComboStyle(&combo, 50);
    EXPECT_EQ(combo.styleSheet(),
              QStringLiteral("QComboBox{background-color:white;border-radius:4px;border:none;}"
                             "QComboBox::drop-down{width:30px;height:50;border-style:none;}"
                             "QComboBox::down-arrow{width:15px;height:12px;image:url(:/down-arrow.png);}"
                             "QComboBox QAbstractItemView::item{height:50px;background-color: white;}"
                             "QComboBox QAbstractItemView::item:hover{color: black;}"
                             "QComboBox QAbstractItemView::item:selected{color: black;}"
                             "QComboBox::tab-bar{border-width:0px;}"));
    const QFont font(QStringLiteral("SimHei"), 17);
    applyComboFont(&combo, font);
    for (const QFont &set : {combo.listView()->font(), combo.font()}) {
        EXPECT_EQ(set.family(), font.family());
        EXPECT_EQ(set.pointSize(), 17);
    }
    EXPECT_FALSE(QPixmap(QStringLiteral(":/down-arrow.png")).isNull());
}

TEST_F(WidgetKit, AutoRepeatStartsAfter300AndRepeatsEvery50)
{
    QPushButton button;
    setButtonAutoRepeat(&button);
    EXPECT_TRUE(button.autoRepeat());
    EXPECT_EQ(button.autoRepeatDelay(), 300);
    EXPECT_EQ(button.autoRepeatInterval(), 50);
}

TEST_F(WidgetKit, DialogStyleSheetIsExactlyThe2595CharacterText)
{
    QWidget widget;
    applyDialogStyle(&widget, QString());
    const QString sheet = widget.styleSheet();
    EXPECT_EQ(sheet.size(), 2595);
    EXPECT_EQ(sheet.count(QLatin1Char('{')), 34);
    EXPECT_TRUE(sheet.startsWith(QStringLiteral("QWidget{background-color: #1E1E1E;outline:0px;border:none;}")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("QScrollBar::handle:vertical{background:#B7B7B7;border-radius:7px;"
                                              "min-height:80px}QScrollBar::handle:vertical:hover")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("}QCheckBox::indicator::checked {width: 24px;height: 24px;"
                                              "image: url(:/Checked.png);}")));
    EXPECT_TRUE(sheet.endsWith(QStringLiteral("QLineEdit:focus{background:white;color:black;}")));
    EXPECT_FALSE(sheet.contains(QLatin1Char('\n')));

    applyDialogStyle(&widget, QStringLiteral("QLabel#x{color:red;}"));
    EXPECT_EQ(widget.styleSheet(), dialogStyleSheet() + QStringLiteral("QLabel#x{color:red;}"));
}

TEST_F(WidgetKit, TabStyleMakesDialogAndTabsSeeThrough)
{
    QWidget dialog;
    QWidget tabs;
    applyTabStyle(&dialog, &tabs);
    EXPECT_TRUE(dialog.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(dialog.styleSheet(), QStringLiteral("QWidget#titleBar{background-color: transparent;outline: 0px;}"
                                                  "QLabel{color: transparent;}QPushButton#okBtn{"
                                                  "background-color: transparent;color: transparent;}"));
    EXPECT_TRUE(tabs.styleSheet().startsWith(QStringLiteral("QTabWidget::pane{border: none;")));
}

TEST_F(WidgetKit, ColorTextWrapsInAFontSpan)
{
    EXPECT_EQ(colorText(QStringLiteral("red"), QStringLiteral("NG")),
              QStringLiteral("<font style='color:red;'>NG</font>"));
}

TEST_F(WidgetKit, LineEditStyleColoursTheFocusBorderByIndex)
{
    const char *colours[] = {"#34495E", "#1ABC9C", "#3498DB", "#E74C3C"};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        QLineEdit edit;
        C_Type_COM::setLineEditStyle(&edit, index);
        EXPECT_EQ(edit.styleSheet(),
                  QStringLiteral("QLineEdit{border-style:none;padding:1px;border-radius:5px;border:2px solid #DCE4EC;}"
                                 "QLineEdit:focus{border:2px solid %1;}")
                      .arg(colours[index]));
    }
    for (int index : {-1, 4, 100}) {
        SCOPED_TRACE(index);
        QLineEdit edit;
        edit.setStyleSheet(QStringLiteral("x{}"));
        C_Type_COM::setLineEditStyle(&edit, index);
        EXPECT_EQ(edit.styleSheet(), QStringLiteral("x{}"));
    }
}

TEST_F(WidgetKit, CameraButtonRowIdsAndAllCamerasButton)
{
    for (int cameras : {1, 4, 8}) {
        SCOPED_TRACE(cameras);
        MultipleBtnGroup row(cameras);
        auto *group = row.findChild<QButtonGroup *>(QStringLiteral("btnGroup"));
        ASSERT_NE(group, nullptr);
        const int expected = cameras > 1 ? cameras + 1 : 1;
        ASSERT_EQ(group->buttons().size(), expected);
        for (int i = 0; i < cameras; ++i) {
            QAbstractButton *button = group->button(i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QStringLiteral("相机%1").arg(i + 1));
            EXPECT_EQ(button->objectName(), QStringLiteral("button%1").arg(i));
            EXPECT_EQ(button->size(), QSize(80, 40));
        }
        QAbstractButton *all = group->button(MultipleBtnGroup::kAllCamerasId);
        if (cameras > 1) {
            ASSERT_NE(all, nullptr);
            EXPECT_EQ(all->text(), QStringLiteral("所有相机"));
            EXPECT_EQ(MultipleBtnGroup::kAllCamerasId, -2);
        } else {
            EXPECT_EQ(all, nullptr);
        }
    }
}

TEST_F(WidgetKit, DisableGroupButtonGrowsByAQuarterAndDisables)
{
    const struct
    {
        QSize before, after;
    } cases[] = {{{80, 40}, {100, 50}}, {{81, 41}, {101, 51}}, {{82, 42}, {103, 53}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before.width());
        MultipleBtnGroup row(3);
        auto *button = row.findChild<QPushButton *>(QStringLiteral("button1"));
        button->setFixedSize(c.before);
        disableGroupButton(&row, 1);
        EXPECT_EQ(button->size(), c.after);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(row.findChild<QPushButton *>(QStringLiteral("button0"))->isEnabled());
    }
    MultipleBtnGroup row(2);
    disableGroupButton(&row, 7); // no such camera: nothing happens
    disableGroupButton(nullptr, 0);
    for (QPushButton *button : row.findChildren<QPushButton *>())
        EXPECT_TRUE(button->isEnabled());
}

class FrameWithCount : public CComp_DialogFrame
{
public:
    using CComp_DialogFrame::CComp_DialogFrame;
    int accepted = 0;
    void acceptDialog() override
    {
        ++accepted;
        CComp_DialogFrame::acceptDialog();
    }
};

TEST_F(WidgetKit, DialogFrameLogsItsTitleAndAcceptsOnPress)
{
    LogCapture log(LogCapture::Format::Plain);
    FrameWithCount frame(QStringLiteral("系统设置"));
    EXPECT_EQ(log.lines().count(QStringLiteral("open dialog:系统设置")), 1);
    EXPECT_EQ(frame.minimumSize(), QSize(1000, 800));
    EXPECT_TRUE(frame.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(frame.titleBar()->objectName(), QStringLiteral("titleBar"));
    EXPECT_EQ(frame.titleBar()->height(), 60);
    EXPECT_EQ(frame.titleLabel()->text(), QStringLiteral("系统设置"));
    EXPECT_EQ(frame.contentWidget()->objectName(), QStringLiteral("contentWgt"));
    auto *ok = frame.findChild<QPushButton *>(QStringLiteral("okBtn"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("确定"));
    EXPECT_EQ(ok->size(), QSize(120, 60));

    frame.resize(1000, 800);
    ASSERT_TRUE(showActive(&frame));
    EXPECT_GT(ok->x(), frame.titleLabel()->x());
    QTest::mousePress(ok, Qt::LeftButton);
    EXPECT_EQ(frame.accepted, 1); // on press, before release
    EXPECT_EQ(frame.result(), QDialog::Accepted);
    EXPECT_FALSE(frame.isVisible());
    QTest::mouseRelease(ok, Qt::LeftButton);
    EXPECT_EQ(frame.accepted, 1);
}
