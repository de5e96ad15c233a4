#pragma once
// Reads or changes a day file the way another program would: through a
// connection of its own that is gone again afterwards.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// The rows sql gives on file, values bound in order; empty when the file
// cannot be opened or the statement fails.
inline QList<QVariantList> sqlRows(const QString &file, const QString &sql, const QVariantList &binds = {})
{
    const QString name = QStringLiteral("testSqlRows");
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &value : binds)
                q.addBindValue(value);
            if (q.exec()) {
                while (q.next()) {
                    QVariantList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i);
                    rows << row;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// The single number a count(*) gives, or -1.
inline int sqlCount(const QString &file, const QString &sql)
{
    const QList<QVariantList> rows = sqlRows(file, sql);
    return rows.isEmpty() || rows[0].isEmpty() ? -1 : rows[0][0].toInt();
}
