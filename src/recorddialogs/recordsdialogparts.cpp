#include "recorddialogs/recordsdialogparts.h"

#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "records/temperaturechartdata.h"
#include "records/temperatureexport.h"
#include "widgets/periodpicker.h"
#include "widgets/timefields.h"
#include "widgets/widgetkit.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <utility>

namespace {
ExportFolderChooser &folderChooser()
{
    static ExportFolderChooser chooser;
    return chooser;
}
} // namespace

QWidget *buildRecordsTitleBar(QWidget *parent, int width, const QString &iconPath, const QString &title,
                              QPushButton **closeButton)
{
    auto *bar = new QWidget(parent);
    bar->setFixedSize(width, 40);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("QWidget{background-color: #353D45;}"));
    auto *icon = new QLabel(bar);
    icon->setFixedSize(20, 20);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(iconPath));
    auto *titleLabel = new QLabel(title, bar);
    auto *close = new QPushButton(bar);
    close->setFixedSize(40, 40);
    close->setStyleSheet(
        QStringLiteral("QPushButton{width: 40px;height: 40px;background-color: red;border-image: url(:/Close.png);}"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 0, 0);
    row->addWidget(icon);
    row->addWidget(titleLabel);
    row->addStretch();
    row->addWidget(close);
    *closeButton = close;
    return bar;
}

ComboBox *makeFilterCombo(QWidget *parent, int entry, int count, int width, const QFont &font)
{
    auto *combo = new ComboBox(parent);
    combo->setFixedSize(width, 40);
    combo->addItem(QStringLiteral("全部"));
    for (int i = 1; i <= count; ++i)
        combo->addItem(uiText(entry).arg(i));
    applyComboStyle(combo, 40);
    applyComboFont(combo, font);
    return combo;
}

ResultQuery comboFilters(const QComboBox *camera, const QComboBox *detect, const QComboBox *region)
{
    ResultQuery query;
    query.camera = camera->currentIndex() - 1;
    query.detect = detect->currentIndex() - 1;
    query.region = region->currentIndex() - 1;
    return query;
}

void closePickersOnPress(FromTimeToTime *period)
{
    period->pressCount += 1;
    if (gOpenPeriodPicker && period->pressCount % 2 == 1) {
        gOpenPeriodPicker->close();
        gOpenPeriodPicker = nullptr;
        period->pressCount = 0;
    }
    closeOpenTimeRoller();
}

ExportFolderChooser setExportFolderChooser(ExportFolderChooser chooser)
{
    return std::exchange(folderChooser(), std::move(chooser));
}

QString chooseExportFolder(QWidget *parent)
{
    if (folderChooser())
        return folderChooser()(parent);
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("choose directory"), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

bool startRecordsExport(QWidget *parent, TemperatureChartData *data, const ResultQuery &query, int mode)
{
    const QString folder = chooseExportFolder(parent);
    if (folder.isEmpty()) {
        DialogSeam::warn(QStringLiteral("请先选择导出路径"), parent);
        return false;
    }
    if (DialogSeam::ask(QStringLiteral("确定是否导出"), parent) != 1)
        return false;
    data->setQuery(query);
    const int status = data->exportData(mode, folder);
    if (status != TemperatureExport::Started) {
        DialogSeam::warn(exportStatusText(status), parent);
        return false;
    }
    return true;
}
