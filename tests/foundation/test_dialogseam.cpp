#include "foundation/dialogseam.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Shown
{
    QString text;
    QWidget *parent;
    QThread *thread;
};

// Installs recording handlers for the lifetime of a test.
class SeamRecorder
{
public:
    SeamRecorder()
    {
        m_previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *parent) {
            warned.push_back({text, parent, QThread::currentThread()});
        });
        m_previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *parent) {
            asked.push_back({text, parent, QThread::currentThread()});
            return 1;
        });
    }
    ~SeamRecorder()
    {
        DialogSeam::setWarnHandler(m_previousWarn);
        DialogSeam::setAskHandler(m_previousAsk);
    }
    std::vector<Shown> warned;
    std::vector<Shown> asked;

private:
    DialogSeam::WarnHandler m_previousWarn;
    DialogSeam::AskHandler m_previousAsk;
};

} // namespace

TEST(DialogSeam, OnTheGuiThreadHandlersAnswerAtOnce)
{
    SeamRecorder seam;
    DialogSeam::warn("now");
    EXPECT_EQ(DialogSeam::ask("sure?"), 1);
    ASSERT_EQ(seam.warned.size(), 1u);
    EXPECT_EQ(seam.warned[0].text, "now");
    ASSERT_EQ(seam.asked.size(), 1u);
}

TEST(DialogSeam, WithoutHandlersQuestionsAreCancelled)
{
    const auto previousAsk = DialogSeam::setAskHandler(nullptr);
    const auto previousWarn = DialogSeam::setWarnHandler(nullptr);
    DialogSeam::warn("nobody listens");
    EXPECT_EQ(DialogSeam::ask("anyone?"), 0);
    DialogSeam::setAskHandler(previousAsk);
    DialogSeam::setWarnHandler(previousWarn);
}

// A worker thread must never build a dialog: its message reaches the handler
// on the GUI thread, and its question is cancelled without a dialog.
TEST(DialogSeam, OtherThreadsNeverReachADialogDirectly)
{
    SeamRecorder seam;
    int answer = -1;
    std::thread worker([&] {
        DialogSeam::warn("camera lost", reinterpret_cast<QWidget *>(0x1));
        answer = DialogSeam::ask("restart?");
    });
    worker.join();
    EXPECT_TRUE(seam.warned.empty()) << "shown before the GUI thread got to it";
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(seam.asked.empty());

    QCoreApplication::processEvents();
    ASSERT_EQ(seam.warned.size(), 1u);
    EXPECT_EQ(seam.warned[0].text, "camera lost");
    EXPECT_EQ(seam.warned[0].thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(seam.warned[0].parent, nullptr);
}

TEST(DialogSeam, InformGoesToItsOwnHandlerOrElseToTheWarningOne)
{
    SeamRecorder seam;
    const auto previousInform = DialogSeam::setInformHandler(nullptr);
    DialogSeam::inform("as a warning");
    ASSERT_EQ(seam.warned.size(), 1u);
    EXPECT_EQ(seam.warned[0].text, "as a warning");
    QStringList informed;
    DialogSeam::setInformHandler([&](const QString &text, QWidget *) { informed << text; });
    DialogSeam::inform("with OK");
    EXPECT_EQ(informed, QStringList{"with OK"});
    EXPECT_EQ(seam.warned.size(), 1u);
    DialogSeam::setInformHandler(previousInform);
}

// A gesture cut off by a modal dialog never sees its release: every kind of
// modal message tells the listeners before it is shown, also the message
// with OK that has a handler of its own.
TEST(DialogSeam, EveryModalDialogTellsTheListenersFirst)
{
    SeamRecorder seam;
    QStringList informed;
    const auto previousInform =
        DialogSeam::setInformHandler([&](const QString &text, QWidget *) { informed << text; });
    int notified = 0;
    const int id = DialogSeam::addModalListener([&] { ++notified; });
    const std::vector<std::pair<const char *, std::function<void()>>> cases = {
        {"warn", [] { DialogSeam::warn("w"); }},
        {"inform", [] { DialogSeam::inform("i"); }},
        {"ask", [] { DialogSeam::ask("a?"); }},
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(entry.first);
        notified = 0;
        entry.second();
        EXPECT_EQ(notified, 1);
    }
    EXPECT_EQ(informed, QStringList{"i"});
    DialogSeam::removeModalListener(id);
    DialogSeam::setInformHandler(previousInform);
}
