#include "widgets/dialogbuttons.h"
#include "widgets/dialoghandlers.h"
#include "widgets/dialogpaint.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "widgets/tipbox.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct ScreenSize
{
    ScreenSize(int w, int h) : oldW(gScreenWidth), oldH(gScreenHeight) { gScreenWidth = w; gScreenHeight = h; }
    ~ScreenSize() { gScreenWidth = oldW; gScreenHeight = oldH; }
    int oldW, oldH;
};

// Restores whatever handlers a test replaced.
struct SeamGuard
{
    DialogSeam::WarnHandler warn = DialogSeam::setWarnHandler(nullptr);
    DialogSeam::AskHandler ask = DialogSeam::setAskHandler(nullptr);
    DialogSeam::WarnHandler inform = DialogSeam::setInformHandler(nullptr);
    ~SeamGuard()
    {
        DialogSeam::setWarnHandler(warn);
        DialogSeam::setAskHandler(ask);
        DialogSeam::setInformHandler(inform);
    }
};

QList<QPushButton *> buttonsOf(QWidget *w)
{
    return w->findChildren<QPushButton *>();
}

// Runs f once a modal dialog is up, from inside its own loop.
void whenModal(std::function<void(QWidget *)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        f(modal);
    });
}

} // namespace

TEST(Warnbox, CentredFramelessWithCloseButtonTopRight)
{
    ScreenSize screen(1920, 1080);
    Warnbox box;
    EXPECT_EQ(box.geometry(), QRect(660, 330, 600, 420));
    EXPECT_EQ(box.closeButton()->geometry(), QRect(540, 0, 60, 60));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::CustomizeWindowHint));
}

TEST(Warnbox, CloseButtonEndsExecWithZero)
{
    ScreenSize screen(1024, 768);
    Warnbox box;
    box.setText("text");
    whenModal([](QWidget *w) {
        auto *b = static_cast<Warnbox *>(w);
        QTest::mouseClick(b->closeButton(), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), 0);
    EXPECT_FALSE(box.isVisible());
}

TEST(Warnbox, SetTextOnScreenWaitsForTheNextPaint)
{
    Warnbox box;
    box.setText("first");
    box.show();
    box.setText("second");
    EXPECT_EQ(box.text(), "second");
    EXPECT_TRUE(box.isVisible());
}

TEST(Warnbox, PaintsTitleBarAndBody)
{
    initWidgetResources();
    ScreenSize screen(1920, 1080);
    Warnbox box;
    box.setText("系统参数文件错误");
    const QImage image = box.grab().toImage();
    EXPECT_EQ(QColor(image.pixel(5, 5)), QColor("#353D45"));
    EXPECT_EQ(QColor(image.pixel(5, 400)), QColor("#262E34"));
    // The warning picture sits in the middle of the body.
    EXPECT_NE(QColor(image.pixel(285, 185)), QColor("#262E34"));
}

struct TipboxCase
{
    int buttons, width, height;
    QList<QRect> expected; // Cancel before OK when both exist
};

class TipboxLayout : public testing::TestWithParam<TipboxCase> {};

TEST_P(TipboxLayout, PlacesItsButtons)
{
    ScreenSize screen(1920, 1080);
    const TipboxCase c = GetParam();
    tipbox box(c.buttons, nullptr, c.width, c.height);
    EXPECT_EQ(box.geometry(), QRect(960 - c.width / 2, 540 - c.height / 2, c.width, c.height));
    QList<QRect> rects;
    for (QPushButton *b : box.findChildren<cancelbtn *>())
        rects << b->geometry();
    for (QPushButton *b : box.findChildren<okbtn *>())
        rects << b->geometry();
    EXPECT_EQ(rects, c.expected);
    EXPECT_EQ(buttonsOf(&box).size(), c.expected.size());
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TipboxLayout,
    testing::Values(TipboxCase{0, 600, 420, {}},
                    TipboxCase{1, 600, 420, {QRect(233, 330, 135, 60)}},
                    TipboxCase{2, 600, 420, {QRect(150, 330, 135, 60), QRect(315, 330, 135, 60)}},
                    TipboxCase{3, 800, 500, {QRect(333, 370, 135, 60)}},
                    TipboxCase{2, 1920, 1080, {QRect(810, 660, 135, 60), QRect(975, 660, 135, 60)}}));

TEST(Tipbox, OkAnswersOneCancelZero)
{
    for (const auto &[which, expected] : {std::pair{"ok", 1}, std::pair{"cancel", 0}}) {
        SCOPED_TRACE(which);
        tipbox box(2, nullptr, 600, 420);
        const QString want = which;
        whenModal([want](QWidget *w) {
            if (want == "ok")
                QTest::mouseClick(w->findChild<okbtn *>(), Qt::LeftButton);
            else
                QTest::mouseClick(w->findChild<cancelbtn *>(), Qt::LeftButton);
        });
        EXPECT_EQ(box.exec(), expected);
    }
}

// A caller may pass its page as parent; the dialog must still be a window
// of its own, modal while exec() runs, not a child painted into the page.
TEST(MessageDialogs, WithAParentTheyStayModalWindows)
{
    ScreenSize screen(1024, 768);
    QWidget page;
    page.resize(1024, 768);
    page.show();
    struct Case
    {
        const char *name;
        std::function<QDialog *(QWidget *)> make;
    };
    const Case cases[] = {
        {"Warnbox", [](QWidget *parent) { return new Warnbox(parent); }},
        {"tipbox OK", [](QWidget *parent) { return new tipbox(1, parent, 600, 420); }},
        {"tipbox OK and Cancel", [](QWidget *parent) { return new tipbox(2, parent, 600, 420); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> box(c.make(&page));
        EXPECT_EQ(box->windowType(), Qt::Dialog);
        EXPECT_TRUE(box->isWindow());
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box->parentWidget(), &page);

        QWidget *modal = nullptr;
        bool windowWhileShown = false;
        QDialog *raw = box.get();
        // Ends the dialog whatever it turned out to be, so a fault cannot hang.
        QTimer::singleShot(0, [&modal, &windowWhileShown, raw] {
            modal = QApplication::activeModalWidget();
            windowWhileShown = raw->isWindow() && raw->isVisible();
            raw->done(7);
        });
        EXPECT_EQ(box->exec(), 7);
        EXPECT_EQ(modal, raw) << "the dialog blocks the page while it asks";
        EXPECT_TRUE(windowWhileShown);
    }
}

TEST(DialogButtons, FixedTextsAndStyles)
{
    okbtn ok;
    cancelbtn cancel;
    EXPECT_EQ(ok.text(), "确定");
    EXPECT_EQ(cancel.text(), "取消");
    EXPECT_TRUE(ok.styleSheet().contains("#2687F2"));
    EXPECT_TRUE(cancel.styleSheet().contains("#F24C3F"));
}

TEST(PopupFlags, StayOnTopOnlyWhenAsked)
{
    QWidget w;
    setPopupWindowFlags(&w, false);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    setPopupWindowFlags(&w, true);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(PopupFlags, ADialogWithAParentStaysAWindow)
{
    QWidget page;
    Warnbox box(&page);
    setPopupWindowFlags(&box, true);
    EXPECT_EQ(box.windowType(), Qt::Dialog);
    EXPECT_TRUE(box.isWindow());
}

TEST(DialogHandlers, StartUpMessageShowsWithoutBlocking)
{
    SeamGuard guard;
    installDialogHandlers();
    // No event loop runs here, as during start-up.
    DialogSeam::warn("系统参数文件错误，请还原\n参数组或联系供应商！");
    Warnbox *shown = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *b = qobject_cast<Warnbox *>(w); b && b->isVisible())
            shown = b;
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), "系统参数文件错误，请还原\n参数组或联系供应商！");
    EXPECT_FALSE(shown->isModal());
    EXPECT_TRUE(shown->testAttribute(Qt::WA_DeleteOnClose));
    shown->acceptDialog();
}

TEST(DialogHandlers, MessagesInsideTheEventLoopAreModal)
{
    SeamGuard guard;
    installDialogHandlers();
    bool wasModal = false;
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        whenModal([&](QWidget *w) {
            wasModal = qobject_cast<Warnbox *>(w) != nullptr;
            static_cast<Warnbox *>(w)->acceptDialog();
        });
        DialogSeam::warn("later message");
        loop.quit();
    });
    loop.exec();
    EXPECT_TRUE(wasModal);
}

TEST(DialogHandlers, QuestionsReturnTheOperatorsAnswer)
{
    SeamGuard guard;
    installDialogHandlers();
    whenModal([](QWidget *w) {
        auto *box = qobject_cast<tipbox *>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "clear?");
        EXPECT_EQ(box->size(), QSize(600, 420));
        QTest::mouseClick(box->findChild<okbtn *>(), Qt::LeftButton);
    });
    EXPECT_EQ(DialogSeam::ask("clear?"), 1);
}

TEST(DialogHandlers, AnInformingMessageHasAnOkButtonThatEndsIt)
{
    SeamGuard guard;
    installDialogHandlers();
    bool hadOk = false;
    bool hadCancel = true;
    whenModal([&](QWidget *w) {
        auto *box = qobject_cast<tipbox *>(w);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QString::fromUtf8("请点击\"确定\"退出"));
        EXPECT_EQ(box->size(), QSize(600, 420));
        auto *ok = box->findChild<okbtn *>();
        hadOk = ok && ok->isVisible();
        hadCancel = box->findChild<cancelbtn *>() != nullptr;
        if (ok)
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    DialogSeam::inform(QString::fromUtf8("请点击\"确定\"退出"));
    EXPECT_TRUE(hadOk);
    EXPECT_FALSE(hadCancel);
}

TEST(DialogHandlers, TestsAnswerThroughTheSeam)
{
    SeamGuard guard;
    QStringList warned;
    DialogSeam::setWarnHandler([&](const QString &t, QWidget *) { warned << t; });
    DialogSeam::setAskHandler([](const QString &, QWidget *) { return 1; });
    DialogSeam::warn("a");
    EXPECT_EQ(DialogSeam::ask("b"), 1);
    EXPECT_EQ(warned, QStringList{"a"});
}

TEST(DialogHandlers, SimHeiHasASubstitute)
{
    installFontSubstitutes();
    EXPECT_TRUE(QFont::substitutes("SimHei").contains("WenQuanYi Zen Hei", Qt::CaseInsensitive));
}
