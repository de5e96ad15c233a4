#include "widgets/rollingbox.h"

#include "widgets/dialogpaint.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTime>
#include <QWheelEvent>
#include <cstdlib>

RollingBoxY::RollingBoxY(int kind, int minimum, int maximum, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_minimum(qMin(minimum, maximum))
    , m_maximum(qMax(minimum, maximum))
    , m_springBack(new QPropertyAnimation(this, "deviation", this))
{
    static const char *const formats[] = {"hh", "mm", "ss"};
    const QString part = QTime::currentTime().toString(QLatin1String(formats[(kind >= 0 && kind < 3) ? kind : 0]));
    m_value = qBound(m_minimum, part.toInt(), m_maximum);
    setStyleSheet(QStringLiteral("background-color: white;"));
    m_springBack->setDuration(300);
    m_springBack->setEasingCurve(QEasingCurve::OutQuad);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
}

void RollingBoxY::setDeviation(int deviation)
{
    m_deviation = deviation;
    repaint();
}

void RollingBoxY::setValue(int value)
{
    m_value = qBound(m_minimum, value, m_maximum);
    update();
}

void RollingBoxY::mousePressEvent(QMouseEvent *event)
{
    m_springBack->stop();
    m_pressed = true;
    m_pressY = event->pos().y();
}

void RollingBoxY::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int y = event->pos().y();
    if (m_value <= m_minimum && y >= m_pressY)
        return;
    if (m_value >= m_maximum && y <= m_pressY)
        return;
    const int step = rowStep();
    m_deviation = qBound(-step, y - m_pressY, step);
    const int fifth = (height() - 1) / 5;
    emit deviationChange(fifth > 0 ? float(m_deviation) / float(fifth) : 0.0f);
    // Applied here as well as when painting, so that a hidden roller follows too.
    followDrag();
    repaint();
}

void RollingBoxY::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    settle();
}

void RollingBoxY::wheelEvent(QWheelEvent *event)
{
    const int step = rowStep();
    m_deviation = event->angleDelta().y() > 0 ? step : -step;
    settle();
    repaint();
}

void RollingBoxY::settle()
{
    const int h = height();
    const int eighth = (h - 1) / 8;
    if (m_deviation > h / 8) {
        m_springBack->setStartValue(eighth - m_deviation);
        --m_value;
    } else if (m_deviation < -(h / 8)) {
        m_springBack->setStartValue(-eighth - m_deviation);
        ++m_value;
    } else {
        m_springBack->setStartValue(m_deviation);
    }
    m_springBack->setEndValue(0);
    if (m_value < m_minimum) {
        ++m_value;
        return;
    }
    if (m_value > m_maximum) {
        --m_value;
        return;
    }
    emit currentValueChanged(m_value);
    m_springBack->start();
}

void RollingBoxY::followDrag()
{
    const int step = rowStep();
    if (step <= 0)
        return;
    if (m_deviation >= step && m_value > m_minimum) {
        m_pressY += step;
        m_deviation -= step;
        --m_value;
    }
    if (m_deviation <= -step && m_value < m_maximum) {
        m_pressY -= step;
        m_deviation += step;
        ++m_value;
    }
    if (m_deviation == step || m_deviation == -step)
        m_deviation = 0;
}

void RollingBoxY::paintRow(QPainter &painter, int value, int offset)
{
    const int hp = height() - 1;
    if (hp <= 0)
        return;
    static const char *const units[] = {"时", "分", "秒"};
    QColor colour(Qt::black);
    colour.setAlpha(qBound(0, 255 - std::abs(offset) * 510 / hp, 255));
    painter.setPen(colour);
    const int size = hp / 2 - (std::abs(offset) * 3) / 5;
    const int top = offset + hp / 2 - size / 2;
    const QString unit = QString::fromUtf8(units[(m_kind >= 0 && m_kind < 3) ? m_kind : 0]);
    painter.drawText(QRect(0, top, width() - 1, size), Qt::AlignCenter, QString::number(value) + unit);
}

void RollingBoxY::paintEvent(QPaintEvent *)
{
    followDrag();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("SimHei"), 12));
    const int hp = height() - 1;
    const int step = hp / 4;
    paintRow(painter, m_value, m_deviation);
    if (m_value > m_minimum)
        paintRow(painter, m_value - 1, m_deviation - step);
    if (m_value < m_maximum)
        paintRow(painter, m_value + 1, m_deviation + step);
    if (m_deviation >= 0 && m_value - 2 >= m_minimum)
        paintRow(painter, m_value - 2, m_deviation - hp / 2);
    if (m_deviation <= 0 && m_value + 2 <= m_maximum)
        paintRow(painter, m_value + 2, hp / 2 + m_deviation);
    painter.setPen(QPen(QColor(70, 144, 249), 2));
    painter.drawLine(0, 3 * (hp / 8), width() - 1, 3 * (hp / 8));
    painter.drawLine(0, 5 * (hp / 8), width() - 1, 5 * (hp / 8));
}
