#pragma once
// The report table of a camera panel: the regions of the position just
// evaluated with tool, limits, value and result. GUI thread only.
#include "mainwindow/cameras/screentexts.h"
#include "widgets/screenfit.h"

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>

class QTableView;

class CameraReportForm_Model : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CameraReportForm_Model(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRows(QList<CameraReportRow> rows);
    const QList<CameraReportRow> &rows() const { return m_rows; }

private:
    QList<CameraReportRow> m_rows;
};

class CameraReportForm : public QWidget
{
    Q_OBJECT
public:
    explicit CameraReportForm(QWidget *parent = nullptr);

    void setReport(const QList<CameraReportRow> &rows);
    CameraReportForm_Model *model() const { return m_model; }
    QTableView *tableView() const { return m_tableView; }

    // The header and cell pixel sizes in use.
    ReportFontStep fontStep() const { return m_step; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Column widths (and, in a narrow panel, a smaller font) for the
    // table's width: every header and value readable, the tool names
    // wrapping last.
    void fitColumns();
    // Each column's widest text with room around it at step (natural), and
    // the same with the tool names wrapped (minimum).
    void columnNeeds(ReportFontStep step, QVector<int> *natural, QVector<int> *minimum) const;
    void applyStyle(ReportFontStep step);

    QTableView *m_tableView;
    CameraReportForm_Model *m_model;
    ReportFontStep m_step{0, 0};
};
