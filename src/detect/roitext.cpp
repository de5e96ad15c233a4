#include "detect/roitext.h"

#include <QString>
#include <QTextStream>

#include <limits>

qint64 readRowInt64(QTextStream &stream)
{
    QString word;
    stream >> word;
    bool ok = false;
    const qint64 value = word.toLongLong(&ok);
    return ok ? value : 0;
}

int readRowInt(QTextStream &stream)
{
    // Out of int's range fails as QString::toInt would.
    const qint64 value = readRowInt64(stream);
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max() ? int(value) : 0;
}
