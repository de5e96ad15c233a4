#include "mainwindow/cameras/camerareportform.h"

#include "widgets/framestyle.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {
constexpr int kColumns = 6;
constexpr int kToolColumn = 1;
// Room around a text in its column.
constexpr int kPadding = 8;
// The letters the narrowest panel still shows its table in.
constexpr ReportFontStep kLegibleStep{13, 12};

int textWidth(const QFont &base, int pixelSize, const QString &text)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    return QFontMetrics(font).horizontalAdvance(text);
}

bool isCjk(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// The widest piece a wrapped tool name keeps on one line: a word, or two
// characters of a Chinese name (it breaks between any two).
int widestUnbreakable(const QFont &base, int pixelSize, const QString &text)
{
    int widest = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool cjk = std::any_of(word.begin(), word.end(), isCjk);
        widest = std::max(widest, textWidth(base, pixelSize, cjk ? word.left(2) : word));
    }
    return widest;
}
} // namespace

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

    applyStyle(reportFontSteps().first());
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_tableView->viewport()->installEventFilter(this);
    fitColumns();
}

void CameraReportForm::applyStyle(ReportFontStep step)
{
    if (step.header == m_step.header && step.cell == m_step.cell)
        return;
    m_step = step;
    applyDialogStyle(this,
                     QStringLiteral("QWidget{background-color:#262E34;outline:0px;border:none;}"
                                    "QHeaderView::section{border-style:none;outline:0px;color:white;font-size:%1px;"
                                    "background-color:#2687F2;}"
                                    "QTableView{background-color: #262E34;alternate-background-color: #3D4449;"
                                    "font-size:%2px;color: white;border-style:none;outline:0px;"
                                    "gridline-color: rgba(255, 255, 255, 0);}"
                                    "QTreeView::item { border: 0.5px ; border-style: solid ; border-color: lightgray ;}")
                         .arg(step.header)
                         .arg(step.cell));
}

void CameraReportForm::setReport(const QList<CameraReportRow> &rows)
{
    m_model->setRows(rows);
    fitColumns();
    m_tableView->update();
    update();
}

void CameraReportForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

bool CameraReportForm::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is what the columns share: it follows the form and the
    // scroll bar coming and going.
    if (watched == m_tableView->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void CameraReportForm::columnNeeds(ReportFontStep step, QVector<int> *natural, QVector<int> *minimum) const
{
    const QFont headerFont = m_tableView->horizontalHeader()->font();
    const QFont cellFont = m_tableView->font();
    natural->fill(0, kColumns);
    minimum->fill(0, kColumns);
    for (int c = 0; c < kColumns; ++c) {
        const int header = textWidth(headerFont, step.header, m_model->headerData(c, Qt::Horizontal).toString());
        int widest = header;
        int unbreakable = header;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const QString text = m_model->data(m_model->index(r, c)).toString();
            const int cell = textWidth(cellFont, step.cell, text);
            widest = std::max(widest, cell);
            unbreakable = std::max(unbreakable, c == kToolColumn ? widestUnbreakable(cellFont, step.cell, text) : cell);
        }
        (*natural)[c] = widest + kPadding;
        (*minimum)[c] = unbreakable + kPadding;
    }
}

void CameraReportForm::fitColumns()
{
    QVector<int> natural;
    QVector<int> minimum;
    // However narrow the panel, the layout leaves the table room for its
    // headers and values in letters still readable on the machine; the
    // picture beside it gives way.
    columnNeeds(kLegibleStep, &natural, &minimum);
    int floor = std::accumulate(minimum.begin(), minimum.end(), 0) + 2 * m_tableView->frameWidth();
    const int rowsHeight = m_tableView->verticalHeader()->length() + m_tableView->horizontalHeader()->height();
    if (rowsHeight > m_tableView->height())
        floor += m_tableView->verticalScrollBar()->sizeHint().width();
    // On a screen too small for that the table gives way instead of pushing
    // the grid past the window's edge.
    if (const QWidget *panel = parentWidget(); panel && panel->width() > 0)
        floor = std::min(floor, panel->width() / 2);
    if (minimumWidth() != floor)
        setMinimumWidth(floor);

    const int width = m_tableView->viewport()->width();
    if (width <= 0)
        return;
    QVector<int> widths;
    ReportFontStep chosen = reportFontSteps().last();
    for (const ReportFontStep &step : reportFontSteps()) {
        columnNeeds(step, &natural, &minimum);
        widths = reportColumnWidths(width, natural, minimum);
        if (!widths.isEmpty()) {
            chosen = step;
            break;
        }
    }
    applyStyle(chosen);
    if (widths.isEmpty()) {
        // Not even the smallest letters fit: equal shares, the texts cut.
        widths = QVector<int>(kColumns, width / kColumns);
    }
    QHeaderView *header = m_tableView->horizontalHeader();
    header->setMinimumSectionSize(std::min(60, *std::min_element(widths.begin(), widths.end())));
    // The last column stretches over the rest; its own width is the floor
    // the header keeps it at, so that floor is what it needs.
    for (int c = 0; c < kColumns; ++c)
        m_tableView->setColumnWidth(c, widths[c]);
}
