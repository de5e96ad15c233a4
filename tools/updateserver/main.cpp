// The update server for trying the version library without the real one:
//   updateserver --root FOLDER [--port 8017] [--address 127.0.0.1]
// FOLDER is served below "/monitor/": one folder per column, each with a
// folder "V17" holding the archives (or the archives themselves).
#include "updateserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves version archives below /monitor/ for the version library."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Folder served below /monitor/."),
                                  QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: any free one)."),
                                  QStringLiteral("port"), QString::number(UpdateServer::kDefaultPort));
    const QCommandLineOption address(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                     QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    parser.addOptions({root, port, address});
    parser.process(app);
    QTextStream out(stdout);
    if (!parser.isSet(root)) {
        out << "updateserver: --root FOLDER is needed\n";
        return 2;
    }
    UpdateServer server(parser.value(root));
    bool portOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535 || !server.start(static_cast<quint16>(portNumber), QHostAddress(parser.value(address)))) {
        out << "updateserver: cannot listen on " << parser.value(address) << ":" << parser.value(port) << "\n";
        return 1;
    }
    out << "updateserver: serving " << parser.value(root) << " at http://" << parser.value(address) << ":"
        << server.serverPort() << UpdateServer::kPrefix << "\n";
    out.flush();
    return app.exec();
}
