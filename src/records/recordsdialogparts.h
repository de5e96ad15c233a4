#pragma once
// Pieces the production statistics and the temperature chart dialogs share:
// the title bar, closing an open period picker on a press, and the export
// questions before an export starts.
#include "records/resultdatabase.h"

#include <QString>

class FromTimeToTime;
class QPushButton;
class QWidget;
class TemperatureChartData;

// A width x 40 bar with the icon, the title and a red close button at the
// right, which is handed back in closeButton.
QWidget *buildRecordsTitleBar(QWidget *parent, int width, const QString &iconPath, const QString &title,
                              QPushButton **closeButton);

// A press on the dialog: every second press closes an open period picker
// (the first is the one that opened it), and an open time roller closes.
void closePickersOnPress(FromTimeToTime *period);

// Asks for the folder and a confirmation, then starts exporting query's
// period in mode; a refusal is told to the operator. True when the export
// started.
bool startRecordsExport(QWidget *parent, TemperatureChartData *data, const ResultQuery &query, int mode);
