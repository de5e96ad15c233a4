#include "widgets/screenfit.h"

#include "widgets/framestyle.h"
#include "widgets/textfit.h"

#include <algorithm>
#include <numeric>

namespace {

const QString kEllipsis = QStringLiteral("…");

// The first n characters of the pieces, split where the pieces split.
QList<ColourPiece> firstCharacters(const QList<ColourPiece> &pieces, int n)
{
    QList<ColourPiece> out;
    for (const ColourPiece &piece : pieces) {
        if (n <= 0)
            break;
        out.append({piece.colour, piece.text.left(n)});
        n -= piece.text.size();
    }
    return out;
}

} // namespace

QString richText(const QList<ColourPiece> &pieces)
{
    QString text;
    for (const ColourPiece &piece : pieces)
        text += piece.colour.isEmpty() ? piece.text : colorText(piece.colour, piece.text);
    return text;
}

QString plainText(const QList<ColourPiece> &pieces)
{
    QString text;
    for (const ColourPiece &piece : pieces)
        text += piece.text;
    return text;
}

QList<ColourPiece> elidePieces(const QList<ColourPiece> &pieces, int width, int pixelSize,
                               const TextMeasure &measure)
{
    const QString plain = plainText(pieces);
    if (measure(plain, pixelSize) <= width)
        return pieces;
    // The longest start that fits with the ellipsis; widths grow with length.
    int low = 0;
    int high = plain.size() - 1;
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (measure(plain.left(mid) + kEllipsis, pixelSize) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    QList<ColourPiece> out = firstCharacters(pieces, low);
    if (measure(plain.left(low) + kEllipsis, pixelSize) <= width)
        out.append({QString(), kEllipsis});
    return out;
}

QVector<int> titleFontSteps()
{
    return {26, 24, 22, 20, 18, 16, 14, 13, 12};
}

TitleLineFit fitTitleLine(const QList<ColourPiece> &report, const QList<ColourPiece> &status, int width,
                          int spacing, const QVector<int> &steps, const TextMeasure &measure)
{
    TitleLineFit fit;
    if (steps.isEmpty())
        return fit;
    const QString reportText = plainText(report);
    const QString statusText = plainText(status);
    for (int px : steps) {
        const int r = measure(reportText, px);
        const int s = measure(statusText, px);
        if (r + s + spacing <= width) {
            fit.pixelSize = px;
            fit.report = report;
            fit.status = status;
            fit.reportWidth = r;
            fit.statusWidth = s;
            return fit;
        }
    }
    // The status says what the camera is doing: it keeps its text as long as
    // anything is left for the report.
    const int px = steps.last();
    fit.pixelSize = px;
    fit.cut = true;
    fit.statusWidth = std::min(measure(statusText, px), std::max(0, width));
    fit.status = elidePieces(status, fit.statusWidth, px, measure);
    fit.reportWidth = std::max(0, width - spacing - fit.statusWidth);
    fit.report = fit.reportWidth > 0 ? elidePieces(report, fit.reportWidth, px, measure) : QList<ColourPiece>();
    return fit;
}

QVector<int> reportColumnWidths(int width, const QVector<int> &natural, const QVector<int> &minimum)
{
    constexpr int kColumns = 6;
    if (natural.size() != kColumns || minimum.size() != kColumns || width <= 0)
        return {};
    const int sixth = width / kColumns;
    bool sixthsFit = width - (kColumns - 1) * sixth >= natural[kColumns - 1];
    for (int c = 0; c < kColumns - 1; ++c)
        sixthsFit = sixthsFit && sixth >= natural[c];
    if (sixthsFit)
        return QVector<int>(kColumns - 1, sixth) << width - (kColumns - 1) * sixth;

    const int naturalSum = std::accumulate(natural.begin(), natural.end(), 0);
    if (naturalSum <= width) {
        QVector<int> widths = natural;
        const int spare = width - naturalSum;
        for (int c = 0; c < kColumns; ++c)
            widths[c] += spare / kColumns + (c < spare % kColumns ? 1 : 0);
        return widths;
    }
    const int minimumSum = std::accumulate(minimum.begin(), minimum.end(), 0);
    if (minimumSum <= width) {
        QVector<int> widths = minimum;
        widths[1] += width - minimumSum;
        return widths;
    }
    return {};
}

QVector<ReportFontStep> reportFontSteps()
{
    return {{16, 14}, {15, 13}, {14, 12}, {13, 12}, {12, 11}};
}

CaptionFit fitCaption(const QString &text, int width, const QVector<int> &steps, const TextMeasure &measure)
{
    CaptionFit fit;
    if (steps.isEmpty())
        return fit;
    for (int px : steps) {
        if (measure(text, px) <= width) {
            fit.pixelSize = px;
            fit.text = text;
            return fit;
        }
    }
    fit.pixelSize = steps.last();
    fit.text = TextFit::twoLines(text);
    return fit;
}
