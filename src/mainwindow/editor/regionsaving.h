#pragma once
// Making the region edits of one camera effective: the editor copy is
// compared with the detection copy, stored, and every added, deleted or
// changed region is logged as one operation-log line (RECORD.db).
//
// The set is stored first and the lines are written only once it is stored,
// so the log never names a change that is not on disk; a failed store leaves
// the detection copy as it was. The ignore points under deleted regions are
// cleared here, after the store, and only then.
#include "detect/detectparam.h"
#include "mainwindow/regions/regionedits.h"

#include <QString>
#include <QStringList>
#include <vector>

class CameraViewState;

// Where the log lines go (MoJuWizard::InsertRecord in the window, a list in tests).
class RecordSink
{
public:
    virtual ~RecordSink() = default;
    virtual bool insertRecord(const QString &line) = 0;
};

// Where a region set is stored (table cammer<c> of "PARAM.db" in the window).
class RegionSetStore
{
public:
    virtual ~RegionSetStore() = default;
    virtual bool store(const DetectParam &set) = 0;
};

// The store through DetectParam::save.
class ParamDatabaseStore : public RegionSetStore
{
public:
    bool store(const DetectParam &set) override { return set.save(); }
};

namespace RegionSaving {

// "成品"/"模腔" in machine mode 0, "左成品" ... "右模腔" otherwise.
QString positionName(int machineMode, int detect);
// The name of a function in a log line; empty for functions 4 to 8.
QString functionName(int function);

// The log lines (head included) of one camera in position and index order;
// positionSetup is set when a Position or AngleCorrection region is among
// the old or the new regions of a changed camera.
QStringList changeLines(const DetectParam &old, const DetectParam &edited, int machineMode, int detectCount,
                        bool *positionSetup = nullptr);

struct CameraSaveResult
{
    bool changed = false;             // the two copies differed
    bool stored = false;              // the new set is stored and in the detection copy
    bool positionSetup = false;       // aligner and locator must be rebuilt
    bool ignorePointsSaved = true;    // every pending ignore clearing reached its picture
    int linesWritten = 0;
    int linesFailed = 0;
};

// Compares, stores, copies the edit into the detection copy and logs. No
// change: nothing happens (changed false). Pending ignore clears are applied
// to view and its pictures once the set is stored; pass none to skip.
CameraSaveResult saveCamera(DetectParam &detectSet, const DetectParam &editSet, int machineMode, int detectCount,
                            RegionSetStore &store, RecordSink &sink, CameraViewState *view = nullptr,
                            const std::vector<RegionEditor::IgnoreClear> &ignoreClears = {});

// Clears the ignore points inside each rectangle and saves each touched
// position's picture once; false when a picture could not be saved.
bool applyIgnoreClears(CameraViewState &view, const std::vector<RegionEditor::IgnoreClear> &ignoreClears);

} // namespace RegionSaving
