#pragma once
// Reading the blank-separated decimal integers of a stored region row. A
// number that is missing or cannot be read counts as 0 and does not stop the
// numbers after it.
#include <QtGlobal>

class QTextStream;

int readRowInt(QTextStream &stream);
// For packed values that may use all 32 bits or more (the circle's radii code).
qint64 readRowInt64(QTextStream &stream);
