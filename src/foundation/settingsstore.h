#pragma once
// Keeps the settings record between runs: table sysparam of "PARAM.db"
// (connection "dbIn"), the camera serial rows of "SN.db" (connection "dbT")
// and the parameter-group index file "sysadd.txt". Whoever starts the system
// opens both named connections before loadSysParam runs. GUI thread only.
#include "foundation/sysparam.h"

#include <QByteArray>
#include <QString>

namespace SettingsStore {
constexpr const char *kParamConnection = "dbIn";
constexpr const char *kSerialConnection = "dbT";
constexpr const char *kGroupIndexFile = "sysadd.txt";
constexpr const char *kSignalNameFile = "name.txt";
// The group index travels in a 16-bit Modbus register; nothing larger can
// name a group.
constexpr int kMaxParamGroupIndex = 65535;
} // namespace SettingsStore

// Fills the current record once at start-up: group index, settings rows,
// range checks, machine-mode derivations, CurrentLanguage, gDetectCount, the
// IO signal names and the camera serials. Missing rows keep the record's
// values. firstSideActive (the main window's flag) is written only in
// machine modes 1 and 2 and only when given. False when a connection is not
// open: the record then holds its defaults with the range checks applied.
bool loadSysParam(SysParam &record, int *firstSideActive = nullptr);
bool loadSysParam(SysParam *record, int *firstSideActive = nullptr);

// Writes every settings row of "PARAM.db" from the record in one
// transaction. Any failed statement rolls the whole save back, logs why at
// error level and returns false; the caller tells the operator.
bool saveSysParam(const SysParam &record);
bool saveSysParam(const SysParam *record);

// The language the next start runs in: SysParam::languageNext when it names
// a language (1 + its number), else the language in use (CurrentLanguage).
int languageAtNextStart(const SysParam &record);

// Writes SysParam::paramGroupIndex and a line end to "sysadd.txt". Refuses
// (false, file untouched) an index outside 0..kMaxParamGroupIndex.
bool saveParamGroupIndex(const SysParam &record);
bool saveParamGroupIndex(const SysParam *record);

// Whether a group index names one of groupCount groups; every user of the
// index (group list, switch over Modbus) checks it before using it.
bool paramGroupIndexInRange(int index, int groupCount);

// The machine-mode derivations (values 81, 82, 119..122, firstSideActive,
// and gDetectCount at load). The commit applies them with its own rules for
// sides outside 0..1 and for outputs 5..7 in mode 0.
enum class MachineModeRules { Load, Commit };
void deriveMachineModeValues(SysParam &record, MachineModeRules rules, int *firstSideActive);

// Camera serial rows "serialNB0".."serialNB7" of "SN.db".
// Reads all 8 rows into gCameraSerials (missing rows are created with "0"),
// sets SysParam::cameraSerialCount to the number of accepted serials (9 to
// 99 characters) and returns false when the connection is not open.
bool loadCameraSerials(SysParam &record);
// Slot text of gCameraSerials as a string ("" for a slot outside 0..7).
QString cameraSerial(int slot);
// Writes text into slot of gCameraSerials; false (slot unchanged) for a slot
// outside 0..7 or text longer than 99 Latin-1 characters.
bool setCameraSerial(int slot, const QString &serial);
// Updates row serialNB<slot> with the text; false when the slot is out of
// range, the text is not at most 99 Latin-1 characters (what a slot holds),
// or the statement fails.
bool saveCameraSerial(int slot, const QString &serial);
// Writes all 8 slots of gCameraSerials in one transaction; all or nothing.
bool saveCameraSerials();
