#pragma once
// The bar chart of the production statistics: per time bucket a green OK
// bar and a red NG bar beside it, counts above, the bucket's start and end
// below; the first half of the buckets on the upper row, the rest below.
// The geometry is computed apart from the widget (histogramGeometry), so it
// can be checked without a screen. GUI thread.
#include <QLine>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <QVector>
#include <QWidget>

struct HistogramBucketShape
{
    QRectF label;    // "start\n-\nend", centred
    QRect okBar;     // empty for a count of 0
    QRect ngBar;
    QRectF okText;   // where the count is written (only for a count > 0)
    QRectF ngText;
};

struct HistogramGeometry
{
    QLine lines[4]; // upper base, upper axis, lower base, lower axis
    double scale = 0; // pixels per cycle
    QVector<HistogramBucketShape> buckets;
};

// n = the smallest of the list sizes; maximum = the largest count (>= 0).
HistogramGeometry histogramGeometry(int width, int height, const QList<int> &okCounts, const QList<int> &ngCounts,
                                    int bucketCount);

class TemperatureChartData;

class Histogram : public QWidget
{
    Q_OBJECT
public:
    Histogram(QWidget *parent, const QStringList &startLabels, const QStringList &endLabels, const QList<int> &okCounts,
              const QList<int> &ngCounts);

    // The labels of the result database's current axis.
    void setLabels();
    void setLabels(const QStringList &startLabels, const QStringList &endLabels);
    void setCounts(const QList<int> &okCounts, const QList<int> &ngCounts);
    // The result database the labels come from (the process-wide one when
    // none is set).
    void setSource(TemperatureChartData *data) { m_data = data; }

    int bucketCount() const { return m_bucketCount; }
    int maximum() const { return m_maximum; }
    const QList<int> &okCounts() const { return m_okCounts; }
    const QList<int> &ngCounts() const { return m_ngCounts; }
    const QStringList &startLabels() const { return m_startLabels; }

signals:
    void finishDraw();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void recompute();

    QList<int> m_okCounts;
    QList<int> m_ngCounts;
    QStringList m_startLabels;
    QStringList m_endLabels;
    int m_bucketCount = 0;
    int m_maximum = 0;
    TemperatureChartData *m_data = nullptr;
};
