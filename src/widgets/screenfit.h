#pragma once
// How the screen's texts fit narrow panels, without a widget: the
// largest font step at which a title line, the report's columns or a side
// menu caption fit whole; cut texts (with "…") only below the smallest step.
// The widgets measure with their own fonts through a TextMeasure.
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

// Width in pixels of text in the widget's font at pixelSize.
using TextMeasure = std::function<int(const QString &text, int pixelSize)>;

// A span of one colour ("" for the label's own colour).
struct ColourPiece
{
    QString colour;
    QString text;
};
// colorText for each coloured piece, the plain pieces as they are.
QString richText(const QList<ColourPiece> &pieces);
QString plainText(const QList<ColourPiece> &pieces);
// The pieces cut from the end so that they and "…" fit width; unchanged when
// they fit.
QList<ColourPiece> elidePieces(const QList<ColourPiece> &pieces, int width, int pixelSize,
                               const TextMeasure &measure);

// The title line's two texts side by side in width pixels (spacing between
// them): the largest step at which both fit whole; at the smallest step the
// status keeps as much as it needs and the report is cut first.
struct TitleLineFit
{
    int pixelSize = 0;
    QList<ColourPiece> report;
    QList<ColourPiece> status;
    int reportWidth = 0;
    int statusWidth = 0;
    bool cut = false;
};
TitleLineFit fitTitleLine(const QList<ColourPiece> &report, const QList<ColourPiece> &status, int width,
                          int spacing, const QVector<int> &steps, const TextMeasure &measure);
// 26 (the labels' own size) down to 12.
QVector<int> titleFontSteps();

// The report's columns for a table width pixels wide. natural: each
// column's widest header or cell text with padding; minimum: the same with
// the tool column (1) wrapped to its longest word. Sixths (the last column
// stretching) while every text fits them; else natural widths with the
// spare width shared; else the minimum with the tool column taking what is
// left. Six widths; null when not even the minimum fits.
QVector<int> reportColumnWidths(int width, const QVector<int> &natural, const QVector<int> &minimum);
// Header and cell pixel sizes, the table's own first.
struct ReportFontStep
{
    int header;
    int cell;
};
QVector<ReportFontStep> reportFontSteps();

// A side-menu caption in a button width pixels wide: the largest step at
// which it fits on one line; below the smallest, broken into two lines at
// the blank (or the middle) nearest its centre.
struct CaptionFit
{
    int pixelSize = 0;
    QString text;
};
CaptionFit fitCaption(const QString &text, int width, const QVector<int> &steps, const TextMeasure &measure);
