#include "recorddialogs/temperaturechartdialog.h"

#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "recorddialogs/recordsdialogparts.h"
#include "recorddialogs/statisticsdialog.h"
#include "recorddialogs/temperaturetrendplot.h"
#include "records/historyreads.h"
#include "records/temperaturechartdata.h"
#include "records/temperatureexport.h"
#include "widgets/edit.h"
#include "widgets/periodpicker.h"
#include "widgets/timefields.h"
#include "widgets/tipbox.h"
#include "widgets/widgetkit.h"

#include <QCheckBox>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

TemperatureChartWidget *gTemperatureChartWidget = nullptr;

namespace {
const char *const kCheckStyle =
    "QCheckBox::indicator::unchecked {width: 35px;height: 35px;image: url(:/Unchecked.png);}"
    "QCheckBox::indicator::checked {width: 35px;height: 35px;image: url(:/Checked.png);}"
    "QCheckBox::enabled::checked {color: #ffffff;}QCheckBox::enabled::unchecked {color: #999999;}";
} // namespace

TemperatureChartWidget::TemperatureChartWidget(QWidget *parent, TemperatureChartData *data, int cameraCount)
    : QDialog(parent), m_data(data ? data : TemperatureChartData::instance())
{
    initRecordsResources();
    setFixedSize(1850, 950);
    setFont(QFont(QStringLiteral("SimHei"), 15));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    setStyleSheet(QStringLiteral("QWidget{background-color: #1E1E1E;}QLabel{color: white;font-size: 20px;}"));
    QSize screen(gScreenWidth, gScreenHeight);
    if (screen.isEmpty() && QGuiApplication::primaryScreen())
        screen = QGuiApplication::primaryScreen()->size();
    move((screen.width() - width()) / 2, (screen.height() - height()) / 2);

    m_plot = new mCustomPlot(this, m_data);
    m_loading = new tipbox(1, nullptr, 600, 420);
    m_loading->setText(QStringLiteral("数据加载中"));
    m_loading->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);
    layout->addWidget(buildRecordsTitleBar(this, 1850, QStringLiteral(":/TemperatureChart"), QStringLiteral("温度波形图"),
                                           &m_closeButton));
    layout->addWidget(buildFilterBar(cameraCount));
    layout->addWidget(m_plot, 0, Qt::AlignHCenter);
    layout->addStretch();

    connect(m_searchButton, &QPushButton::clicked, this, &TemperatureChartWidget::startSearch);
    connect(m_closeButton, &QPushButton::clicked, this, &TemperatureChartWidget::closeDialog);
    connect(m_exportButton, &QPushButton::clicked, this, &TemperatureChartWidget::startExport);
    connect(m_data->history().readerThread(), &dataThread::readTempFinished, this,
            &TemperatureChartWidget::finishSearch);
    connect(m_data, &TemperatureChartData::exportFinish, this, &TemperatureChartWidget::finishExport);
    connect(&m_data->exporter(), &TemperatureExport::exportFailed, this, &TemperatureChartWidget::exportFailed);
}

QWidget *TemperatureChartWidget::buildFilterBar(int cameraCount)
{
    auto *bar = new QWidget(this);
    bar->setFixedSize(1850, 80);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(0);
    m_camera = makeFilterCombo(bar, 586, std::max(cameraCount, 0), 120, font());
    m_detect = makeFilterCombo(bar, 591, std::max(gDetectCount, 0), 120, font());
    m_region = makeFilterCombo(bar, 592, 10, 120, font());
    for (ComboBox *combo : {m_camera, m_detect, m_region})
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TemperatureChartWidget::comboxChange);
    m_period = new FromTimeToTime(bar);
    auto addPair = [&](const QString &text, QWidget *field, int after) {
        row->addWidget(new QLabel(text, bar));
        row->addSpacing(8);
        row->addWidget(field);
        row->addSpacing(after);
    };
    addPair(QStringLiteral("相机号"), m_camera, 24);
    addPair(QStringLiteral("检测号"), m_detect, 24);
    addPair(QStringLiteral("区域号"), m_region, 24);
    addPair(QStringLiteral("日期时间"), m_period, 16);
    m_searchButton = new ColorButton(QStringLiteral("确认"), bar);
    m_searchButton->setFixedSize(120, 50);
    row->addWidget(m_searchButton);
    row->addStretch();
    m_periodic = new QCheckBox(QStringLiteral("定时记录"), bar);
    m_periodic->setFixedHeight(40);
    m_periodic->setStyleSheet(QLatin1String(kCheckStyle));
    row->addWidget(m_periodic);
    row->addSpacing(8);
    m_minutes = new Edit(EditIntegerValidator, bar);
    m_minutes->setFixedSize(70, 40);
    m_minutes->setAlignment(Qt::AlignCenter);
    m_minutes->setValidator(new QIntValidator(0, 100, m_minutes));
    m_minutes->setStyleSheet(QStringLiteral("QLineEdit{   background:white;   font-size:30px;}"));
    m_minutes->setText(QString::number(currentSettings().regularTime));
    connect(m_minutes, &Edit::focusOut, this, &TemperatureChartWidget::minutesChanged);
    row->addWidget(m_minutes);
    row->addSpacing(4);
    row->addWidget(new QLabel(QStringLiteral("分钟"), bar));
    row->addSpacing(16);
    m_exportButton = new ColorButton(QStringLiteral("导出数据"), bar);
    m_exportButton->setFixedSize(200, 50);
    row->addWidget(m_exportButton);
    return bar;
}

ResultQuery TemperatureChartWidget::filters() const
{
    return comboFilters(m_camera, m_detect, m_region);
}

void TemperatureChartWidget::startRealTime()
{
    // A search of an earlier opening must not land in this one.
    m_data->history().cancelRead(HistoryReads::Temperature);
    m_loading->hide();
    m_plot->setLiveButton(QStringLiteral("实时"), true);
    m_plot->resetWindow();
    m_plot->clearGraphs();
    m_plot->rescaleTime();
    // Points that came while nobody drew them are in the live curves.
    m_data->takePendingPoints();
    m_plot->loadCurves();
    m_plot->showLegendIfCurves();
    m_plot->rescaleTime();
    m_plot->startTimer();
}

void TemperatureChartWidget::comboxChange(int)
{
    if (m_data->history().temperatureMode == 2)
        return;
    const ResultQuery f = filters();
    m_plot->setFilterAndWindow(f.camera, f.detect, f.region, QDateTime(), QDateTime());
    m_plot->setFilter();
}

void TemperatureChartWidget::startSearch()
{
    const QDateTime from = m_period->startTime, to = m_period->endTime;
    if (!from.isValid() || !to.isValid()) {
        DialogSeam::warn(QStringLiteral("时间检索不能为空"), this);
        return;
    }
    m_loading->show();
    m_plot->stopTimer();
    m_data->history().temperatureMode = 2;
    m_plot->setLiveButton(QStringLiteral("暂停"), false);
    ResultQuery query = filters();
    query.from = from;
    query.to = to;
    m_data->setQuery(query);
    m_data->history().startRead(HistoryReads::Temperature, query);
    m_plot->clearGraphs();
    m_plot->setFilterAndWindow(query.camera, query.detect, query.region, from, to);
    m_searchFrom = from;
    m_searchTo = to;
}

void TemperatureChartWidget::finishSearch()
{
    qInfo() << "finishSearch";
    qInfo() << "main_thread" << QThread::currentThread();
    m_loading->close();
    // The live button may have left history mode while the search ran.
    if (m_data->history().temperatureMode != 2)
        return;
    m_plot->loadCurves();
    m_plot->setFilterAndWindow(m_plot->model().filter.camera, m_plot->model().filter.detect,
                               m_plot->model().filter.region, m_searchFrom, m_searchTo);
    m_plot->rescaleTime();
    m_plot->showLegendIfCurves();
    m_loading->close();
}

void TemperatureChartWidget::minutesChanged()
{
    if (m_minutes->text().isEmpty()) {
        m_minutes->setText(QString::number(currentSettings().regularTime));
        return;
    }
    bool ok = false;
    const int minutes = m_minutes->text().toInt(&ok);
    if (!ok || minutes < 0 || minutes > 100) {
        m_minutes->setText(QString::number(currentSettings().regularTime));
        return;
    }
    if (gSysParam) {
        gSysParam->regularTime = minutes;
        saveSysParam(gSysParam);
    }
    m_data->setRegularInterval(minutes);
    qInfo() << "set regularTime";
}

void TemperatureChartWidget::startExport()
{
    if (m_data->exporter().exportRunning()) {
        DialogSeam::warn(exportStatusText(TemperatureExport::AlreadyRunning), this);
        return;
    }
    ResultQuery query = filters();
    query.from = m_period->startTime;
    query.to = m_period->endTime;
    const int mode = m_periodic->isChecked() ? TemperatureExport::PeriodicRows : TemperatureExport::AllRows;
    if (startRecordsExport(this, m_data, query, mode))
        m_exportPending = true;
}

void TemperatureChartWidget::finishExport()
{
    m_exportPending = false;
    auto *box = new tipbox(1, nullptr, 600, 420);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setText(QStringLiteral("数据导出完成"));
    box->show();
}

void TemperatureChartWidget::exportFailed(const QString &why)
{
    if (!m_exportPending)
        return;
    m_exportPending = false;
    DialogSeam::warn(why, isVisible() ? this : nullptr);
}

void TemperatureChartWidget::closeDialog()
{
    for (ComboBox *combo : {m_camera, m_detect, m_region})
        combo->setCurrentIndex(0);
    m_loading->close();
    m_data->history().cancelRead(HistoryReads::Temperature);
    m_plot->stopTimer();
    close();
    if (gOpenPeriodPicker) {
        gOpenPeriodPicker->close();
        gOpenPeriodPicker = nullptr;
    }
    m_period->pressCount = 0;
    closeOpenTimeRoller();
}

void TemperatureChartWidget::showEvent(QShowEvent *event)
{
    const QDateTime now = QDateTime::currentDateTime();
    m_period->setStartTime(now.addDays(-1));
    m_period->setEndTime(now);
    QDialog::showEvent(event);
}

bool TemperatureChartWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        closePickersOnPress(m_period);
    return QDialog::event(event);
}
