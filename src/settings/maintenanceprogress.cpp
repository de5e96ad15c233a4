#include "settings/maintenanceprogress.h"

#include "widgets/framestyle.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

MaintenanceProgressView::MaintenanceProgressView(const QString &text, QWidget *parent)
    : QDialog(parent), m_label(new QLabel(text, this)), m_bar(new QProgressBar(this))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    applyDialogStyle(this);
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(28);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_bar->setRange(0, 0);
    m_bar->setMinimumHeight(40);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 30, 30, 30);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    resize(600, 240);
}

QString MaintenanceProgressView::text() const
{
    return m_label->text();
}

int MaintenanceProgressView::percent() const
{
    return m_bar->maximum() == 0 ? -1 : m_bar->value();
}

void MaintenanceProgressView::setProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    m_bar->setRange(0, 100);
    m_bar->setValue(static_cast<int>(qBound<qint64>(0, done * 100 / total, 100)));
}
