#pragma once
// The camera order the operator sets up in the camera-order dialog, without
// the dialog: one target position per screen position. The chosen order
// reaches gCameraOrder and "SN.db" only on a confirmation without a
// duplicate target, so a dialog closed without confirming, or a refused
// order, never changes what the next serial save stores. GUI thread only.
#include <QString>
#include <vector>

class SettingsHost;
class QWidget;

class CameraOrderModel
{
public:
    // Identity order for cameraCount screen positions (1 to 8).
    explicit CameraOrderModel(int cameraCount);

    int cameraCount() const { return static_cast<int>(m_targets.size()); }
    int target(int row) const;
    // Out-of-range rows or targets are ignored.
    void setTarget(int row, int target);

    // The target chosen twice by the first pair of rows (smallest first
    // row, then smallest second row); -1 when every target is unique.
    int firstDuplicate() const;
    // Entry 361 for a duplicate target (1-based in the text).
    static QString duplicateText(int target);

    enum class Confirm { Duplicate, SaveFailed, Saved };
    // A duplicate is told to the operator and nothing changes. Otherwise
    // gCameraOrder takes the order and the serials are saved in it; a save
    // that fails is told to the operator.
    Confirm confirm(SettingsHost &host, QWidget *parent);

private:
    std::vector<int> m_targets;
};

// Text told to the operator when "SN.db" could not be written.
QString cameraSerialsFailedText(int language);
