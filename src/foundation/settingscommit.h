#pragma once
// The end of every settings edit: the working copy is compared with the
// current settings, the operator confirms, one operation-log line lists the
// changes, the current settings take the working copy and are saved, and the
// cameras and detection objects are brought up to date. Declined or refused
// edits put the live camera drivers back on the current values.
//
// The cameras, detection objects and operation log belong to higher
// libraries; the commit reaches them through SettingsCommitHost. Questions
// and messages go through the dialog seam. GUI thread only; no widget.
#include "foundation/sysparam.h"

#include <QString>

class QWidget;

// Camera values a camera view hands to its driver.
enum class CameraSetting { Exposure, Gain, Sharpness, Contrast, Gamma, Mirror, Hdr };

class SettingsCommitHost
{
public:
    virtual ~SettingsCommitHost() = default;

    // Number of opened camera views (gCameraCount).
    virtual int cameraCount() const = 0;
    // One operation-log line (MoJuWizard::InsertRecord).
    virtual void insertRecord(const QString &text) = 0;
    // The camera view's forwarder (CammerWidget::ApplyExposure ...): the
    // value from the working copy when working, else from the current
    // settings.
    virtual void applyCameraSetting(int camera, CameraSetting setting, bool working) = 0;
    virtual void setTriggerMode(int camera, bool on) = 0;
    // Every view restarts grabbing (MoJuWizard::RestartCameras).
    virtual void restartCameras() = 0;
    // CammerWidget::CopyPara, then DetectParam::save of the view's region
    // set; false when the save failed.
    virtual bool copyParaAndSave(int camera) = 0;
    virtual void setupLocator(int camera, int position) = 0;
    virtual void setupAligner(int camera, int position) = 0;
    virtual void trainPosition(int camera, int position) = 0;
    virtual void repaintCamera(int camera) = 0;
    // MoJuWizard::firstSideActive after a machine-mode derivation.
    virtual void setFirstSideActive(int active) = 0;
    // Writes the current settings to "PARAM.db"; saveSysParam unless a test
    // or a caller wants otherwise.
    virtual bool saveSettings(const SysParam &current);
};

enum class CommitOutcome {
    Refused,    // no detection function selectable: warned, drivers and working copy reverted
    Unchanged,  // records equal: nothing asked, logged or saved
    Declined,   // operator said no: drivers and working copy reverted
    Saved,      // logged, copied, saved, cameras and detection updated
    SaveFailed, // as Saved, but "PARAM.db" was not written: the operator was told
};

// The operation-log line for the changes from current to working (entry 235
// followed by one clause per listed change, in the fixed order).
QString settingsChangeLog(const SysParam &current, const SysParam &working);

// Every opened camera whose live values the working copy had moved gets the
// current values back (exposure also when auto exposure differs, HDR when
// auto shading differs, the mirror when either flag differs).
void revertCameraDrivers(const SysParam &current, const SysParam &working, SettingsCommitHost &host);

// The whole commit on the two given records. parent is the parent of the
// question and message boxes.
CommitOutcome commitSysParam(SysParam &current, SysParam &working, SettingsCommitHost &host,
                             QWidget *parent);
// The same on gSysParam and gSysParamEdit.
CommitOutcome commitSysParam(QWidget *parent, SettingsCommitHost &host);
