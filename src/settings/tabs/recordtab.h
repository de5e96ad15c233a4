#pragma once
// The operation-record page: today's log and the archived days of
// "./RECORD", newest first, and the chosen day's table RECORD, newest entry
// first. Read-only. A day file that cannot be read leaves the table empty
// and tells the operator.
#include "settings/tabs/tabparamwidget.h"

#include <QDate>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QSqlTableModel;
class QTableView;

// The day list: today ("yyyy-MM-dd") first, then the names of the "*.db"
// files of folder without ".db", last name first.
QStringList recordDayNames(const QString &folder, const QDate &today);

// Text told to the operator when a day's record cannot be read.
QString recordUnreadableText(int language);

class RecordWidget : public TabParamWidget
{
    Q_OBJECT
public:
    RecordWidget(SettingsModel &model, QWidget *parent);
    ~RecordWidget() override;

    void LoadParam() override {}
    void StoreParam() override {}

    QListWidget *dayList() const { return m_list; }
    QTableView *table() const { return m_table; }
    QSqlTableModel *tableModel() const { return m_model; }

    // The folder of archived days (absolute "./RECORD" by default) and the
    // date of "today"; tests set both.
    void setRecordFolder(const QString &folder) { m_folder = folder; }
    void setToday(const QDate &today) { m_today = today; }

public slots:
    void UpdateRecord(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void clearModel();

    QListWidget *m_list;
    QTableView *m_table;
    QSqlTableModel *m_model = nullptr;
    QString m_folder;
    QDate m_today;
};
