#include "records/dayfiles.h"

#include "foundation/sqlhelper.h"
#include "records/resultdatabase.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <cstdint>

namespace {
constexpr const char *kCurrentFile = "./ResStatistics.db";
constexpr const char *kDateFormat = "yyyy-MM-dd";
constexpr const char *kWho = "day change";

QDateTime endOfDay(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59, 999));
}

// Parses digits at text[pos..pos+count); -1 when one is no digit.
int digits(const QChar *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "[1,-2,3]" without blanks into values; false for anything else.
bool parseFlatArray(const QChar *s, int n, QList<int32_t> &values)
{
    if (n < 2 || s[0] != QLatin1Char('[') || s[n - 1] != QLatin1Char(']'))
        return false;
    values.reserve(values.size() + 16);
    int i = 1;
    while (i < n - 1) {
        bool negative = false;
        if (s[i] == QLatin1Char('-')) {
            negative = true;
            ++i;
        }
        qint64 value = 0;
        const int start = i;
        while (i < n - 1 && s[i].unicode() >= '0' && s[i].unicode() <= '9' && i - start < 10)
            value = value * 10 + (s[i++].unicode() - '0');
        if (i == start || (s[i] != QLatin1Char(',') && i != n - 1))
            return false;
        value = negative ? -value : value;
        // A number no int32 holds is left to the full reader, which reads
        // it as the slow path always did: wrapped, 4294967326 would read 30.
        if (value < INT32_MIN || value > INT32_MAX)
            return false;
        values.append(static_cast<int32_t>(value));
        // "[1,]" is no array of numbers.
        if (s[i] == QLatin1Char(',') && ++i == n - 1)
            return false;
    }
    return true;
}
} // namespace

QList<DayWindow> dayWindows(const QDateTime &from, const QDateTime &to)
{
    QList<DayWindow> windows;
    if (!from.isValid() || !to.isValid())
        return windows;
    QDateTime d = from;
    while (d <= to) {
        DayWindow window;
        window.date = d.date();
        window.from = d;
        window.to = d.date() == to.date() ? to : endOfDay(d.date());
        windows.append(window);
        d = QDateTime(d.date().addDays(1), QTime(0, 0, 0, 0));
    }
    return windows;
}

QStringList dayFiles(const QDate &date, const QDate &currentDay)
{
    QStringList files;
    const QString day = date.toString(QLatin1String(kDateFormat));
    const QString base = QStringLiteral("%1/%2").arg(QLatin1String(ResultFiles::kArchiveFolder), day);
    if (QFileInfo::exists(base + QLatin1String(".db")))
        files.append(base + QLatin1String(".db"));
    // A move onto a taken name adds "_1", "_2" ...
    for (int i = 1; QFileInfo::exists(QStringLiteral("%1_%2.db").arg(base).arg(i)); ++i)
        files.append(QStringLiteral("%1_%2.db").arg(base).arg(i));
    // The current file holds every row since its day began: also the rows
    // of the days after it while the move is put off.
    if (date >= currentDay && QFileInfo::exists(QLatin1String(kCurrentFile)))
        files.append(QLatin1String(kCurrentFile));
    return files;
}

QDate currentProductionDay(const QDate &fallback)
{
    QFile file(QStringLiteral("restime.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const qint64 seconds = file.readAll().trimmed().toLongLong(&ok);
    if (!ok || seconds <= 0)
        return fallback;
    return QDateTime::fromSecsSinceEpoch(seconds).date();
}

BoundStatement buildHistoryStatement(const QString &columns, int camera, int detect, const QDateTime &from,
                                     const QDateTime &to)
{
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    BoundStatement statement;
    statement.sql = QStringLiteral("select %1 from res_report where roundstart between datetime(?) and datetime(?)")
                        .arg(columns);
    statement.values = {from.toString(format), to.toString(format)};
    if (detect >= 0) {
        statement.sql += QLatin1String(" and idx_detect = ?");
        statement.values.append(detect);
    }
    if (camera >= 0) {
        statement.sql += QLatin1String(" and idx_camera = ?");
        statement.values.append(camera);
    }
    return statement;
}

QDateTime parseResultTime(const QString &text)
{
    // yyyy-MM-dd hh:mm:ss.zzz
    if (text.size() != 23)
        return QDateTime();
    const QChar *s = text.constData();
    if (s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-') || s[10] != QLatin1Char(' ') || s[13] != QLatin1Char(':')
        || s[16] != QLatin1Char(':') || s[19] != QLatin1Char('.'))
        return QDateTime();
    const int year = digits(s, 4), month = digits(s + 5, 2), day = digits(s + 8, 2);
    const int hour = digits(s + 11, 2), minute = digits(s + 14, 2), second = digits(s + 17, 2);
    const int ms = digits(s + 20, 3);
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QList<int32_t> parseIntArray(const QString &text)
{
    QList<int32_t> values;
    if (!parseFlatArray(text.constData(), text.size(), values))
        return roiResultFromJson(text.toUtf8());
    return values;
}

QList<QList<int32_t>> parseIntArrays(const QString &text)
{
    QList<QList<int32_t>> arrays;
    const QChar *s = text.constData();
    const int n = text.size();
    bool plain = n >= 2 && s[0] == QLatin1Char('[') && s[n - 1] == QLatin1Char(']');
    // "[[a,b],[c],[]]": each inner array is read by the flat parser.
    for (int i = 1; plain && i < n - 1;) {
        int close = i;
        while (close < n - 1 && s[close] != QLatin1Char(']'))
            ++close;
        QList<int32_t> entry;
        if (s[i] != QLatin1Char('[') || close >= n - 1 || !parseFlatArray(s + i, close - i + 1, entry)) {
            plain = false;
            break;
        }
        arrays.append(entry);
        i = close + 1;
        // Another array follows a comma; "[[1],]" is no array of arrays.
        if (i < n - 1 && (s[i] != QLatin1Char(',') || ++i == n - 1))
            plain = false;
    }
    return plain ? arrays : roiDetailFromJson(text.toUtf8());
}

QString freeArchiveName(const QString &folder, const QString &date)
{
    QString path = QStringLiteral("%1/%2.db").arg(folder, date);
    for (int k = 1; QFileInfo::exists(path); ++k)
        path = QStringLiteral("%1/%2_%3.db").arg(folder, date).arg(k);
    return path;
}

void carryLaterRows(const QString &archive, const QDate &archivedDay, const QDate &today)
{
    if (!archivedDay.isValid())
        return;
    const QString format = QString::fromLatin1(ResultFiles::kTimeFormat);
    const QString laterStart = QDateTime(archivedDay.addDays(1), QTime(0, 0)).toString(format);
    const QString name = QStringLiteral("carryLaterRows");
    {
        QSqlDatabase db = SqlHelper::openSqlite({name, archive, QString(), SqlHelper::IfOpen::Reopen});
        if (db.isOpen()) {
            QSqlQuery query(db);
            // Rows go in in time order: only the last one needs a look in the
            // ordinary case (no row after midnight), not the whole day.
            QStringList dates;
            if (SqlHelper::exec(query, QStringLiteral("select roundstart from res_report order by idx desc limit 1"),
                                {}, kWho)
                && query.next() && query.value(0).toString() >= laterStart
                && SqlHelper::exec(query,
                                   QStringLiteral("select distinct substr(roundstart, 1, 10) from res_report "
                                                  "where roundstart >= ?"),
                                   {laterStart}, kWho)) {
                while (query.next())
                    dates << query.value(0).toString();
            }
            query.finish();
            const QString folder = QFileInfo(archive).absolutePath();
            for (const QString &day : qAsConst(dates)) {
                const QDate date = QDate::fromString(day, QString::fromLatin1(kDateFormat));
                if (!date.isValid())
                    continue;
                const QString destination = date == today ? QFileInfo(QString::fromLatin1(ResultFiles::kResultFile)).absoluteFilePath()
                                                          : freeArchiveName(folder, day);
                if (date != today)
                    createResultTables(destination);
                const QString from = QDateTime(date, QTime(0, 0)).toString(format);
                const QString to = QDateTime(date.addDays(1), QTime(0, 0)).toString(format);
                if (!SqlHelper::exec(db, QStringLiteral("ATTACH DATABASE ? AS later"), {destination}, kWho))
                    continue;
                const bool carried = SqlHelper::runInTransaction(
                    db,
                    [&] {
                        return SqlHelper::exec(
                                   db,
                                   QStringLiteral("INSERT INTO later.res_report (roundstart, detectstart, idx_camera, "
                                                  "idx_detect, roi_detail, roi_result, result, description) SELECT "
                                                  "roundstart, detectstart, idx_camera, idx_detect, roi_detail, "
                                                  "roi_result, result, description FROM main.res_report WHERE "
                                                  "roundstart >= ? AND roundstart < ? ORDER BY idx"),
                                   {from, to}, kWho)
                               && SqlHelper::exec(
                                   db, QStringLiteral("DELETE FROM main.res_report WHERE roundstart >= ? AND roundstart < ?"),
                                   {from, to}, kWho);
                    },
                    kWho);
                SqlHelper::exec(db, QStringLiteral("DETACH DATABASE later"), {}, kWho);
                if (carried)
                    qInfo().noquote() << "rows of" << day << "stored while the move was put off went into" << destination;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}
