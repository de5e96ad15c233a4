#pragma once
// A day file that SQLite cannot read ("file is not a database", "database
// disk image is malformed") would lose every result and count written into
// it. At start-up and at the day change it is set aside under a name that
// says so, with its "-wal" and "-shm", and a new one takes its place; the
// operator is told (TextTable entry 544) and the log says what happened.
#include <QDateTime>
#include <QString>

namespace DayFileCheck {

// False only when SQLite reports the file as no database or as corrupt; a
// missing, locked or unopenable file is not this check's business. The
// schema is read; everyPage also walks every page (about 0.1 s on the
// heaviest day's file). why: the driver's text.
bool readable(const QString &file, QString *why = nullptr, bool everyPage = false);
// "<folder>/<base>-corrupt-<yyyy-MM-dd_hh.mm.ss>.db" (then "_1", "_2" ...),
// file, "-wal" and "-shm" moved there. The new path, empty when the file
// could not be moved.
QString setAside(const QString &file, const QDateTime &now);
// readable, and when not: setAside, one log line, the operator told.
// Connections to file must be closed. True when a file was set aside.
bool recoverUnreadable(const QString &file, const QDateTime &now, bool everyPage = false);

} // namespace DayFileCheck
