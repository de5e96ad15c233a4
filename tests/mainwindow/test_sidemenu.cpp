// The side menu: pages by view mode, the buttons' forwarding, the logo read
// on every show.
#include "mainwindow/sidemenu/menubtnwidget.h"
#include "workdir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

TEST(SideMenu, PagesFollowTheViewMode)
{
    MenuBtnWidget menu;
    const struct { int mode, page; } cases[] = {{2, 1}, {1, 1}, {0, 0}, {1, 0}, {3, 1}, {7, 1}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        menu.showPage(c.mode);
        EXPECT_EQ(menu.stack()->currentIndex(), c.page);
    }
    EXPECT_EQ(menu.mainPage()->objectName(), "_Main_MenuBtn");
    EXPECT_EQ(menu.editorPage()->objectName(), "_DrawROI_MenuBtn");
}

TEST(SideMenu, ButtonsForwardTheirClicks)
{
    Main_MenuBtnWidget page;
    QSignalSpy manual(&page, &Main_MenuBtnWidget::manualTrigClicked);
    QSignalSpy settings(&page, &Main_MenuBtnWidget::systemParaClicked);
    page.findChild<QAbstractButton *>("pBtnCavityManual")->click();
    page.findChild<QAbstractButton *>("pBtnProductManual")->click();
    page.findChild<QAbstractButton *>("pBtnSetSystem")->click();
    ASSERT_EQ(manual.count(), 2);
    EXPECT_EQ(manual[0][0].toInt(), 1);
    EXPECT_EQ(manual[1][0].toInt(), 0);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(page.findChild<QAbstractButton *>("pBtnStatistics")->text(), "生产统计");
}

TEST(SideMenu, LogoReadOnEveryShowAndMissingFileLeavesNoIcon)
{
    ScopedWorkDir dir;
    MenuBtnWidget menu;
    menu.resize(100, 1000);
    menu.show();
    EXPECT_TRUE(menu.mainPage()->logoButton()->icon().isNull());
    menu.hide();
    QDir().mkpath("logo");
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::yellow);
    ASSERT_TRUE(logo.save("logo/logo.png"));
    menu.show();
    EXPECT_FALSE(menu.mainPage()->logoButton()->icon().isNull());
    EXPECT_EQ(menu.mainPage()->logoButton()->iconSize(), menu.mainPage()->logoButton()->size());
}

TEST(SideMenu, LogoFollowsItsStripWhenTheMenuIsResizedAfterTheShow)
{
    ScopedWorkDir dir;
    QDir().mkpath("logo");
    QImage logo(20, 10, QImage::Format_RGB32);
    logo.fill(Qt::yellow);
    ASSERT_TRUE(logo.save("logo/logo.png"));
    MenuBtnWidget menu;
    menu.resize(100, 600);
    menu.show();
    QApplication::processEvents();
    menu.resize(100, 1000);
    QApplication::processEvents();
    QPushButton *button = menu.mainPage()->logoButton();
    EXPECT_EQ(button->iconSize(), button->size());
    EXPECT_GT(button->height(), 80) << "the strip takes the height the six buttons leave";
}
