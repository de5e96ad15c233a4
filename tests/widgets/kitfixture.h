#pragma once
// What every touch-kit test needs: its own working directory, the text table,
// a host standing in for the main window, the screen size the main window
// would record, captured log lines, and no modal question that could block.
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "widgets/keyboards.h"
#include "widgets/sharedinputs.h"
#include "widgets/timefields.h"
#include "widgets/periodpicker.h"
#include "widgets/widgethost.h"
#include "widgets/widgetkit.h"
#include "logcapture.h"
#include "workdir.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

class FakeHost : public WidgetHost
{
public:
    int accessLevel() const override { return level; }
    void setAccessLevel(int value) override
    {
        level = value;
        ++levelWrites;
    }
    QSize screenSize() const override { return screen; }
    QWidget *keyboardParent() const override { return keyboardHome; }

    int level = 0;
    int levelWrites = 0;
    QWidget *keyboardHome = nullptr;
    QSize screen{1920, 1080};
};

class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool filled = false;
        if (!filled) {
            fillTextTable();
            filled = true;
        }
        CurrentLanguage = 0;
        m_oldWidth = gScreenWidth;
        m_oldHeight = gScreenHeight;
        gScreenWidth = 1920;
        gScreenHeight = 1080;
        m_previousHost = setWidgetHost(&host);
        m_warn = DialogSeam::setWarnHandler([](const QString &, QWidget *) {});
        m_ask = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            questions << text;
            return askAnswer;
        });
        createSharedInputs();
    }
    void TearDown() override
    {
        closeOpenPickers();
        if (gpNumKeyPad)
            delete gpNumKeyPad;
        setFocusedEdit(nullptr);
        if (gpNumCharInput) {
            gpNumCharInput->hide();
            gpNumCharInput->setParent(nullptr);
        }
        if (gpNumberInput)
            gpNumberInput->setParent(nullptr);
        DialogSeam::setWarnHandler(m_warn);
        DialogSeam::setAskHandler(m_ask);
        setWidgetHost(m_previousHost);
        gScreenWidth = m_oldWidth;
        gScreenHeight = m_oldHeight;
    }

    // Shows the window and makes it active, so that a press gives focus.
    static bool showActive(QWidget *window)
    {
        window->show();
        QApplication::setActiveWindow(window);
        return QTest::qWaitForWindowActive(window);
    }

    // Offscreen drops synthetic moves: send them straight to the widget.
    static void mouseMove(QWidget *widget, QPoint pos, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }

    ScopedWorkDir workDir;
    FakeHost host;
    QStringList questions;
    int askAnswer = 0;

private:
    int m_oldWidth = 0;
    int m_oldHeight = 0;
    WidgetHost *m_previousHost = nullptr;
    DialogSeam::WarnHandler m_warn;
    DialogSeam::AskHandler m_ask;
};
