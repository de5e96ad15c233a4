#include "mainwindow/cameras/camerareportform.h"

#include "widgets/framestyle.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int kColumns = 6;
}

CameraReportForm_Model::CameraReportForm_Model(QObject *parent) : QAbstractTableModel(parent) {}

int CameraReportForm_Model::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int CameraReportForm_Model::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant CameraReportForm_Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || index.column() < 0
        || index.column() >= kColumns)
        return QVariant();
    const CameraReportRow &row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return row.number;
        case 1: return row.tool;
        case 2: return row.lower;
        case 3: return row.upper;
        case 4: return row.value;
        default: return row.ok ? QStringLiteral("OK") : QStringLiteral("NG");
        }
    case Qt::ForegroundRole:
        if (index.column() == 5)
            return QColor(row.ok ? Qt::green : Qt::red);
        return QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

QVariant CameraReportForm_Model::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section;
    static const char *const titles[kColumns] = {"序号", "检测工具", "下限", "上限", "检测值", "结果"};
    if (section < 0 || section >= kColumns)
        return QVariant();
    return QString::fromUtf8(titles[section]);
}

Qt::ItemFlags CameraReportForm_Model::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void CameraReportForm_Model::setRows(QList<CameraReportRow> rows)
{
    beginResetModel();
    m_rows.swap(rows);
    endResetModel();
}

CameraReportForm::CameraReportForm(QWidget *parent)
    : QWidget(parent)
    , m_tableView(new QTableView(this))
    , m_model(new CameraReportForm_Model(this))
{
    setObjectName(QStringLiteral("CameraReportForm"));
    m_tableView->setObjectName(QStringLiteral("_tableView"));
    m_tableView->setModel(m_model);
    m_tableView->setMinimumHeight(200);
    m_tableView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const int widths[] = {50, 60, 50, 50, 50};
    for (int c = 0; c < 5; ++c)
        m_tableView->setColumnWidth(c, widths[c]);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(40);
    QHeaderView *header = m_tableView->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(60);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setShowGrid(false);
    m_tableView->resizeRowsToContents();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tableView);

    applyDialogStyle(this,
                     QStringLiteral("QWidget{background-color:#262E34;outline:0px;border:none;}"
                                    "QHeaderView::section{border-style:none;outline:0px;color:white;font-size:16px;"
                                    "background-color:#2687F2;}"
                                    "QTableView{background-color: #262E34;alternate-background-color: #3D4449;"
                                    "font-size:14px;color: white;border-style:none;outline:0px;"
                                    "gridline-color: rgba(255, 255, 255, 0);}"
                                    "QTreeView::item { border: 0.5px ; border-style: solid ; border-color: lightgray ;}"));
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void CameraReportForm::setReport(const QList<CameraReportRow> &rows)
{
    m_model->setRows(rows);
    m_tableView->update();
    update();
}

void CameraReportForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int sixth = event->size().width() / 6;
    for (int c = 0; c < 5; ++c)
        m_tableView->setColumnWidth(c, sixth);
}
