#pragma once
// The day files of the result database and the fast readers of their
// columns: which files hold the rows of a date, the window of each date
// within a searched range, the bound select of one window, and parsers for
// the time and JSON columns that are many times faster than
// QDateTime::fromString and QJsonDocument on the stored forms.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cstdint>

// One day of a search: the rows of date whose roundstart lies in [from, to].
struct DayWindow
{
    QDate date;
    QDateTime from;
    QDateTime to;
};
// [F, end of F's day], whole days, [start of T's day, T]; empty when T is
// before F.
QList<DayWindow> dayWindows(const QDateTime &from, const QDateTime &to);

// The files that hold the rows of date, in reading order: its archive
// "ResStatistics/<date>.db" (and "<date>_1.db" ... that a repeated move
// left), then "./ResStatistics.db" when its production day is date or an
// earlier one (a put-off move leaves later rows in it).
// Only files that exist.
QStringList dayFiles(const QDate &date, const QDate &currentProductionDay);
// "<folder>/<date>.db", or "<date>_1.db", "<date>_2.db" ... when taken: an
// archived day is never replaced.
QString freeArchiveName(const QString &folder, const QString &date);
// The day change: rows of days after archivedDay in archive (stored while
// the move was put off) go into the file of their day, today's into
// "./ResStatistics.db", other days' into an archive of their own, so a
// search finds every row of a day in that day's files. Under the file lock.
void carryLaterRows(const QString &archive, const QDate &archivedDay, const QDate &today);
// The date of the production day "ResStatistics.db" holds now: the day start
// in "restime.txt", else fallback.
QDate currentProductionDay(const QDate &fallback);

// A select on res_report for one window with bound values; camera and
// detect -1 mean all. columns: the selected column list.
struct BoundStatement
{
    QString sql;
    QVariantList values;
};
BoundStatement buildHistoryStatement(const QString &columns, int camera, int detect, const QDateTime &from,
                                     const QDateTime &to);

// "yyyy-MM-dd hh:mm:ss.zzz" read without QDateTime::fromString (which is
// slow); invalid for any other text.
QDateTime parseResultTime(const QString &text);
// A compact JSON array of integers ("[0,1,1]"); falls back to the full JSON
// reader for anything unusual. Not an array: empty.
QList<int32_t> parseIntArray(const QString &text);
// A compact JSON array of integer arrays ("[[0,121,0,800],[9,40]]"), the
// roi_detail column; the same fall-back. Not an array: empty.
QList<QList<int32_t>> parseIntArrays(const QString &text);
