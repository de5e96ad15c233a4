#pragma once
// The four-language UI texts. Entry e in language l is slot 4 * e + l;
// CurrentLanguage (0 Simplified Chinese, 1 English, 2 Traditional Chinese,
// 3 Japanese) chooses the column when a widget or log line is built.
#include <QByteArray>
#include <QString>
#include <QVector>

constexpr int kTextEntries = 2048;
constexpr int kLanguages = 4;
// Entries 0 .. kFilledEntries - 1 may carry texts; all later ones stay empty.
constexpr int kFilledEntries = 626;

extern QString TextTable[kTextEntries * kLanguages];
extern int CurrentLanguage;

// Fills entries 0 to 625 once at start-up, before any window exists.
void fillTextTable();

// Entry e in the current language; empty for an entry outside the table.
QString uiText(int entry);
// Entry e in language l, whatever CurrentLanguage is.
QString uiText(int entry, int language);

// The texts this system adds of its own, beside the table: the same four
// languages in the same order, read by name instead of by entry number.
enum class OwnText {
    // Standing notices of the machine cycle and its start-up.
    IoBoardSilent,
    CameraBack,
    NoCamera,
    CameraBackLog,    // %1: the camera, counted from 1
    CamerasNotOpened, // %1: the cameras' names, one a line
    // Maintenance: export, update, factory reset, system commands.
    ExportFailed,
    UpdateCopyFailed,
    FactoryResetFailed,
    NoFactoryArchive,
    CommandDidNotRun,
    Working,
    UpdatePending,
    ExportCopied,     // %1: files copied, %2: of them databases
    ExportSkipped,    // %1: files deleted while the export ran
    NoServer,
    // Parameter groups.
    BadGroupName,
    GroupActionFailed,
    DefaultGroupKept,
    FactoryGroupNotOverwritten,
    // Settings: the detection-side clause of the change log (no table entry
    // names the setting) and the notice when "PARAM.db" could not be written.
    DetectionSide,
    SettingsSaveFailed,
};
constexpr int kOwnTexts = static_cast<int>(OwnText::SettingsSaveFailed) + 1;

// The text in the current language, as uiText(entry).
QString ownText(OwnText text);
// The text in language l, whatever CurrentLanguage is; empty for a language
// outside 0 .. 3, as uiText(entry, language).
QString ownText(OwnText text, int language);

// Reads the text table file (the JSON compiled in as ":/texts/texttable.json")
// into kTextEntries * kLanguages slots. Rejects the whole file, leaving slotTexts
// untouched and saying why in error, when a row is not [entry, four strings],
// an entry lies outside 0 .. kFilledEntries - 1 or the entries do not ascend.
bool parseTextTable(const QByteArray &json, QVector<QString> &slotTexts, QString *error);
