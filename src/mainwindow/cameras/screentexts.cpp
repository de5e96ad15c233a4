#include "mainwindow/cameras/screentexts.h"

#include "detect/cameraview.h"
#include "detect/detectparam.h"
#include "detect/roi.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cycle/cyclestate.h"

#include <QCoreApplication>

namespace {

bool validRegion(const DetectParam &param, int d, int i)
{
    return d >= 0 && d < kDetectPositions && i >= 0 && i < qBound(0, param.regionCount[d], kRegionsPerPosition);
}

int lowHalfSigned(int32_t value)
{
    return int(int16_t(uint16_t(uint32_t(value) & 0xFFFFu)));
}

int regionsAt(const DetectParam &param, int d)
{
    return d >= 0 && d < kDetectPositions ? qBound(0, param.regionCount[d], kRegionsPerPosition) : 0;
}

} // namespace

LabelSettings currentLabelSettings()
{
    LabelSettings settings;
    if (gSysParam) {
        settings.showAllParams = gSysParam->showAllParams != 0;
        settings.alarmArea = gSysParam->alarmArea;
    }
    return settings;
}

QString regionLimitText(const DetectParam &param, int d, int i, const LabelSettings &settings)
{
    if (!validRegion(param, d, i))
        return QString();
    const int32_t p2 = param.para2[d][i];
    const int32_t p3 = param.para3[d][i];
    switch (RegionFunction(param.func[d][i])) {
    case RegionFunction::Similarity:
        return QString::number(p2);
    case RegionFunction::Spot:
        return QStringLiteral("%1--%2").arg(p2).arg(p3);
    case RegionFunction::Temperature:
        return QStringLiteral("%1--%2").arg(lowHalfSigned(p2)).arg(lowHalfSigned(p3));
    case RegionFunction::Defect:
        // The detection judges against the common alarm area then.
        return QString::number(settings.showAllParams ? p3 : settings.alarmArea);
    default:
        return QString::number(p3);
    }
}

QString viewLabelText(const DetectParam &param, int d, int i, int value, const LabelSettings &settings)
{
    if (!validRegion(param, d, i))
        return QString();
    if (regionsAt(param, d) < 11)
        return QStringLiteral("%1: %2 / %3 ").arg(i + 1).arg(regionLimitText(param, d, i, settings)).arg(value);
    return QStringLiteral("%1: %2").arg(i + 1).arg(value);
}

QString ngLabelText(const DetectParam &param, int d, int i, int value, int imageWidth,
                    const LabelSettings &settings)
{
    if (!validRegion(param, d, i))
        return QString();
    const ROIInterface *shape = param.region(d, i);
    const int left = shape ? shape->left() : 0;
    if (regionsAt(param, d) <= 10 && imageWidth - left >= 165)
        return QStringLiteral("%1:%2/%3").arg(i + 1).arg(regionLimitText(param, d, i, settings)).arg(value);
    return QStringLiteral("%1:%2").arg(i + 1).arg(value);
}

QString regionFunctionName(int function)
{
    const char *name = "缺陷检测";
    switch (function) {
    case 1: name = "斑点检测"; break;
    case 2: name = "忽略区域"; break;
    case 3: name = "目标定位"; break;
    case 4: name = "黑斑面积"; break;
    case 5: name = "白斑面积"; break;
    case 6: name = "相似度"; break;
    case 7: name = "白斑个数"; break;
    case 9: name = "温度报警"; break;
    case 10: name = "角度矫正"; break;
    default: break;
    }
    return QCoreApplication::translate("CameraReportForm", name);
}

QList<CameraReportRow> cameraReportRows(const DetectParam &param, const CameraViewState &view, int p)
{
    QList<CameraReportRow> rows;
    for (int j = 0; j < regionsAt(param, p); ++j) {
        CameraReportRow row;
        row.number = j + 1;
        const int function = param.func[p][j];
        row.tool = regionFunctionName(function);
        const size_t slot = size_t(regionSlot(p, j));
        row.value = view.regionValue[slot];
        row.ok = view.regionOk[slot] != 0;
        switch (RegionFunction(function)) {
        case RegionFunction::Similarity:
            row.lower = param.para2[p][j];
            break;
        case RegionFunction::Spot:
            row.lower = param.para2[p][j];
            row.upper = param.para3[p][j];
            break;
        case RegionFunction::Temperature:
            row.lower = lowHalfSigned(param.para2[p][j]);
            row.upper = lowHalfSigned(param.para3[p][j]);
            break;
        default:
            row.upper = param.para3[p][j];
            break;
        }
        rows.append(row);
    }
    return rows;
}

RunStatus runStatusOf(int runState, int detectPhase)
{
    if (runState == RunSampling)
        return {QStringLiteral("取样中"), QStringLiteral("cyan")};
    if (runState == RunStopped)
        return {QStringLiteral("停止中"), QStringLiteral("#FF0000")};
    QString text;
    if (detectPhase == PhaseCounting)
        text = QStringLiteral("检测中");
    else if (detectPhase == PhaseDone)
        text = QStringLiteral("检测完");
    else if (detectPhase == PhaseWaiting)
        text = QStringLiteral("等待中");
    return {text, QStringLiteral("#00FF00")};
}

QString positionText(int machineMode, int position)
{
    if (machineMode == MachineMode::Standard) {
        if (position == 0)
            return QStringLiteral("成品");
        if (position == 1)
            return QStringLiteral("模腔");
        return QString();
    }
    switch (position) {
    case 0: return QStringLiteral("左成品");
    case 1: return QStringLiteral("左模腔");
    case 2: return QStringLiteral("右成品");
    case 3: return QStringLiteral("右模腔");
    default: return QString();
    }
}

QString countdownText(float remaining)
{
    if (remaining > 0.02f)
        return QStringLiteral(" ") + QString::number(double(remaining), 'g', 3);
    return QString();
}

QString runStatusLine(int camera, const CycleState &state, int machineMode, float remaining)
{
    const RunStatus status = runStatusOf(state.runState, state.detectPhase);
    return QStringLiteral("%1号相机 %2 %3")
        .arg(camera + 1)
        .arg(positionText(machineMode, state.curDetect))
        .arg(status.text + countdownText(remaining));
}

QList<int> cameraGridRows(int cameraCount)
{
    QList<int> rows;
    const int columns = cameraGridColumns(cameraCount);
    for (int left = qBound(0, cameraCount, 8); left > 0; left -= columns)
        rows.append(qMin(left, columns));
    return rows;
}
