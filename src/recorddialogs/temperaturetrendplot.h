#pragma once
// The temperature trend plot of the temperature chart dialog: one curve per
// temperature region, time on the horizontal axis, a 15-minute window that
// moves with the clock while live. TrendPlotModel holds what the plot shows
// (which series has which curve, colours, names, the filter, the window),
// with no widget; mCustomPlot draws it with QCustomPlot. GUI thread.
#include "records/temperaturechartdata.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>

class QCPItemText;
class QCPItemTracer;
class QCustomPlot;
class QMouseEvent;
class QPushButton;

struct SeriesIds
{
    int camera = -1;
    int detect = -1;
    int region = -1;
};
// The numbers of "C:%1_D:%2_F:%3"; false for any other text.
bool parseSeriesKey(const QString &key, SeriesIds &ids);
// "相机:%1_%2_区域:%3" (camera and region from 1; 成品检测 for position 0,
// 模腔检测 otherwise).
QString curveName(const QString &key);
// Ten fixed colours, then random ones (each component below 255).
QColor curveColour(int index);

class TrendPlotModel
{
public:
    static constexpr const char *kPlaceholderName = "相机:0_没有检测_区域:0";

    struct Curve
    {
        QString key;
        int index = 0;
        QString name;
        QColor colour;
        QVector<double> keys;
        QVector<double> values;
    };
    struct Appended
    {
        bool dropPlaceholder = false; // remove the placeholder before adding
        QVector<Curve> extended;      // points for curves that exist
        QVector<Curve> created;       // new curves
    };

    // Every series with points becomes a curve, in key order; none: the
    // placeholder (hasCurves false).
    QVector<Curve> load(const SeriesMap &series);
    // Points not yet drawn: added to their curves or new curves.
    Appended append(const SeriesMap &pending);
    void clear();

    // Curve index -> shown, for the current filter.
    QMap<int, bool> applyFilter();
    void setFilter(int camera, int detect, int region, const QDateTime &start, const QDateTime &end);

    // now - 890 s .. now + 10 s
    void resetWindow(const QDateTime &now);
    bool windowValid() const { return windowStart.isValid() && windowEnd.isValid(); }
    // The curve the read-out may follow.
    bool canTrace(int index) const { return shown.contains(index); }

    SeriesIds filter;
    QDateTime windowStart;
    QDateTime windowEnd;
    QMap<QString, int> curveMap;
    QList<int> shown;
    int counter = 0;
    bool hasCurves = false;
    int selected = 0;

private:
    Curve makeCurve(const QString &key, const QList<SeriesPoint> &points);
};

class mCustomPlot : public QWidget
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit mCustomPlot(QWidget *parent = nullptr, TemperatureChartData *data = nullptr, Clock clock = Clock());
    ~mCustomPlot() override;

    void clearGraphs();
    void loadCurves();
    void appendNewPoints();
    void resetWindow();
    void rescaleTime();
    void togglePause();
    void setFilter();
    void setFilterAndWindow(int camera, int detect, int region, const QDateTime &start, const QDateTime &end);
    void setLiveButton(const QString &text, bool checked);
    // The legend only with a real curve; replots.
    void showLegendIfCurves();
    void startTimer();
    void stopTimer();

    QCustomPlot *plot() const { return m_plot; }
    const TrendPlotModel &model() const { return m_model; }
    QPushButton *liveButton() const { return m_liveButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }
    QPushButton *areaButton() const { return m_areaButton; }
    QPushButton *labelsButton() const { return m_labelsButton; }
    QCPItemTracer *tracer() const { return m_tracer; }
    QCPItemText *readOut() const { return m_readOut; }
    bool timerActive() const { return m_timer.isActive(); }
    bool zoomMode() const { return m_zoomMode; }
    bool labelsOn() const { return m_labelsOn; }

public slots:
    void realTimeDataSlot();
    void selectedShow();
    void mouseMove1(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDateTime now() const;
    void addCurve(const TrendPlotModel::Curve &curve);
    void toggleArea();
    void toggleLabels();

    TemperatureChartData *m_data;
    Clock m_clock;
    QCustomPlot *m_plot;
    QCPItemTracer *m_tracer;
    QCPItemText *m_readOut;
    QPushButton *m_liveButton;
    QPushButton *m_restoreButton;
    QPushButton *m_areaButton;
    QPushButton *m_labelsButton;
    QTimer m_timer;
    TrendPlotModel m_model;
    bool m_zoomMode = false;
    bool m_labelsOn = false;
};
