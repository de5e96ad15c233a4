#pragma once
// Pieces the production statistics and the temperature chart dialogs share:
// the title bar, the filter combos, closing an open period picker on a
// press, the export folder choice and the questions before an export starts.
#include "records/resultdatabase.h"

#include <QString>
#include <functional>

class ComboBox;
class FromTimeToTime;
class QComboBox;
class QFont;
class QPushButton;
class QWidget;
class TemperatureChartData;

// A width x 40 bar with the icon, the title and a red close button at the
// right, which is handed back in closeButton.
QWidget *buildRecordsTitleBar(QWidget *parent, int width, const QString &iconPath, const QString &title,
                              QPushButton **closeButton);

// A filter choice: "全部", then text-table entry numbered 1 to count.
ComboBox *makeFilterCombo(QWidget *parent, int entry, int count, int width, const QFont &font);

// Camera, detection and region as chosen in the three filter combos; -1 for
// "全部".
ResultQuery comboFilters(const QComboBox *camera, const QComboBox *detect, const QComboBox *region);

// A press on the dialog: every second press closes an open period picker
// (the first is the one that opened it), and an open time roller closes.
void closePickersOnPress(FromTimeToTime *period);

// Asks the operator for the export folder; tests replace it. Returns the
// chooser that was installed before.
using ExportFolderChooser = std::function<QString(QWidget *parent)>;
ExportFolderChooser setExportFolderChooser(ExportFolderChooser chooser);
QString chooseExportFolder(QWidget *parent);

// Asks for the folder and a confirmation, then starts exporting query's
// period in mode; a refusal is told to the operator. True when the export
// started.
bool startRecordsExport(QWidget *parent, TemperatureChartData *data, const ResultQuery &query, int mode);
