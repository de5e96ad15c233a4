// The machine cycle end to end through the real interfaces: the built monitor
// as a process in a temporary working directory, the IO board simulator as
// COM1, a virtual camera streaming a clean or a dirty mould picture, a trained
// Defect region in PARAM.db and a Modbus client on loopback. One case per
// scenario of the cycle demo; each prints its steps.
#include "scenarios.h"
#include "workdir.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<std::string> scenarios()
{
    std::vector<std::string> names;
    for (const QString &name : cycledemo::scenarioNames())
        names.push_back(name.toStdString());
    return names;
}

class CycleEndToEnd : public ::testing::TestWithParam<std::string>
{
};

TEST_P(CycleEndToEnd, Scenario)
{
    ScopedWorkDir dir;
    const cycledemo::Paths paths{QStringLiteral(MOULDMONITOR_BINARY), QStringLiteral(FACTORY_DIR)};
    const cycledemo::Outcome outcome = cycledemo::runScenario(
        QString::fromStdString(GetParam()), paths, dir.file("run"), [](const QString &line) { std::printf("%s\n", qPrintable(line)); });
    EXPECT_TRUE(outcome.passed()) << qPrintable(outcome.failures.join("\n"));
    EXPECT_FALSE(QFile::exists(dir.file("sysadd.txt"))) << "the scenario's files stay in its own folder";
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CycleEndToEnd, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
