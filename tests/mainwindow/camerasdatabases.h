#pragma once
// The parameter and serial databases the camera views use, made in the
// test's working directory: "PARAM.db" on connection "dbIn" with empty
// region tables cammer0..cammer7, and "SN.db" on connection "dbT" with the
// rows serialNB0..serialNB7 = "0". Closed and unregistered on destruction.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>

class CameraTestDatabases
{
public:
    CameraTestDatabases()
    {
        QSqlDatabase param = open("dbIn", "PARAM.db");
        for (int c = 0; c < 8; ++c)
            run(param, QString("create table cammer%1 (name TEXT PRIMARY KEY, value TEXT)").arg(c));
        QSqlDatabase serials = open("dbT", "SN.db");
        run(serials, "create table sysparam (name TEXT PRIMARY KEY, value TEXT)");
        for (int i = 0; i < 8; ++i)
            run(serials, QString("insert into sysparam values('serialNB%1', '0')").arg(i));
    }
    ~CameraTestDatabases()
    {
        for (const char *name : {"dbIn", "dbT"}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    CameraTestDatabases(const CameraTestDatabases &) = delete;
    CameraTestDatabases &operator=(const CameraTestDatabases &) = delete;

    // Values of serialNB0..7 as stored.
    static QStringList savedSerials()
    {
        QStringList out;
        QSqlQuery query(QSqlDatabase::database("dbT", false));
        for (int i = 0; i < 8; ++i) {
            query.prepare("select value from sysparam where name=?");
            query.addBindValue(QString("serialNB%1").arg(i));
            out << ((query.exec() && query.next()) ? query.value(0).toString() : QString("<missing>"));
        }
        return out;
    }

    static void run(QSqlDatabase db, const QString &statement)
    {
        QSqlQuery query(db);
        EXPECT_TRUE(query.exec(statement)) << statement.toStdString();
    }

private:
    static QSqlDatabase open(const char *name, const char *file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open()) << file;
        // Nothing here must survive a power cut; the tests need not wait for the disk.
        run(db, "PRAGMA synchronous=OFF");
        return db;
    }
};
