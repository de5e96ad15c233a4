#include "foundation/settingscommit.h"

#include "foundation/dialogseam.h"
#include "foundation/settingsstore.h"
#include "foundation/texttable.h"

#include <QDebug>
#include <cstring>

bool SettingsCommitHost::saveSettings(const SysParam &current)
{
    return saveSysParam(current);
}

namespace {

// Values 108..111 name their outputs with entries 273, 274, 275 and 281.
enum class ClauseKind {
    Number,        // format(label, cur, work)
    Switch,        // ", %1 is changed to " + active / deactive
    InvertedSwitch // motion correction: 0 is on
};

struct Clause
{
    ClauseKind kind;
    int value;
    int format; // text entry of the clause (Number only)
    int label;  // text entry of the label; -1: fixed text in every language
};

constexpr int kNumberFormat = 245;
constexpr int kSwitchFormat = 240;
constexpr int kActive = 250;
constexpr int kInactive = 251;
constexpr int kProhibitClamp = 252;
constexpr int kAllowClamp = 253;
constexpr int kProductLabel = 263;
constexpr int kCavityLabel = 264;

const Clause kLeadingClauses[] = {
    {ClauseKind::Number, 72, 236, kProductLabel},
    {ClauseKind::Number, 73, 236, kCavityLabel},
    {ClauseKind::Number, 143, 239, kCavityLabel},
    {ClauseKind::Number, 149, kNumberFormat, 22},
    {ClauseKind::Number, 150, kNumberFormat, 24},
    {ClauseKind::Switch, 118, 0, 174},
    {ClauseKind::Switch, 133, 0, 175},
    {ClauseKind::InvertedSwitch, 129, 0, 176},
    {ClauseKind::Switch, 127, 0, 177},
    {ClauseKind::Switch, 132, 0, 400},
};

// Per camera, in this order within a camera: {entry, first value}.
const int kCameraClauses[][2] = {
    {237, 0}, {238, 8}, {246, 16}, {247, 24}, {365, 32}, {576, 56}, {577, 64},
};

const Clause kMiddleClauses[] = {
    {ClauseKind::Number, 139, kNumberFormat, 244},
    {ClauseKind::Switch, 190, 0, 271},
    {ClauseKind::Switch, 200, 0, 387},
    {ClauseKind::Switch, 179, 0, 582},
    {ClauseKind::Switch, 201, 0, 388},
    {ClauseKind::Switch, 191, 0, 337},
    {ClauseKind::Switch, 312, 0, 519},
    {ClauseKind::Switch, 165, 0, 196},
    {ClauseKind::Switch, 166, 0, 197},
    {ClauseKind::Switch, 167, 0, 198},
    {ClauseKind::Switch, 168, 0, 199},
    {ClauseKind::Switch, 180, 0, -1},
    {ClauseKind::Switch, 169, 0, 200},
    {ClauseKind::Switch, 202, 0, 390},
    {ClauseKind::Switch, 203, 0, 391},
    {ClauseKind::Switch, 204, 0, 520},
    {ClauseKind::Switch, 206, 0, 397},
    {ClauseKind::Switch, 205, 0, 570},
    {ClauseKind::Number, 181, kNumberFormat, 269},
    {ClauseKind::Number, 146, kNumberFormat, 336},
    {ClauseKind::Number, 199, kNumberFormat, 166},
    {ClauseKind::Number, 144, kNumberFormat, 168},
    {ClauseKind::Number, 145, kNumberFormat, 169},
    {ClauseKind::Number, 153, kNumberFormat, 203},
    {ClauseKind::Number, 173, kNumberFormat, 334},
    {ClauseKind::Number, 108, kNumberFormat, 273},
    {ClauseKind::Number, 109, kNumberFormat, 274},
    {ClauseKind::Number, 110, kNumberFormat, 275},
    {ClauseKind::Number, 111, kNumberFormat, 281},
};

// After the side clause and before the clamp clause.
const Clause kCutClause = {ClauseKind::Switch, 130, 0, 178};

const Clause kTrailingClauses[] = {
    {ClauseKind::Switch, 151, 0, 192},
    {ClauseKind::Switch, 152, 0, 190},
    {ClauseKind::Switch, 154, 0, 193},
    {ClauseKind::Switch, 164, 0, 195},
    {ClauseKind::Switch, 170, 0, 265},
    {ClauseKind::Switch, 156, 0, 202},
    {ClauseKind::Number, 135, kNumberFormat, 185},
    {ClauseKind::Number, 136, kNumberFormat, 186},
    {ClauseKind::Number, 137, kNumberFormat, 187},
    {ClauseKind::Number, 140, kNumberFormat, 188},
    {ClauseKind::Number, 141, kNumberFormat, 189},
    {ClauseKind::Number, 174, kNumberFormat, 213},
    {ClauseKind::Number, 138, kNumberFormat, 243},
    {ClauseKind::Number, 192, kNumberFormat, 181},
    {ClauseKind::Number, 207, kNumberFormat, 403},
    {ClauseKind::Switch, 161, 0, 194},
    {ClauseKind::Switch, 162, 0, 341},
    {ClauseKind::Switch, 131, 0, 170},
};

const char *const kAngleCorrectionLabel = "角度矫正";

QString labelText(int entry)
{
    return entry < 0 ? QString::fromUtf8(kAngleCorrectionLabel) : uiText(entry);
}

QString numberClause(int format, const QString &label, int from, int to)
{
    return uiText(format).arg(label, QString::number(from), QString::number(to));
}

void appendClause(QString &line, const Clause &clause, const SysParam &cur, const SysParam &work)
{
    const int from = cur.value(clause.value);
    const int to = work.value(clause.value);
    if (from == to)
        return;
    switch (clause.kind) {
    case ClauseKind::Number:
        line += numberClause(clause.format, labelText(clause.label), from, to);
        break;
    case ClauseKind::Switch:
        line += uiText(kSwitchFormat).arg(labelText(clause.label)) + uiText(to != 0 ? kActive : kInactive);
        break;
    case ClauseKind::InvertedSwitch:
        line += uiText(kSwitchFormat).arg(labelText(clause.label)) + uiText(to == 0 ? kActive : kInactive);
        break;
    }
}

bool differs(const SysParam &a, const SysParam &b, int value)
{
    return a.value(value) != b.value(value);
}

bool anyDetectionFunction(const SysParam &p)
{
    return p.enableDefect || p.enableSpot || p.enableWhiteArea || p.enableWhiteCount || p.enableBlackArea
           || p.enableSimilarity || p.temperatureAlarm;
}

} // namespace

void revertCameraDrivers(const SysParam &cur, const SysParam &work, SettingsCommitHost &host)
{
    const int cameras = qBound(0, host.cameraCount(), SysParam::kCameras);
    const bool autoExposureDiffers = cur.autoExposure != work.autoExposure;
    const bool hdrDiffers = cur.autoShading != work.autoShading;
    for (int i = 0; i < cameras; ++i) {
        if (cur.exposeTime[i] != work.exposeTime[i] || autoExposureDiffers)
            host.applyCameraSetting(i, CameraSetting::Exposure, false);
        if (cur.adjustPlus[i] != work.adjustPlus[i])
            host.applyCameraSetting(i, CameraSetting::Gain, false);
        if (cur.sharp[i] != work.sharp[i])
            host.applyCameraSetting(i, CameraSetting::Sharpness, false);
        if (cur.contrast[i] != work.contrast[i])
            host.applyCameraSetting(i, CameraSetting::Contrast, false);
        if (cur.gamma[i] != work.gamma[i])
            host.applyCameraSetting(i, CameraSetting::Gamma, false);
        if (hdrDiffers)
            host.applyCameraSetting(i, CameraSetting::Hdr, false);
        if (cur.mirrorH[i] != work.mirrorH[i] || cur.mirrorV[i] != work.mirrorV[i])
            host.applyCameraSetting(i, CameraSetting::Mirror, false);
    }
}

namespace {

void repaintAll(SettingsCommitHost &host)
{
    const int cameras = qBound(0, host.cameraCount(), SysParam::kCameras);
    for (int i = 0; i < cameras; ++i)
        host.repaintCamera(i);
}

// What the later steps need of the two records before anything changes.
struct ChangeNotes
{
    bool motion = false;
    bool colour = false;
    bool changed(int value) const { return cur[value] != work[value]; }
    int cur[SysParam::kValueCount] = {};
    int work[SysParam::kValueCount] = {};
};

void updateCamerasAndDetection(const ChangeNotes &notes, const SysParam &now, SettingsCommitHost &host,
                               bool *regionSaveFailed)
{
    const int cameras = qBound(0, host.cameraCount(), SysParam::kCameras);
    const int positions = qBound(0, gDetectCount, SysParam::kPositions);
    auto enabled = [&now](int d) { return now.detectEnable[d] != 0; };

    if (notes.changed(312)) {
        for (int i = 0; i < cameras; ++i)
            host.setTriggerMode(i, false);
    }
    if (notes.changed(139))
        host.restartCameras();
    const bool offsetChanged = notes.changed(174);
    if (notes.motion || notes.changed(198) || offsetChanged) {
        for (int i = 0; i < cameras; ++i) {
            for (int d = 0; d < positions; ++d) {
                if (!enabled(d))
                    continue;
                host.setupLocator(i, d);
                host.setupAligner(i, d);
            }
        }
    }
    if (notes.changed(133) || notes.changed(127) || notes.changed(198)) {
        const bool copy = now.syncCavityToProduct != 0
                          && (isTwoSided(now.machineMode)
                              || (now.machineMode == MachineMode::Standard && now.productCheck != 0));
        for (int i = 0; i < cameras; ++i) {
            if (copy && !host.copyParaAndSave(i))
                *regionSaveFailed = true;
            for (int d = 0; d < positions; ++d) {
                if (!enabled(d))
                    continue;
                if (!notes.motion && !offsetChanged)
                    host.setupLocator(i, d);
                host.trainPosition(i, d);
            }
        }
    } else if (notes.changed(140)) {
        for (int i = 0; i < cameras; ++i) {
            for (int d = 0; d < positions; ++d) {
                if (enabled(d))
                    host.trainPosition(i, d);
            }
        }
    }
}

} // namespace

QString settingsChangeLog(const SysParam &cur, const SysParam &work)
{
    QString line = uiText(235);
    for (const Clause &clause : kLeadingClauses)
        appendClause(line, clause, cur, work);
    for (int c = 0; c < SysParam::kCameras; ++c) {
        for (const auto &camera : kCameraClauses) {
            const int value = camera[1] + c;
            if (differs(cur, work, value))
                line += uiText(camera[0]).arg(QString::number(c + 1), QString::number(cur.value(value)),
                                              QString::number(work.value(value)));
        }
    }
    for (const Clause &clause : kMiddleClauses)
        appendClause(line, clause, cur, work);
    if (cur.sideMode != work.sideMode)
        line += numberClause(kNumberFormat, ownText(OwnText::DetectionSide), cur.sideMode, work.sideMode);
    appendClause(line, kCutClause, cur, work);
    if (cur.noClampWhenStopped != work.noClampWhenStopped)
        line += uiText(kSwitchFormat).arg(uiText(179))
                + uiText(work.noClampWhenStopped != 0 ? kProhibitClamp : kAllowClamp);
    for (const Clause &clause : kTrailingClauses)
        appendClause(line, clause, cur, work);
    if (cur.passwordText() != work.passwordText())
        line += uiText(249);
    return line;
}

CommitOutcome commitSysParam(SysParam &cur, SysParam &work, SettingsCommitHost &host, QWidget *parent)
{
    if (!anyDetectionFunction(work)) {
        DialogSeam::warn(uiText(232), parent);
        // The edits are dropped; the cameras must not keep showing values
        // that are nowhere stored.
        revertCameraDrivers(cur, work, host);
        work = cur;
        qInfo() << "commitSysParam: refused, no detection function enabled";
        return CommitOutcome::Refused;
    }

    ChangeNotes notes;
    for (int n = 0; n < SysParam::kValueCount; ++n) {
        notes.cur[n] = cur.value(n);
        notes.work[n] = work.value(n);
    }
    notes.motion = differs(cur, work, 129) || differs(cur, work, 207);
    for (int c = 0; c < SysParam::kCameras; ++c)
        notes.colour = notes.colour || cur.colorCamera[c] != work.colorCamera[c];

    if (cur.sameAs(work)) {
        repaintAll(host);
        return CommitOutcome::Unchanged;
    }

    if (DialogSeam::ask(uiText(234), parent) != 1) {
        revertCameraDrivers(cur, work, host);
        work = cur;
        repaintAll(host);
        return CommitOutcome::Declined;
    }

    const QString logLine = settingsChangeLog(cur, work);
    const int oldMode = cur.machineMode;
    const bool languageChanges =
        cur.languageNext != work.languageNext && languageAtNextStart(work) != CurrentLanguage;
    work.machineMode = work.machineModeNext;
    int firstSide = -1;
    deriveMachineModeValues(work, MachineModeRules::Commit, &firstSide);
    if (firstSide >= 0)
        host.setFirstSideActive(firstSide);

    host.insertRecord(logLine);
    cur = work;
    const bool saved = host.saveSettings(cur);
    if (!saved) {
        qCritical() << "commitSysParam: the settings were not saved to PARAM.db";
        DialogSeam::warn(ownText(OwnText::SettingsSaveFailed), parent);
    }

    bool regionSaveFailed = false;
    updateCamerasAndDetection(notes, cur, host, &regionSaveFailed);
    if (regionSaveFailed)
        DialogSeam::warn(uiText(1), parent);

    if (notes.changed(135) || notes.changed(136) || notes.changed(137))
        DialogSeam::warn(uiText(276), parent);
    if (notes.changed(181) || notes.colour || notes.changed(190) || notes.changed(191))
        DialogSeam::warn(uiText(309), parent);
    if (oldMode != work.machineMode || languageChanges)
        DialogSeam::warn(uiText(277), parent);

    repaintAll(host);
    return saved ? CommitOutcome::Saved : CommitOutcome::SaveFailed;
}

CommitOutcome commitSysParam(QWidget *parent, SettingsCommitHost &host)
{
    if (!gSysParam || !gSysParamEdit) {
        qCritical() << "commitSysParam: the settings records do not exist";
        return CommitOutcome::Refused;
    }
    return commitSysParam(*gSysParam, *gSysParamEdit, host, parent);
}
