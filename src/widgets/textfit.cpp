#include "widgets/textfit.h"

#include <QFontMetrics>
#include <QStringList>

namespace TextFit {

int pixelSizeToFit(const QFont &font, const QString &text, int width, int largest, int smallest)
{
    QFont probe(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int pixels = largest; pixels >= smallest && pixels > 0; --pixels) {
        probe.setPixelSize(pixels);
        const QFontMetrics metrics(probe);
        bool fits = true;
        for (const QString &line : lines)
            fits = fits && metrics.horizontalAdvance(line) <= width;
        if (fits)
            return pixels;
    }
    return 0;
}

QString twoLines(const QString &text)
{
    const int middle = text.size() / 2;
    int split = middle;
    for (int d = 0; d <= middle; ++d) {
        if (middle - d > 0 && text.at(middle - d) == QLatin1Char(' ')) {
            split = middle - d;
            break;
        }
        if (middle + d < text.size() && text.at(middle + d) == QLatin1Char(' ')) {
            split = middle + d;
            break;
        }
    }
    return text.left(split).trimmed() + QLatin1Char('\n') + text.mid(split).trimmed();
}

} // namespace TextFit
