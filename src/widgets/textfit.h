#pragma once
// Fixed-size touch controls keep their size in every language; a longer
// translation gets smaller letters, then a second line, instead of being
// cut.
#include <QFont>
#include <QString>

namespace TextFit {

// The largest pixel size from largest down to smallest at which every line
// of text, in font's family and weight, is at most width pixels wide; 0
// when it does not fit even at smallest.
int pixelSizeToFit(const QFont &font, const QString &text, int width, int largest, int smallest);

// text broken into two lines at the blank nearest its middle (at the middle
// when it has none).
QString twoLines(const QString &text);

} // namespace TextFit
