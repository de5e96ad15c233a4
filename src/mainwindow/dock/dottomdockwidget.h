#pragma once
// The bar along the bottom of the main window: IO lamps, date and time with
// the cycle time, "重新取样" and the start/stop button. It only shows and
// forwards the clicks; the main window acts. GUI thread only.
#include "mainwindow/dock/iolamps.h"

#include <QList>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QTimer;

class IOWidget_Item : public QPushButton
{
    Q_OBJECT
public:
    IOWidget_Item(bool isInput, int index, QWidget *parent = nullptr);

    bool on = false;
    bool isInput;
    int index;

protected:
    // A lamp never reacts to a touch.
    void mousePressEvent(QMouseEvent *event) override { QWidget::mousePressEvent(event); }
    void mouseReleaseEvent(QMouseEvent *event) override { QWidget::mouseReleaseEvent(event); }
    void paintEvent(QPaintEvent *event) override;
};

class IOStatusWidget_2 : public QWidget
{
    Q_OBJECT
public:
    IOStatusWidget_2(IoBitReader reader, bool productNgEjectorPulse, QWidget *parent = nullptr);

    QList<IOWidget_Item *> inputLamps;
    QList<IOWidget_Item *> outputLamps;

public slots:
    // Reads the IO words; repaints the lamps that changed.
    void refresh();

private:
    IoBitReader m_reader;
    QTimer *m_timer;
};

class DottomDock_Describe_part1 : public QWidget
{
    Q_OBJECT
public:
    // cycleTenths: the main window's cycle time, tenths of a second.
    DottomDock_Describe_part1(std::function<int()> cycleTenths, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<int()> m_cycleTenths;
};

class DottomDockWidget : public QWidget
{
    Q_OBJECT
public:
    // running: whether the machine is not stopped (run state not 3).
    DottomDockWidget(IoBitReader reader, std::function<int()> cycleTenths, std::function<bool()> running,
                     bool productNgEjectorPulse, QWidget *parent = nullptr);

    IOStatusWidget_2 *lamps() const { return m_lamps; }
    QPushButton *reTrainButton() const { return m_repick; }
    QPushButton *startStopButton() const { return m_startStop; }
    // Text, "is_running" property and style of the start/stop button.
    void updateStartStop(bool running);

signals:
    void startStopClicked();
    void reTrainClicked();

private:
    IOStatusWidget_2 *m_lamps;
    QWidget *m_describe;
    QPushButton *m_repick;
    QPushButton *m_startStop;
    std::function<bool()> m_running;
};
