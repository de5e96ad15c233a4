#pragma once
// The settings dialog without its widgets: the working copy and the current
// settings, the camera values that go to the live drivers at once, the rules
// the pages apply when they store (motion correction, outputs 5 to 10, forced
// detailed parameters), the password change, the counter reset, the commit
// and the power-off sequence. Pages only show and store; whatever a test can
// check without a screen happens here. GUI thread only.
#include "foundation/settingscommit.h"

#include <QString>
#include <functional>

class QWidget;
class SettingsHost;

// The five per-camera value rows of the camera page.
enum class CameraRow { Exposure, Gain, Sharpness, Contrast, Gamma };

class SettingsModel
{
public:
    SettingsModel(SysParam &current, SysParam &working, SettingsHost &host);

    SysParam &working() { return m_working; }
    const SysParam &working() const { return m_working; }
    const SysParam &current() const { return m_current; }
    SettingsHost &host() { return m_host; }
    const SettingsHost &host() const { return m_host; }

    // The dialog opens on a copy of the current settings.
    void beginEditing();
    // The edits are dropped without a commit: the live drivers get the
    // current values back and the working copy equals the current settings.
    void abandonEditing();

    // ---- camera page: into the working copy and to the live driver at once
    static int &cameraValue(SysParam &p, int camera, CameraRow row);
    int cameraValue(int camera, CameraRow row) const;
    void setCameraValue(int camera, CameraRow row, int value);
    void setMirror(int camera, bool horizontal, bool on);
    // Every camera applies it.
    void setAutoShading(bool on);
    // Working copy only: the driver takes it when the camera is next opened.
    void setColorCamera(int camera, bool on);
    // The camera the page starts on: the shown one, or 0 while all are shown
    // (the grid then shows that camera alone).
    int startCamera();
    // The next camera, wrapping after the last; the grid shows it alone.
    int nextCamera(int camera);

    // ---- store rules of the pages
    // Motion correction is stored 0 (on) / -1 (off) and shown ticked for
    // anything but -1.
    static int motionCorrectionValue(bool ticked) { return ticked ? 0 : -1; }
    static bool motionCorrectionTicked(int value) { return value != -1; }
    // The detailed parameters must be shown whenever a function that needs
    // them is enabled.
    static bool detailedParamsForced(const SysParam &p);
    // Output 5's idle level is also the one of outputs 6 to 10.
    static void setFifthOutputInitial(SysParam &p, int level);

    enum class PasswordChange { Empty, Mismatch, Changed };
    // Both texts the same and not empty: the working copy's password := the
    // first 32 Latin-1 bytes of it; the operator sees the outcome.
    PasswordChange changePassword(const QString &password, const QString &confirmation, QWidget *parent);

    // The counters := 0, published, logged and written to "count.txt"; false
    // (and the operator is told) when the file could not be written.
    bool resetCounters(QWidget *parent);

    // The settings commit on the two records.
    CommitOutcome commit(QWidget *parent);

    // The power-off sequence: question; accept (stores every page, commits,
    // closes the dialog); save; log; restart-or-power-off question; then
    // MaintenanceActions::shutdownMachine (the IO board held, a second, the
    // flush, the command; board and databases back when it did not run).
    // False when the operator
    // cancelled the first question.
    bool powerOff(const std::function<void()> &accept, QWidget *parent);

private:
    SysParam &m_current;
    SysParam &m_working;
    SettingsHost &m_host;
};

// Text told to the operator when "count.txt" could not be written.
QString counterFileFailedText(int language);
