#pragma once
// One vertical touch-drag number roller (hours, minutes or seconds). Smaller
// values stand above, larger below: dragging down lowers the value, one value
// per row of finger travel; a release past an eighth of the height settles on
// the neighbouring value. No wrap-around at either end. GUI thread only.
#include <QWidget>

class QPropertyAnimation;

class RollingBoxY : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int deviation READ deviation WRITE setDeviation)
public:
    // kind 0 hours, 1 minutes, 2 seconds; starts at the current local time's part.
    RollingBoxY(int kind, int minimum, int maximum, QWidget *parent = nullptr);

    int deviation() const { return m_deviation; }
    void setDeviation(int deviation);
    int kind() const { return m_kind; }
    void setValue(int value);
    bool isPressed() const { return m_pressed; }
    QPropertyAnimation *springBack() const { return m_springBack; }
    // Distance between two rows: (height - 1) / 4.
    int rowStep() const { return (height() - 1) / 4; }

public slots:
    int readValue() const { return m_value; }

signals:
    void currentValueChanged(int value);
    void deviationChange(float deviation);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void settle();
    // A drag of a whole row moves to the next value and restarts the offset.
    void followDrag();
    void paintRow(class QPainter &painter, int value, int offset);

    int m_kind;
    int m_minimum;
    int m_maximum;
    int m_value;
    bool m_pressed = false;
    int m_deviation = 0;
    int m_pressY = 0;
    QPropertyAnimation *m_springBack;
};
