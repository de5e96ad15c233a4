#include "recorddialogs/statisticshistogram.h"

#include "foundation/texttable.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {
const QColor kOkColour(0, 255, 0, 200);
const QColor kNgColour(255, 0, 0, 200);
constexpr int kBarWidth = 40;

QRect barRect(double left, double baseY, double h, int count)
{
    if (count == 0)
        return QRect();
    const double filled = h < 1 ? h + 1 : h;
    return QRect(static_cast<int>(left), static_cast<int>(baseY - h), kBarWidth, static_cast<int>(filled));
}
} // namespace

HistogramGeometry histogramGeometry(int W, int H, const QList<int> &ok, const QList<int> &ng, int n)
{
    HistogramGeometry g;
    g.lines[0] = QLine(20, (H - 40) / 2 - 20, W - 20, (H - 40) / 2 - 20);
    g.lines[1] = QLine(20, 40, 20, (H - 40) / 2 - 20);
    g.lines[2] = QLine(20, H - 40, W - 20, H - 40);
    g.lines[3] = QLine(20, H / 2 + 40, 20, H - 40);
    n = std::max(0, std::min({n, static_cast<int>(ok.size()), static_cast<int>(ng.size())}));
    int maximum = 0;
    for (int i = 0; i < n; ++i)
        maximum = std::max({maximum, ok.at(i), ng.at(i)});
    g.scale = maximum > 0 ? static_cast<float>(H / 2 - 120) / maximum : 0.0;
    const int a = n / 2;
    for (int i = 0; i < n; ++i) {
        const bool upper = i < a;
        const int w = upper ? (W - 40) / (a + 1) : (W - 40) / (n - a + 1);
        const double x = upper ? double(i + 1) * w : double(i - a + 1) * w;
        const double baseY = upper ? H / 2 - 40 : H - 40;
        HistogramBucketShape shape;
        shape.label = QRectF(x - w / 2.0, baseY, w, 40);
        const double hOk = ok.at(i) * g.scale, hNg = ng.at(i) * g.scale;
        shape.okBar = barRect(x - kBarWidth, baseY, hOk, ok.at(i));
        shape.ngBar = barRect(x, baseY, hNg, ng.at(i));
        shape.okText = QRectF(x - kBarWidth, baseY - hOk - 20, kBarWidth, 20);
        shape.ngText = QRectF(x, baseY - hNg - 20, kBarWidth, 20);
        g.buckets.append(shape);
    }
    return g;
}

Histogram::Histogram(QWidget *parent, const QStringList &startLabels, const QStringList &endLabels,
                     const QList<int> &okCounts, const QList<int> &ngCounts)
    : QWidget(parent), m_okCounts(okCounts), m_ngCounts(ngCounts), m_startLabels(startLabels), m_endLabels(endLabels)
{
    recompute();
}

void Histogram::recompute()
{
    m_bucketCount = std::min({m_okCounts.size(), m_ngCounts.size(), m_startLabels.size()});
    m_maximum = 0;
    for (int v : m_okCounts + m_ngCounts)
        m_maximum = std::max(m_maximum, v);
}

void Histogram::setLabels()
{
    TemperatureChartData *data = m_data ? m_data : TemperatureChartData::instance();
    const QList<QStringList> labels = data->history().axisLabels();
    setLabels(labels.value(0), labels.value(1));
}

void Histogram::setLabels(const QStringList &startLabels, const QStringList &endLabels)
{
    m_startLabels = startLabels;
    m_endLabels = endLabels;
    update();
}

void Histogram::setCounts(const QList<int> &okCounts, const QList<int> &ngCounts)
{
    m_okCounts = okCounts;
    m_ngCounts = ngCounts;
    recompute();
    update();
    emit finishDraw();
}

void Histogram::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font(QStringLiteral("SimHei"), 8);
    painter.setFont(font);
    const int n = std::min(m_bucketCount, static_cast<int>(m_endLabels.size()));
    const HistogramGeometry g = histogramGeometry(width(), height(), m_okCounts, m_ngCounts, n);
    painter.setPen(QColor(QStringLiteral("#707070")));
    for (const QLine &line : g.lines)
        painter.drawLine(line);
    painter.setPen(QColor(QStringLiteral("#FFFFFF")));
    for (int i = 0; i < g.buckets.size(); ++i) {
        const HistogramBucketShape &shape = g.buckets.at(i);
        painter.drawText(shape.label, Qt::AlignCenter,
                         QStringLiteral("%1\n-\n%2").arg(m_startLabels.value(i), m_endLabels.value(i)));
        if (!shape.okBar.isNull())
            painter.fillRect(shape.okBar, kOkColour);
        if (m_okCounts.at(i) != 0)
            painter.drawText(shape.okText, Qt::AlignCenter, QString::number(m_okCounts.at(i)));
        if (!shape.ngBar.isNull())
            painter.fillRect(shape.ngBar, kNgColour);
        if (m_ngCounts.at(i) != 0)
            painter.drawText(shape.ngText, Qt::AlignCenter, QString::number(m_ngCounts.at(i)));
    }
    font.setPointSize(15);
    painter.setFont(font);
    // Texts wider than their 100-pixel places (English) push the legend
    // to the left instead of being cut.
    const QFontMetrics metrics(font);
    const QString okText = uiText(589), ngText = uiText(590);
    const int okWidth = std::max(100, metrics.horizontalAdvance(okText) + 8);
    const int ngWidth = std::max(100, metrics.horizontalAdvance(ngText) + 8);
    const QRect okLabel(width() - 40 - okWidth, 0, okWidth, 30);
    const QRect okBox(okLabel.left() - 63, 0, 58, 30);
    const QRect ngLabel(okBox.left() - 5 - ngWidth, 0, ngWidth, 30);
    const QRect ngBox(ngLabel.left() - 63, 0, 58, 30);
    painter.drawText(okLabel, Qt::AlignCenter, okText);
    painter.fillRect(okBox, kOkColour);
    painter.drawText(ngLabel, Qt::AlignCenter, ngText);
    painter.fillRect(ngBox, kNgColour);
}
