#include "widgets/ccompdialogframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

CComp_DialogFrame::CComp_DialogFrame(const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_titleBar(new QWidget(this))
    , m_titleLabel(new QLabel(title, m_titleBar))
    , m_contentWidget(new QWidget(this))
    , m_titleLayout(new QHBoxLayout)
{
    qInfo().noquote() << QStringLiteral("open dialog:") + title;
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    m_titleBar->setFixedHeight(60);
    m_titleLabel->setObjectName(QStringLiteral("labtitle"));
    m_titleLabel->setFixedHeight(60);

    auto *okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okBtn"));
    okButton->setFixedSize(120, 60);
    connect(okButton, &QPushButton::pressed, this, &CComp_DialogFrame::acceptDialog);

    m_titleLayout->addWidget(m_titleLabel);
    m_titleLayout->addStretch();
    m_titleLayout->addWidget(okButton);
    m_titleLayout->setContentsMargins(8, 0, 0, 0);
    m_titleBar->setLayout(m_titleLayout);

    m_contentWidget->setObjectName(QStringLiteral("contentWgt"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titleBar);
    layout->addWidget(m_contentWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 5);

    setMinimumSize(1000, 800);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
}

void CComp_DialogFrame::acceptDialog()
{
    accept();
}

void CComp_DialogFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    painter.fillRect(rect(), Qt::SolidPattern);
}
