#pragma once
// What the camera screen writes, without a widget: region labels on the view
// and on the NG picture, the report rows, the title bar's status line and
// the grid's shape. Tests check these texts directly.
#include <QList>
#include <QString>

class CameraViewState;
class DetectParam;
struct CycleState;

// One row of a camera's report table.
struct CameraReportRow
{
    int number = 0;
    QString tool;
    double lower = 0.0;
    double upper = 0.0;
    double value = 0.0;
    bool ok = false;
};

// What decides a region's limit text besides the region itself.
struct LabelSettings
{
    bool showAllParams = true;
    int alarmArea = 0;
};

// The settings the labels read now (defaults when there is no gSysParam).
LabelSettings currentLabelSettings();

// The limit text of region i of position d. Empty for no such region.
QString regionLimitText(const DetectParam &param, int d, int i, const LabelSettings &settings);
// "%1: %2 / %3 " below 11 regions at the position, else "%1: %2".
QString viewLabelText(const DetectParam &param, int d, int i, int value, const LabelSettings &settings);
// "%1:%2/%3" with at most 10 regions and the region's left edge at least 165
// pixels from the right edge of the picture, else "%1:%2".
QString ngLabelText(const DetectParam &param, int d, int i, int value, int imageWidth,
                    const LabelSettings &settings);

// The tool name of a region function, through the translation lookup.
QString regionFunctionName(int function);
// The report rows of position p: every region with its limits, value and result.
QList<CameraReportRow> cameraReportRows(const DetectParam &param, const CameraViewState &view, int p);

// The title bar's run status: text and colour.
struct RunStatus
{
    QString text;
    QString colour;
};
RunStatus runStatusOf(int runState, int detectPhase);
// The detection position's text by machine mode (0 standard).
QString positionText(int machineMode, int position);
// " 1.5" for a countdown above 0.02 s, else empty.
QString countdownText(float remaining);
// "%1号相机 %2 %3": camera counted from 1, position, status (with countdown).
QString runStatusLine(int camera, const CycleState &state, int machineMode, float remaining);

// The rows of the grid: how many panels each row holds for n cameras.
QList<int> cameraGridRows(int cameraCount);
