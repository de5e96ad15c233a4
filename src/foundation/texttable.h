#pragma once
// The four-language UI texts. Entry e in language l is slot 4 * e + l;
// CurrentLanguage (0 Simplified Chinese, 1 English, 2 Traditional Chinese,
// 3 Japanese) chooses the column when a widget or log line is built.
#include <QString>

constexpr int kTextEntries = 2048;
constexpr int kLanguages = 4;

extern QString TextTable[kTextEntries * kLanguages];
extern int CurrentLanguage;

// Fills entries 0 to 625 once at start-up, before any window exists.
void fillTextTable();

// Entry e in the current language; empty for an entry outside the table.
QString uiText(int entry);
// Entry e in language l, whatever CurrentLanguage is.
QString uiText(int entry, int language);
