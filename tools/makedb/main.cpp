// Builds an SQLite database from SQL text at build time, so the factory
// databases live in the repository as reviewable text, never as binaries.
//   makedb <statements.sql> <output.db>
// The output is replaced as a whole; any failing statement leaves no output
// and ends with exit code 1.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>

namespace {

// Drops "--" comment lines, then splits at ';' outside single-quoted text.
QStringList splitStatements(const QString &script)
{
    QString code;
    for (const QString &line : script.split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            code += line + QLatin1Char('\n');
    }
    QStringList statements;
    QString current;
    bool quoted = false;
    for (const QChar ch : code) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (ch == QLatin1Char(';') && !quoted) {
            if (!current.trimmed().isEmpty())
                statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current += ch;
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

int fail(const QString &message)
{
    QTextStream(stderr) << "makedb: " << message << '\n';
    return 1;
}

bool build(const QString &output, const QStringList &statements, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("makedb"));
    db.setDatabaseName(output);
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    bool ok = db.transaction();
    if (!ok)
        *error = db.lastError().text();
    for (int i = 0; ok && i < statements.size(); ++i) {
        QSqlQuery query(db);
        if (!query.exec(statements.at(i))) {
            *error = QStringLiteral("%1\n  in: %2").arg(query.lastError().text(), statements.at(i));
            ok = false;
        }
    }
    if (ok && !db.commit()) {
        *error = db.lastError().text();
        ok = false;
    }
    if (!ok)
        db.rollback();
    db.close();
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: makedb <statements.sql> <output.db>"));

    QFile script(args.at(1));
    if (!script.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1: %2").arg(args.at(1), script.errorString()));
    const QStringList statements = splitStatements(QString::fromUtf8(script.readAll()));

    const QString output = args.at(2);
    if (QFile::exists(output) && !QFile::remove(output))
        return fail(QStringLiteral("cannot replace %1").arg(output));
    QString error;
    const bool ok = build(output, statements, &error);
    QSqlDatabase::removeDatabase(QStringLiteral("makedb"));
    if (!ok) {
        QFile::remove(output);
        return fail(QStringLiteral("%1: %2").arg(args.at(1), error));
    }
    return 0;
}
