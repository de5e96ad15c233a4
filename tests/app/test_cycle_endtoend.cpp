// The machine cycle end to end through the real interfaces: the built monitor
// as a process in a temporary working directory, the IO board simulator as
// COM1, a virtual camera streaming a clean or a dirty mould picture, a trained
// Defect region in PARAM.db and a Modbus client on loopback. One case per
// scenario of the cycle demo; each prints its steps.
#include "scenarios.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

class CycleEndToEnd : public ::testing::TestWithParam<QString>
{
};

TEST_P(CycleEndToEnd, Scenario)
{
    ScopedWorkDir dir;
    const cycledemo::Paths paths{QStringLiteral(MOULDMONITOR_BINARY), QStringLiteral(FACTORY_DIR)};
    const cycledemo::Outcome outcome = cycledemo::runScenario(
        GetParam(), paths, dir.file("run"), [](const QString &line) { std::printf("%s\n", qPrintable(line)); });
    EXPECT_TRUE(outcome.passed()) << qPrintable(outcome.failures.join("\n"));
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CycleEndToEnd, ::testing::ValuesIn(cycledemo::scenarioNames().toVector().toStdVector()),
                         [](const ::testing::TestParamInfo<QString> &info) {
                             std::string name = info.param.toStdString();
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
