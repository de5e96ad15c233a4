#pragma once
// A main window built in the test's own working directory with the factory
// parameter files, a fake command runner (no reboot ever runs), dialogs that
// answer at once and record what they showed, a Modbus server on a free
// loopback port and an empty camera registry.
#include "foundation/dialogseam.h"
#include "platform/syscmd/fakesyscmd.h"
#include "workdir.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

class MoJuWizard;

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies the factory PARAM.db and SN.db into ./paraGroup/default (and,
    // with inPlace, into the working directory as well).
    void copyFactoryFiles(bool inPlace);
    // Builds the window; the answer is what every question gets.
    MoJuWizard &buildWindow();
    void destroyWindow();

    // Rows of RECORD.db's table RECORD, remarks column, in order.
    QStringList recordRemarks() const;
    // Values of serialNB0..7 in SN.db.
    QStringList savedSerials() const;
    // Writes the serial rows of ./SN.db.
    void writeSerials(const QStringList &serials);
    // Runs the event loop until done() or about 10 s have passed.
    static bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);

    ScopedWorkDir dir;
    SysCmd::ScopedFakeRunner commands;
    QStringList warnings;
    QStringList questions;
    int answer = 0;
    std::unique_ptr<MoJuWizard> window;

private:
    DialogSeam::WarnHandler m_previousWarn;
    DialogSeam::AskHandler m_previousAsk;
};
