#include "recorddialogs/statisticsdialog.h"

#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "recorddialogs/recordsdialogparts.h"
#include "recorddialogs/statisticshistogram.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"
#include "records/temperatureexport.h"
#include "widgets/periodpicker.h"
#include "widgets/timefields.h"
#include "widgets/tipbox.h"
#include "widgets/widgetkit.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

StatisticsWidget *gStatisticsWidget = nullptr;

void initRecordsResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(recorddialogs);
        done = true;
    }
}

namespace {
// How long the live view gathers the runs of a cycle before it counts again.
constexpr int kLiveRefreshMs = 200;

QLabel *fixedLabel(const QString &text, QWidget *parent, int width, int height, Qt::Alignment align)
{
    auto *label = new QLabel(text, parent);
    label->setFixedSize(width, height);
    label->setAlignment(align);
    return label;
}

// Centred on the main window, which fills the screen.
void centreOnScreen(QWidget *widget)
{
    QSize screen(gScreenWidth, gScreenHeight);
    if (screen.isEmpty() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    widget->move((screen.width() - widget->width()) / 2, (screen.height() - widget->height()) / 2);
}
} // namespace

CameraStatisticsWidget::CameraStatisticsWidget(TemperatureChartData *data, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CameraStatisticsWidget"));
    const QFont font(QStringLiteral("SimHei"), 10);
    auto *column = new QVBoxLayout;
    column->setSpacing(20);
    column->setContentsMargins(30, 30, 0, 0);
    auto *heading = new QLabel(uiText(587), this);
    heading->setFixedSize(150, 35);
    heading->setFont(font);
    column->addWidget(heading);
    auto addPair = [&](int entry, const char *name, const char *style) {
        QLabel *caption = fixedLabel(uiText(entry), this, 120, 25, Qt::AlignRight | Qt::AlignVCenter);
        caption->setFont(font);
        QLabel *value = fixedLabel(QString(), this, 120, 25, Qt::AlignRight | Qt::AlignVCenter);
        value->setObjectName(QLatin1String(name));
        value->setFont(font);
        value->setStyleSheet(QLatin1String(style));
        column->addWidget(caption);
        column->addWidget(value);
        return value;
    };
    m_totalCount = addPair(547, "totalCount", "color: #F2803F;");
    m_totalNGCount = addPair(543, "totalNGCount", "color:red;");
    m_totalNGRate = addPair(588, "totalNGRate", "color:red;");
    column->addStretch();

    HistoryReads &reads = data->history();
    const HistogramCounts &counts = reads.counts();
    m_totalCount->setText(QString::number(counts.totalCount));
    m_totalNGCount->setText(QString::number(counts.totalNGCount));
    m_totalNGRate->setText(ngRateText(counts.totalNGRate));
    const QList<QStringList> labels = reads.axisLabels();
    m_histogram = new Histogram(this, labels.value(0), labels.value(1), counts.okCounts, counts.ngCounts);
    m_histogram->setSource(data);
    m_histogram->setFixedHeight(760);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->addLayout(column);
    row->addWidget(m_histogram, 1);
}

void CameraStatisticsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

StatisticsWidget::StatisticsWidget(QWidget *parent, TemperatureChartData *data, int cameraCount)
    : QDialog(parent), m_data(data ? data : TemperatureChartData::instance())
{
    initRecordsResources();
    setFixedSize(1800, 950);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pStackedWidget"));
    m_stack->setFixedSize(1760, 800);

    const QFont comboFont(QStringLiteral("SimHei"), 15);
    m_camera = makeFilterCombo(this, 586, std::max(cameraCount, 0), 180, comboFont);
    m_detect = makeFilterCombo(this, 591, std::max(gDetectCount, 0), 180, comboFont);
    m_region = makeFilterCombo(this, 592, 10, 180, comboFont);
    m_period = new FromTimeToTime(this);
    m_page = new CameraStatisticsWidget(m_data, m_stack);
    m_stack->addWidget(m_page);
    m_loading = new tipbox(1, nullptr, 600, 420);
    m_loading->setText(QStringLiteral("数据加载中"));
    m_loading->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);
    QPushButton *close = nullptr;
    layout->addWidget(
        buildRecordsTitleBar(this, 1800, QStringLiteral(":/Statistics.png"), QStringLiteral("生产统计"), &close));
    m_closeButton = close;
    connect(close, &QPushButton::clicked, this, &StatisticsWidget::closeDialog);
    layout->addWidget(buildFilterBar());
    layout->addWidget(m_stack, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(m_page->histogram(), &Histogram::finishDraw, m_loading, &QWidget::close);
    connect(m_data->history().readerThread(), &dataThread::readResFinished, this, &StatisticsWidget::finishSearch);
    for (ComboBox *combo : {m_camera, m_detect, m_region})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &StatisticsWidget::comboxChange);
    connect(&m_data->exporter(), &TemperatureExport::exportFailed, this, &StatisticsWidget::exportFailed);
    connect(&m_data->exporter(), &TemperatureExport::exportFinish, this, [this] { m_exportPending = false; });

    // Live, a stored run shows up at once; the runs of one cycle come in
    // a burst and are counted together.
    m_liveTimer = new QTimer(this);
    m_liveTimer->setSingleShot(true);
    m_liveTimer->setInterval(kLiveRefreshMs);
    connect(m_liveTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            refreshLive();
    });
    connect(m_data, &TemperatureChartData::liveResultsChanged, this, [this] {
        if (isVisible() && m_data->history().resultMode == 0 && !m_liveTimer->isActive())
            m_liveTimer->start();
    });

    centreOnScreen(this);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    setObjectName(QStringLiteral("statisticswidget"));
    setStyleSheet(QStringLiteral("QWidget#statisticswidget{background-color: #1E1E1E;}QStackedWidget#pStackedWidget{"
                                 "background-color: #262E34;border: 1px solid #707070;}QLabel{color: white;font-size: "
                                 "20px;}"));
}

QWidget *StatisticsWidget::buildFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setFixedSize(1800, 80);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    auto addPair = [&](const QString &text, QWidget *field) {
        auto *label = new QLabel(text, bar);
        row->addWidget(label);
        row->addSpacing(8);
        row->addWidget(field);
        row->addSpacing(30);
    };
    addPair(QStringLiteral("相机号"), m_camera);
    addPair(QStringLiteral("检测号"), m_detect);
    addPair(QStringLiteral("区域号"), m_region);
    addPair(QStringLiteral("日期时间"), m_period);
    auto *search = new ColorButton(QStringLiteral("确定"), bar);
    search->setFixedSize(120, 50);
    row->addWidget(search);
    row->addStretch();
    auto *exportButton = new ColorButton(QStringLiteral("导出数据"), bar);
    exportButton->setFixedSize(200, 50);
    row->addWidget(exportButton);
    row->addSpacing(10);
    m_searchButton = search;
    m_exportButton = exportButton;
    connect(search, &QPushButton::clicked, this, &StatisticsWidget::startSearch);
    connect(exportButton, &QPushButton::clicked, this, &StatisticsWidget::startExport);
    return bar;
}

ResultQuery StatisticsWidget::filters() const
{
    return comboFilters(m_camera, m_detect, m_region);
}

void StatisticsWidget::resetToToday()
{
    HistoryReads &reads = m_data->history();
    // A search still running belongs to the last opening.
    reads.cancelRead(HistoryReads::Results);
    m_loading->hide();
    ResultQuery query;
    const QDate today = reads.today();
    query.from = QDateTime(today, QTime(0, 0, 0, 0));
    query.to = QDateTime(today, QTime(23, 59, 59, 999));
    for (ComboBox *combo : {m_camera, m_detect, m_region}) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(0);
    }
    m_period->clearAll();
    reads.resultMode = 0;
    m_data->setQuery(query);
    m_data->setDayAxis();
    m_data->computeHistogram();
    changeLeftInfo();
    m_page->histogram()->setLabels();
    const QList<QList<int>> counts = m_data->histogramCounts();
    m_page->histogram()->setCounts(counts.value(0), counts.value(1));
}

void StatisticsWidget::refreshLive()
{
    if (m_data->history().resultMode != 0)
        return;
    m_data->computeHistogram();
    changeLeftInfo();
    const QList<QList<int>> counts = m_data->histogramCounts();
    m_page->histogram()->setCounts(counts.value(0), counts.value(1));
}

void StatisticsWidget::changeLeftInfo()
{
    const HistogramCounts &counts = m_data->history().counts();
    m_page->totalCount()->setText(QString::number(counts.totalCount));
    m_page->totalNGCount()->setText(QString::number(counts.totalNGCount));
    m_page->totalNGRate()->setText(ngRateText(counts.totalNGRate));
}

void StatisticsWidget::comboxChange(int)
{
    ResultQuery query = m_data->query;
    const ResultQuery chosen = filters();
    query.camera = chosen.camera;
    query.detect = chosen.detect;
    query.region = chosen.region;
    if (m_data->history().resultMode == 1)
        return;
    m_data->setQuery(query);
    m_data->computeHistogram();
    changeLeftInfo();
    const QList<QList<int>> counts = m_data->histogramCounts();
    m_page->histogram()->setCounts(counts.value(0), counts.value(1));
}

void StatisticsWidget::startSearch()
{
    ResultQuery query = filters();
    query.from = m_period->startTime;
    query.to = m_period->endTime;
    if (!query.from.isValid() || !query.to.isValid()) {
        DialogSeam::warn(QStringLiteral("时间检索不能为空"), this);
        return;
    }
    m_loading->show();
    m_data->history().resultMode = 1;
    m_data->setQuery(query);
    // Only the statistics: a temperature search in progress is not touched.
    m_data->history().startRead(HistoryReads::Results, query);
}

void StatisticsWidget::finishSearch()
{
    changeLeftInfo();
    m_page->histogram()->setLabels();
    const QList<QList<int>> counts = m_data->histogramCounts();
    m_page->histogram()->setCounts(counts.value(0), counts.value(1));
}

void StatisticsWidget::startExport()
{
    ResultQuery query = filters();
    query.from = m_period->startTime;
    query.to = m_period->endTime;
    if (startRecordsExport(this, m_data, query, TemperatureExport::AllRows))
        m_exportPending = true;
}

void StatisticsWidget::exportFailed(const QString &why)
{
    if (!m_exportPending)
        return;
    m_exportPending = false;
    DialogSeam::warn(why, isVisible() ? this : nullptr);
}

void StatisticsWidget::closeDialog()
{
    m_loading->close();
    m_data->history().cancelRead(HistoryReads::Results);
    if (gOpenPeriodPicker) {
        gOpenPeriodPicker->close();
        gOpenPeriodPicker = nullptr;
        m_period->pressCount = 0;
    }
    closeOpenTimeRoller();
    m_data->history().resultMode = 0;
    done(0);
}

bool StatisticsWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        closePickersOnPress(m_period);
    return QDialog::event(event);
}

bool recordsDialogMayOpen(bool enabled, const QString &disabledText, const TemperatureChartData &data, QWidget *parent)
{
    if (!enabled) {
        DialogSeam::warn(disabledText, parent);
        return false;
    }
    if (!data.firstReadDone()) {
        DialogSeam::warn(QStringLiteral("数据还未加载完成.."), parent);
        return false;
    }
    return true;
}
