#include "settings/tabs/recordtab.h"

#include "foundation/dialogseam.h"
#include "foundation/sqlhelper.h"
#include "foundation/texttable.h"
#include "records/operationlog.h"
#include "settings/settingsresources.h"

#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>

QStringList recordDayNames(const QString &folder, const QDate &today)
{
    QStringList names{today.toString(QString::fromLatin1(OperationLogFiles::kDateFormat))};
    const QStringList files =
        QDir(folder).entryList(QStringList{QStringLiteral("*.db")}, QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        QString name = *it;
        name.remove(QStringLiteral(".db"));
        names << name;
    }
    return names;
}

QString recordUnreadableText(int language)
{
    return language == 1 ? QStringLiteral("The operation record of this day cannot be read!")
                         : QString::fromUtf8("无法读取该日的操作记录！");
}

RecordWidget::RecordWidget(SettingsModel &model, QWidget *parent)
    : TabParamWidget(model, parent), m_list(new QListWidget(this)), m_table(new QTableView(this))
{
    m_folder = QDir(QString::fromLatin1(OperationLogFiles::kArchiveFolder)).absolutePath();
    m_list->setFixedWidth(200);
    m_list->setStyleSheet(QStringLiteral("QListWidget{font-family:SimHei; font-size:25px; background:#353D45;"
                                         " border:1px solid #707070; color:white;}"
                                         "QListWidget::item{height:40px; padding-left:20px;}"
                                         "QListWidget::item:selected{background:#2687F2;}"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setFont(QFont(QStringLiteral("SimHei"), 25));
    m_table->verticalHeader()->hide();
    m_table->setAlternatingRowColors(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setSectionsClickable(false);
    m_table->verticalHeader()->setDefaultSectionSize(50);
    m_table->setStyleSheet(QStringLiteral(
        "QTableView{color:white; font-size:20px; background:#262E34; alternate-background-color:#3D4449;"
        " gridline-color:#707070;}"
        "QTableView::item{padding-left:10px; border:1px solid #707070;}"
        "QHeaderView::section{font-size:18px; color:#2687F2; background:rgba(38,135,242,0.5); height:40px;"
        " border:none;}"));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(m_list);
    layout->addWidget(m_table);
    connect(m_list, &QListWidget::itemClicked, this, &RecordWidget::UpdateRecord);
}

RecordWidget::~RecordWidget()
{
    clearModel();
}

void RecordWidget::clearModel()
{
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void RecordWidget::showEvent(QShowEvent *event)
{
    m_list->clear();
    m_list->addItems(recordDayNames(m_folder, m_today.isValid() ? m_today : QDate::currentDate()));
    m_list->setCurrentRow(0);
    UpdateRecord(m_list->item(0));
    TabParamWidget::showEvent(event);
}

void RecordWidget::UpdateRecord(QListWidgetItem *item)
{
    clearModel();
    if (!item)
        return;
    QSqlDatabase db;
    if (m_list->row(item) == 0) {
        // Today's record is the operation log's own connection, opened on
        // its file where the log has it closed.
        db = SqlHelper::openRegistered(QString::fromLatin1(OperationLogFiles::kConnection));
    } else {
        const QString name = QString::fromLatin1(SettingsResources::kRecordListConnection);
        // A day file that is not there must not be created by opening it.
        db = SqlHelper::openSqlite({name, QStringLiteral("%1//%2.db").arg(m_folder, item->text()),
                                    QStringLiteral("QSQLITE_OPEN_READONLY"), SqlHelper::IfOpen::Reopen});
    }
    if (!db.isOpen() || !db.tables().contains(QStringLiteral("RECORD"))) {
        qWarning().noquote() << "RecordWidget: the record of" << item->text() << "cannot be read:"
                             << db.lastError().text();
        DialogSeam::warn(recordUnreadableText(CurrentLanguage), this);
        return;
    }
    m_model = new QSqlTableModel(nullptr, db);
    m_model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    m_model->setTable(QStringLiteral("RECORD"));
    m_model->setSort(0, Qt::DescendingOrder);
    if (!m_model->select()) {
        qWarning().noquote() << "RecordWidget: the record of" << item->text()
                             << "cannot be read:" << m_model->lastError().text();
        clearModel();
        DialogSeam::warn(recordUnreadableText(CurrentLanguage), this);
        return;
    }
    m_model->setHeaderData(0, Qt::Horizontal, uiText(288), Qt::EditRole);
    m_model->setHeaderData(1, Qt::Horizontal, uiText(289), Qt::EditRole);
    m_model->setHeaderData(2, Qt::Horizontal, uiText(290), Qt::EditRole);
    m_table->setModel(m_model);
    m_table->setColumnWidth(0, 267);
    m_table->setColumnWidth(1, 250);
    m_table->setColumnWidth(2, 1030);
}
