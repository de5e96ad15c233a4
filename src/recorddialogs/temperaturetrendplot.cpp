#include "recorddialogs/temperaturetrendplot.h"

#include "records/historyreads.h"
#include "widgets/widgetkit.h"

#include <QPainter>
#include <QRegularExpression>
#include <qcustomplot.h>

#include <cstdlib>

namespace {
const QColor kGold(255, 215, 0);
const QColor kGrey(112, 112, 112);

QColor fixedColour(int index)
{
    static const QColor colours[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},    {255, 255, 0},  {255, 0, 255},
                                     {0, 255, 255}, {255, 69, 0},  {128, 0, 128},  {165, 42, 42},  {255, 128, 193}};
    return colours[index];
}

// The value range of the shown curves within the time range on screen,
// with a little room above and below so no curve runs along the frame.
void rescaleValues(QCustomPlot *plot)
{
    const QCPRange keys = plot->xAxis->range();
    QCPRange values;
    bool any = false;
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        if (!graph->visible())
            continue;
        bool found = false;
        const QCPRange range = graph->getValueRange(found, QCP::sdBoth, keys);
        if (!found)
            continue;
        values = any ? QCPRange(std::min(values.lower, range.lower), std::max(values.upper, range.upper)) : range;
        any = true;
    }
    if (!any)
        return;
    const double room = std::max((values.upper - values.lower) * 0.05, 0.5);
    plot->yAxis->setRange(values.lower - room, values.upper + room);
}

void styleAxis(QCPAxis *axis)
{
    const QPen pen(kGrey, 1);
    axis->setBasePen(pen);
    axis->setTickPen(pen);
    axis->setSubTickPen(pen);
    axis->setTickLabelColor(Qt::white);
    axis->setLabelColor(Qt::white);
}
} // namespace

bool parseSeriesKey(const QString &key, SeriesIds &ids)
{
    static const QRegularExpression pattern(QStringLiteral("^C:(\\d+)_D:(\\d+)_F:(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch())
        return false;
    ids.camera = match.captured(1).toInt();
    ids.detect = match.captured(2).toInt();
    ids.region = match.captured(3).toInt();
    return true;
}

QString curveName(const QString &key)
{
    SeriesIds ids;
    if (!parseSeriesKey(key, ids))
        return key;
    return QStringLiteral("相机:%1_%2_区域:%3")
        .arg(ids.camera + 1)
        .arg(ids.detect == 0 ? QStringLiteral("成品检测") : QStringLiteral("模腔检测"))
        .arg(ids.region + 1);
}

QColor curveColour(int index)
{
    if (index >= 0 && index < 10)
        return fixedColour(index);
    const int red = std::rand() % 255;
    const int green = std::rand() % 255;
    const int blue = std::rand() % 255;
    return QColor(red, green, blue, 255);
}

TrendPlotModel::Curve TrendPlotModel::makeCurve(const QString &key, const QList<SeriesPoint> &points)
{
    Curve curve;
    curve.key = key;
    curve.index = counter;
    curve.name = curveName(key);
    curve.colour = curveColour(counter);
    curve.keys.reserve(points.size());
    curve.values.reserve(points.size());
    for (const SeriesPoint &p : points) {
        curve.keys.append(p.time);
        curve.values.append(p.value);
    }
    curveMap.insert(key, counter);
    shown.append(counter);
    ++counter;
    return curve;
}

QVector<TrendPlotModel::Curve> TrendPlotModel::load(const SeriesMap &series)
{
    clear();
    QVector<Curve> curves;
    for (auto it = series.constBegin(); it != series.constEnd(); ++it)
        if (!it.value().isEmpty())
            curves.append(makeCurve(it.key(), it.value()));
    hasCurves = !curveMap.isEmpty();
    return curves;
}

TrendPlotModel::Appended TrendPlotModel::append(const SeriesMap &pending)
{
    Appended out;
    bool any = false;
    for (const QList<SeriesPoint> &points : pending)
        any = any || !points.isEmpty();
    if (any && !hasCurves) {
        out.dropPlaceholder = true;
        hasCurves = true;
    }
    for (auto it = pending.constBegin(); it != pending.constEnd(); ++it) {
        if (it.value().isEmpty())
            continue;
        const auto found = curveMap.constFind(it.key());
        if (found != curveMap.constEnd()) {
            Curve curve;
            curve.key = it.key();
            curve.index = found.value();
            for (const SeriesPoint &p : it.value()) {
                curve.keys.append(p.time);
                curve.values.append(p.value);
            }
            out.extended.append(curve);
        } else {
            out.created.append(makeCurve(it.key(), it.value()));
        }
    }
    return out;
}

void TrendPlotModel::clear()
{
    curveMap.clear();
    shown.clear();
    counter = 0;
    hasCurves = false;
}

void TrendPlotModel::setFilter(int camera, int detect, int region, const QDateTime &start, const QDateTime &end)
{
    filter = {camera, detect, region};
    windowStart = start;
    windowEnd = end;
}

QMap<int, bool> TrendPlotModel::applyFilter()
{
    shown.clear();
    QMap<int, bool> visible;
    for (auto it = curveMap.constBegin(); it != curveMap.constEnd(); ++it) {
        SeriesIds ids;
        const bool parsed = parseSeriesKey(it.key(), ids);
        const bool show = parsed && (filter.camera == -1 || filter.camera == ids.camera)
                          && (filter.detect == -1 || filter.detect == ids.detect)
                          && (filter.region == -1 || filter.region == ids.region);
        visible.insert(it.value(), show);
        if (show)
            shown.append(it.value());
    }
    return visible;
}

void TrendPlotModel::resetWindow(const QDateTime &now)
{
    windowStart = now.addSecs(-890);
    windowEnd = now.addSecs(10);
}

mCustomPlot::mCustomPlot(QWidget *parent, TemperatureChartData *data, Clock clock)
    : QWidget(parent), m_data(data ? data : TemperatureChartData::instance()), m_clock(std::move(clock))
{
    m_model.resetWindow(now());
    setFixedSize(1764, 804);
    m_plot = new QCustomPlot(this);
    m_plot->setGeometry(2, 2, 1760, 800);
    m_plot->setBackground(QBrush(QColor(38, 46, 52)));
    styleAxis(m_plot->xAxis);
    styleAxis(m_plot->yAxis);
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    ticker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    m_plot->xAxis->setTicker(ticker);
    connect(m_plot->xAxis, QOverload<const QCPRange &>::of(&QCPAxis::rangeChanged), m_plot->xAxis2,
            QOverload<const QCPRange &>::of(&QCPAxis::setRange));
    m_plot->yAxis->setLabel(QStringLiteral("温度°C"));

    // The legend in a column of its own left of the axis rectangle.
    m_plot->legend->setVisible(true);
    m_plot->legend->setBrush(Qt::NoBrush);
    m_plot->legend->setBorderPen(Qt::NoPen);
    m_plot->legend->setTextColor(Qt::white);
    m_plot->legend->setSelectableParts(QCPLegend::spItems);
    m_plot->legend->setSelectedTextColor(kGold);
    auto *legendCell = new QCPLayoutGrid;
    m_plot->plotLayout()->insertColumn(0);
    m_plot->plotLayout()->addElement(0, 0, legendCell);
    legendCell->addElement(0, 0, m_plot->legend);
    // An empty row below takes the spare height, so the items stay together
    // at the top instead of spreading down the column.
    legendCell->addElement(1, 0, new QCPLayoutElement(m_plot));
    legendCell->setRowStretchFactor(0, 0.001);
    legendCell->setMargins(QMargins(10, 15, 10, 300));
    m_plot->plotLayout()->setColumnStretchFactor(0, 0.001);
    m_plot->axisRect()->setAutoMargins(QCP::msNone);
    m_plot->axisRect()->setMargins(QMargins(60, 30, 20, 30));

    m_plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables | QCP::iSelectLegend);
    m_plot->selectionRect()->setPen(QPen(Qt::black, 1, Qt::DashLine));
    m_plot->selectionRect()->setBrush(QBrush(QColor(0, 0, 100, 50)));
    m_plot->setSelectionRectMode(QCP::srmNone);

    m_tracer = new QCPItemTracer(m_plot);
    m_tracer->setPen(QPen(kGold));
    m_tracer->setBrush(QBrush(kGold));
    m_tracer->setStyle(QCPItemTracer::tsCircle);
    m_tracer->setSize(5);
    m_tracer->setInterpolating(true);
    m_tracer->setVisible(false);
    m_readOut = new QCPItemText(m_plot);
    m_readOut->setLayer(QStringLiteral("overlay"));
    m_readOut->setFont(QFont(QStringLiteral("SimHei"), 10));
    m_readOut->setColor(Qt::white);
    m_readOut->setPadding(QMargins(5, 5, 5, 5));
    m_readOut->setBrush(QBrush(QColor(112, 112, 112, 112)));
    m_readOut->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_readOut->position->setParentAnchor(m_tracer->position);
    m_readOut->setVisible(false);

    m_liveButton = new customButton(m_plot);
    m_liveButton->setText(QStringLiteral("实时"));
    m_liveButton->setChecked(true);
    m_liveButton->setGeometry(10, 600, 100, 40);
    connect(m_liveButton, &QPushButton::clicked, this, &mCustomPlot::togglePause);
    m_restoreButton = new ColorButton(QStringLiteral("还原"), m_plot);
    m_restoreButton->setGeometry(120, 600, 100, 40);
    connect(m_restoreButton, &QPushButton::clicked, this, &mCustomPlot::rescaleTime);
    m_areaButton = new customButton(m_plot);
    m_areaButton->setText(QStringLiteral("区域移动"));
    m_areaButton->setChecked(true);
    m_areaButton->setGeometry(10, 650, 100, 40);
    connect(m_areaButton, &QPushButton::clicked, this, &mCustomPlot::toggleArea);
    m_labelsButton = new customButton(m_plot);
    m_labelsButton->setText(QStringLiteral("显示标签"));
    m_labelsButton->setChecked(true);
    m_labelsButton->setGeometry(120, 650, 100, 40);
    connect(m_labelsButton, &QPushButton::clicked, this, &mCustomPlot::toggleLabels);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &mCustomPlot::realTimeDataSlot);
    connect(m_plot, SIGNAL(selectionChangedByUser()), this, SLOT(selectedShow()));

    setObjectName(QStringLiteral("wgt"));
    setStyleSheet(QStringLiteral("QWidget#wgt{border: 2px solid #707070;}"));
    rescaleTime();
}

mCustomPlot::~mCustomPlot() = default;

QDateTime mCustomPlot::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void mCustomPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(53, 61, 69));
}

void mCustomPlot::clearGraphs()
{
    m_plot->clearGraphs();
    m_model.clear();
}

void mCustomPlot::addCurve(const TrendPlotModel::Curve &curve)
{
    QCPGraph *graph = m_plot->addGraph();
    graph->setPen(QPen(curve.colour, 1));
    graph->setName(curve.name);
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setData(curve.keys, curve.values, false);
}

void mCustomPlot::loadCurves()
{
    m_plot->clearGraphs();
    const QVector<TrendPlotModel::Curve> curves = m_model.load(m_data->temperatureSeries());
    for (const TrendPlotModel::Curve &curve : curves) {
        addCurve(curve);
        m_plot->graph()->rescaleAxes();
    }
    if (curves.isEmpty())
        m_plot->addGraph()->setName(QString::fromUtf8(TrendPlotModel::kPlaceholderName));
    m_plot->replot();
}

void mCustomPlot::appendNewPoints()
{
    const TrendPlotModel::Appended appended = m_model.append(m_data->takePendingPoints());
    if (appended.dropPlaceholder)
        m_plot->clearGraphs();
    for (const TrendPlotModel::Curve &curve : appended.extended)
        if (QCPGraph *graph = m_plot->graph(curve.index))
            graph->addData(curve.keys, curve.values, false);
    for (const TrendPlotModel::Curve &curve : appended.created)
        addCurve(curve);
}

void mCustomPlot::resetWindow()
{
    m_model.resetWindow(now());
}

void mCustomPlot::rescaleTime()
{
    if (m_model.windowValid())
        m_plot->xAxis->setRange(static_cast<double>(m_model.windowStart.toSecsSinceEpoch()),
                                static_cast<double>(m_model.windowEnd.toSecsSinceEpoch()));
    rescaleValues(m_plot);
    m_plot->replot();
}

void mCustomPlot::realTimeDataSlot()
{
    resetWindow();
    m_plot->xAxis->setRange(static_cast<double>(m_model.windowStart.toSecsSinceEpoch()),
                            static_cast<double>(m_model.windowEnd.toSecsSinceEpoch()));
    appendNewPoints();
    rescaleValues(m_plot);
    m_plot->legend->setVisible(!m_model.curveMap.isEmpty());
    m_plot->replot();
}

void mCustomPlot::togglePause()
{
    HistoryReads &reads = m_data->history();
    if (reads.temperatureMode != 0) {
        // A search still running is no longer wanted.
        reads.cancelRead(HistoryReads::Temperature);
        reads.temperatureMode = 0;
        setLiveButton(QStringLiteral("实时"), true);
        clearGraphs();
        // Points that arrived while paused are in the live curves already.
        m_data->takePendingPoints();
        loadCurves();
        showLegendIfCurves();
        rescaleTime();
        startTimer();
    } else {
        reads.temperatureMode = 1;
        setLiveButton(QStringLiteral("暂停"), false);
        stopTimer();
    }
}

void mCustomPlot::setFilterAndWindow(int camera, int detect, int region, const QDateTime &start, const QDateTime &end)
{
    m_model.setFilter(camera, detect, region, start, end);
}

void mCustomPlot::setFilter()
{
    m_tracer->setVisible(false);
    m_readOut->setVisible(false);
    m_plot->replot();
    const QMap<int, bool> visible = m_model.applyFilter();
    for (auto it = visible.constBegin(); it != visible.constEnd(); ++it)
        if (QCPGraph *graph = m_plot->graph(it.key()))
            graph->setVisible(it.value());
    m_plot->replot();
}

void mCustomPlot::setLiveButton(const QString &text, bool checked)
{
    m_liveButton->setText(text);
    m_liveButton->setChecked(checked);
}

void mCustomPlot::showLegendIfCurves()
{
    m_plot->legend->setVisible(!m_model.curveMap.isEmpty());
    m_plot->replot();
}

void mCustomPlot::startTimer()
{
    m_timer.start(1000);
}

void mCustomPlot::stopTimer()
{
    m_timer.stop();
}

void mCustomPlot::toggleArea()
{
    if (!m_zoomMode) {
        m_plot->setSelectionRectMode(QCP::srmZoom);
        m_zoomMode = true;
        m_areaButton->setText(QStringLiteral("区域放大"));
        m_areaButton->setChecked(false);
    } else {
        m_plot->setSelectionRectMode(QCP::srmNone);
        m_zoomMode = false;
        m_areaButton->setText(QStringLiteral("区域移动"));
        m_areaButton->setChecked(true);
    }
}

void mCustomPlot::toggleLabels()
{
    if (!m_labelsOn) {
        m_tracer->setVisible(true);
        m_readOut->setVisible(true);
        m_plot->replot();
        m_labelsOn = true;
        connect(m_plot, SIGNAL(mousePress(QMouseEvent *)), this, SLOT(mouseMove1(QMouseEvent *)));
        m_labelsButton->setText(QStringLiteral("显示标签"));
        m_labelsButton->setChecked(true);
    } else {
        m_tracer->setVisible(false);
        m_readOut->setVisible(false);
        m_plot->replot();
        m_labelsOn = false;
        disconnect(m_plot, SIGNAL(mousePress(QMouseEvent *)), this, SLOT(mouseMove1(QMouseEvent *)));
        m_labelsButton->setText(QStringLiteral("隐藏标签"));
        m_labelsButton->setChecked(false);
    }
}

void mCustomPlot::selectedShow()
{
    for (int i = 0; i < m_plot->graphCount(); ++i) {
        QCPGraph *graph = m_plot->graph(i);
        QCPPlottableLegendItem *item = m_plot->legend->itemWithPlottable(graph);
        if ((item && item->selected()) || graph->selected()) {
            m_model.selected = i;
            graph->selectionDecorator()->setPen(QPen(kGold, 3));
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
            if (item) {
                item->setSelectedTextColor(kGold);
                item->setSelected(true);
            }
        }
    }
}

void mCustomPlot::mouseMove1(QMouseEvent *event)
{
    const int index = m_model.selected;
    if (m_model.canTrace(index) && index < m_plot->graphCount()) {
        m_tracer->setVisible(true);
        m_readOut->setVisible(true);
        const double x = m_plot->xAxis->pixelToCoord(event->pos().x());
        m_tracer->setGraph(m_plot->graph(index));
        m_tracer->setGraphKey(x);
        m_tracer->setInterpolating(true);
        m_tracer->updatePosition();
        const double key = m_tracer->position->key();
        const double value = m_tracer->position->value();
        m_readOut->setText(QStringLiteral("日期:%1\n温度:%2")
                               .arg(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(key)).toString(
                                        QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                    QString::number(value, 'g')));
    } else {
        m_tracer->setVisible(false);
        m_readOut->setVisible(false);
    }
    m_plot->replot();
}
