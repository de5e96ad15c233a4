#pragma once
// The progress of a long maintenance action (USB export, update, factory
// reset, version download) for the operator: a frameless box with a text
// and a bar, shown while the action runs and closed when it returns. It
// blocks no thread; the action's own wait keeps the GUI thread servicing
// events, so the bar moves.
#include <QDialog>

class QLabel;
class QProgressBar;

class MaintenanceProgressView : public QDialog
{
    Q_OBJECT
public:
    explicit MaintenanceProgressView(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    int percent() const;

public slots:
    // done of total bytes; a total of 0 shows a busy bar.
    void setProgress(qint64 done, qint64 total);

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};
