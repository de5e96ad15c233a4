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

// Reads the text table file (the JSON compiled in as ":/texts/texttable.json")
// into kTextEntries * kLanguages slots. Rejects the whole file, leaving slotTexts
// untouched and saying why in error, when a row is not [entry, four strings],
// an entry lies outside 0 .. kFilledEntries - 1 or the entries do not ascend.
bool parseTextTable(const QByteArray &json, QVector<QString> &slotTexts, QString *error);
