#include "roitext.h"

#include <QString>
#include <QTextStream>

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
    QString word;
    stream >> word;
    bool ok = false;
    const int value = word.toInt(&ok);
    return ok ? value : 0;
}
