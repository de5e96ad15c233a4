#pragma once
// One detection result: what the result database stores as a row of table
// res_report. The detection run fills it for one camera and position; the
// records subsystem owns the current one.
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>

struct ResultRecord
{
    int32_t cameraIndex = 0; // set by the main window before the run
    int32_t detectIndex = 0;
    QDateTime roundstart;    // cycle start
    QDateTime detectstart;
    int32_t result = 1; // 1 OK, 0 NG
    // One entry per measured region, in region order; regions that only
    // ignore, locate or align, and regions that could not be measured, have
    // none, so the list index is not the region index.
    QList<QList<int32_t>> roi_detail;
    QList<int32_t> roi_result;
    QString description;
};
