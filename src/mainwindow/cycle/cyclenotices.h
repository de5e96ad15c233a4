#pragma once
// The standing notices of the machine cycle: why mould closing is held when
// no verdict can release it. The cycle shows at most one at a time (the
// most urgent, in the order of CycleNotice) and takes it down when the
// reason is gone. Texts in the four languages of the text table.
#include <QString>
#include <QStringList>

enum class CycleNotice {
    None,
    CameraLost,      // a camera dropped out, or a camera of this machine did not open
    IoBoardSilent,   // the IO board does not answer
    CameraBack,      // a camera came back: held until a check on a new picture
    CycleTimeout,    // no cycle start within the time-out
    NoCamera,        // only the simulated camera stands in
};

// The notice text in language 0 (Simplified Chinese) to 3 (Japanese); the
// current language for -1. Empty for None.
QString cycleNoticeText(CycleNotice notice, int language = -1);

// The operation-log line of a camera back after a loss (camera counted from 1).
QString cameraBackLogText(int camera, int language = -1);

// The start-up warning for cameras found but not opened: their names, one a line.
QString camerasNotOpenedText(const QStringList &cameras, int language = -1);

// The result mark of a camera panel while the outputs are held for a fault.
QString heldMarkText();
