// The machine cycle end to end in one command: every scenario of the
// end-to-end test against the built monitor, each step printed; exit code 0
// when all passed. --dir D keeps the working directories under D.
#include "scenarios.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs the machine-cycle scenarios against the built monitor.");
    parser.addHelpOption();
    parser.addOption({"dir", "Keep the working directories under <folder>.", "folder"});
    parser.addOption({"only", "Run only the named scenario.", "name"});
    parser.process(app);

    QTemporaryDir temporary;
    const QString root = parser.isSet("dir") ? QDir(parser.value("dir")).absolutePath() : temporary.path();
    QTextStream out(stdout);
    const cycledemo::Paths paths{QStringLiteral(CYCLEDEMO_BINARY), QStringLiteral(CYCLEDEMO_FACTORY_DIR)};
    int failed = 0;
    for (const QString &name : cycledemo::scenarioNames()) {
        if (parser.isSet("only") && parser.value("only") != name)
            continue;
        const auto outcome = cycledemo::runScenario(name, paths, root + "/" + name, [&](const QString &line) {
            out << line << '\n';
            out.flush();
        });
        out << (outcome.passed() ? "PASSED " : "FAILED ") << name << '\n';
        failed += outcome.passed() ? 0 : 1;
    }
    out << (failed == 0 ? "all scenarios passed" : QString("%1 scenario(s) failed").arg(failed)) << '\n';
    return failed == 0 ? 0 : 1;
}
