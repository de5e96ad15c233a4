#include "mainwindow/dock/dottomdockwidget.h"

#include "mainwindow/resources/screenresources.h"
#include "widgets/framestyle.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QVariant>

namespace {

QFont simHei(int pointSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPointSize(pointSize);
    return font;
}

QString dockStyle()
{
    QString style = QStringLiteral("QWidget#pWgtDottomDock{background-color:#353D45;}");
    for (const char *name : {"_btn_repick", "_btn_startstop"}) {
        style += QStringLiteral("QPushButton#%1{font-size:22px;color:white;background-color:#2687F2;"
                                "text-align:center;border:none;}"
                                "QPushButton#%1:pressed{color:#2687F2;background-color:#FFC107;}")
                     .arg(QLatin1String(name));
    }
    style += QStringLiteral("QPushButton#%1[is_running = true]{color:white;background-color:#F24C3F;}")
                 .arg(QStringLiteral("_btn_startstop"));
    return style;
}

} // namespace

IOWidget_Item::IOWidget_Item(bool input, int lampIndex, QWidget *parent)
    : QPushButton(parent)
    , isInput(input)
    , index(lampIndex)
{
    setFixedSize(60, 60);
    setStyleSheet(QStringLiteral(
        "outline:0px;border:none;font-size:20px;color:white;background-color:transparent;"));
    setFocusPolicy(Qt::NoFocus);
}

void IOWidget_Item::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = on ? Qt::green : Qt::red;
    painter.setPen(colour);
    painter.setBrush(colour);
    painter.drawEllipse(12, 0, 36, 36);
    painter.setFont(simHei(10));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 40, 60, 20), Qt::AlignCenter, ioLampCaption(!isInput, index));
}

IOStatusWidget_2::IOStatusWidget_2(IoBitReader reader, bool productNgEjectorPulse, QWidget *parent)
    : QWidget(parent)
    , m_reader(std::move(reader))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("IOStatusWidget_2"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (bool output : {false, true}) {
        auto *group = new QHBoxLayout();
        group->setContentsMargins(0, 0, 0, 0);
        group->setSpacing(3);
        for (int i = 0; i < kIoLamps; ++i) {
            auto *lamp = new IOWidget_Item(!output, i, this);
            lamp->setVisible(ioLampVisible(output, i, productNgEjectorPulse));
            group->addWidget(lamp);
            (output ? outputLamps : inputLamps).append(lamp);
        }
        row->addLayout(group);
    }
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        refresh();
        m_timer->start(20);
    });
    m_timer->start(1);
}

void IOStatusWidget_2::refresh()
{
    const IoLampStates states = IoLampStates::read(m_reader);
    for (int i = 0; i < kIoLamps; ++i) {
        for (IOWidget_Item *lamp : {inputLamps[i], outputLamps[i]}) {
            const bool on = lamp->isInput ? states.inputs[size_t(i)] : states.outputs[size_t(i)];
            if (lamp->on != on) {
                lamp->on = on;
                lamp->update();
            }
        }
    }
}

DottomDock_Describe_part1::DottomDock_Describe_part1(std::function<int()> cycleTenths, QWidget *parent)
    : QWidget(parent)
    , m_cycleTenths(std::move(cycleTenths))
{
    setObjectName(QStringLiteral("DottomDock_Describe_part1"));
    setFixedHeight(60);
}

void DottomDock_Describe_part1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(simHei(12));
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 200, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    painter.drawText(QRect(0, 30, 100, 30), Qt::AlignLeft | Qt::AlignVCenter,
                     cycleTimeText(m_cycleTenths ? m_cycleTenths() : 0));
}

DottomDockWidget::DottomDockWidget(IoBitReader reader, std::function<int()> cycleTenths,
                                   std::function<bool()> running, bool productNgEjectorPulse, QWidget *parent)
    : QWidget(parent)
    , m_running(std::move(running))
{
    initScreenResources();
    setObjectName(QStringLiteral("pWgtDottomDock"));
    m_lamps = new IOStatusWidget_2(std::move(reader), productNgEjectorPulse, this);
    m_describe = new QWidget(this);
    m_describe->setObjectName(QStringLiteral("DottomDock_Describe"));
    m_describe->setMinimumWidth(300);
    auto *describeLayout = new QHBoxLayout(m_describe);
    describeLayout->setContentsMargins(0, 0, 0, 0);
    describeLayout->addWidget(new DottomDock_Describe_part1(std::move(cycleTenths), m_describe));
    m_repick = new QPushButton(QStringLiteral("重新取样"), this);
    m_repick->setObjectName(QStringLiteral("_btn_repick"));
    m_repick->setFixedSize(200, 80);
    m_repick->setIcon(QIcon(QStringLiteral(":/Retrain.png")));
    m_startStop = new QPushButton(this);
    m_startStop->setObjectName(QStringLiteral("_btn_startstop"));
    m_startStop->setFixedSize(200, 80);
    m_startStop->setIconSize(QSize(30, 30));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lamps);
    layout->addStretch();
    layout->addWidget(m_describe);
    layout->addWidget(m_repick);
    layout->addWidget(m_startStop);
    applyDialogStyle(this, dockStyle());
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    connect(m_repick, &QPushButton::clicked, this, &DottomDockWidget::reTrainClicked);
    connect(m_startStop, &QPushButton::clicked, this, [this] {
        emit startStopClicked();
        updateStartStop(m_running && m_running());
    });
    updateStartStop(m_running && m_running());
    show();
}

void DottomDockWidget::updateStartStop(bool running)
{
    m_startStop->setText(running ? QStringLiteral("停止检测") : QStringLiteral("开始检测"));
    m_startStop->setIcon(QIcon(running ? QStringLiteral(":/Stop.png") : QStringLiteral(":/StartStop.png")));
    m_startStop->setProperty("is_running", running);
    m_startStop->style()->unpolish(m_startStop);
    m_startStop->style()->polish(m_startStop);
}
