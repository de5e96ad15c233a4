#include "foundation/texttable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QtGlobal>

QString TextTable[kTextEntries * kLanguages];
int CurrentLanguage = 0;

namespace {

const char kTablePath[] = ":/texts/texttable.json";

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool readRow(const QJsonValue &value, int previousEntry, int *entry, QString texts[kLanguages],
             QString *error, int rowIndex)
{
    const QString where = QStringLiteral("row %1: ").arg(rowIndex);
    if (!value.isArray())
        return fail(error, where + QStringLiteral("not an array"));
    const QJsonArray row = value.toArray();
    if (row.size() != 1 + kLanguages)
        return fail(error, where + QStringLiteral("%1 columns instead of %2").arg(row.size()).arg(1 + kLanguages));
    const QJsonValue number = row.at(0);
    // JSON numbers arrive as doubles: 3.5 or 1e9 must not slip through as an entry.
    const double raw = number.toDouble(-1.0);
    if (!number.isDouble() || raw != static_cast<double>(static_cast<int>(raw)))
        return fail(error, where + QStringLiteral("entry is not a whole number"));
    *entry = static_cast<int>(raw);
    if (*entry < 0 || *entry >= kFilledEntries)
        return fail(error, where + QStringLiteral("entry %1 outside 0 .. %2").arg(*entry).arg(kFilledEntries - 1));
    if (*entry <= previousEntry)
        return fail(error, where + QStringLiteral("entry %1 does not follow entry %2").arg(*entry).arg(previousEntry));
    for (int language = 0; language < kLanguages; ++language) {
        const QJsonValue text = row.at(1 + language);
        if (!text.isString())
            return fail(error, where + QStringLiteral("column %1 is not a string").arg(1 + language));
        texts[language] = text.toString();
    }
    return true;
}

} // namespace

bool parseTextTable(const QByteArray &json, QVector<QString> &slotTexts, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(error, QStringLiteral("offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    if (!document.isObject())
        return fail(error, QStringLiteral("the table is not a JSON object"));
    const QJsonObject root = document.object();
    const QStringList expectedColumns{QStringLiteral("entry"), QStringLiteral("zh_CN"), QStringLiteral("en"),
                                      QStringLiteral("zh_TW"), QStringLiteral("ja")};
    if (root.value(QStringLiteral("columns")).toVariant().toStringList() != expectedColumns)
        return fail(error, QStringLiteral("columns must be %1").arg(expectedColumns.join(QLatin1Char(' '))));
    const QJsonValue entries = root.value(QStringLiteral("entries"));
    if (!entries.isArray())
        return fail(error, QStringLiteral("entries is not an array"));

    QVector<QString> parsed(kTextEntries * kLanguages);
    int previousEntry = -1;
    const QJsonArray rows = entries.toArray();
    for (int rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
        int entry = 0;
        QString texts[kLanguages];
        if (!readRow(rows.at(rowIndex), previousEntry, &entry, texts, error, rowIndex))
            return false;
        for (int language = 0; language < kLanguages; ++language)
            parsed[entry * kLanguages + language] = texts[language];
        previousEntry = entry;
    }
    slotTexts = parsed;
    return true;
}

void fillTextTable()
{
    // The table lives in a static library: without this the linker drops the
    // resource object, because nothing else refers to it.
    Q_INIT_RESOURCE(texttable);

    QFile file(QString::fromLatin1(kTablePath));
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("text table %s cannot be opened: %s", kTablePath, qPrintable(file.errorString()));
        return;
    }
    QVector<QString> slotTexts;
    QString error;
    if (!parseTextTable(file.readAll(), slotTexts, &error)) {
        qCritical("text table %s is malformed: %s", kTablePath, qPrintable(error));
        return;
    }
    for (int slot = 0; slot < slotTexts.size(); ++slot)
        TextTable[slot] = slotTexts.at(slot);
}

QString uiText(int entry, int language)
{
    if (entry < 0 || entry >= kTextEntries || language < 0 || language >= kLanguages)
        return QString();
    return TextTable[entry * kLanguages + language];
}

QString uiText(int entry)
{
    // The settings loader keeps CurrentLanguage in 0..3; should anything else
    // store a stray value, Simplified Chinese is what that loader falls back to.
    const int language = (CurrentLanguage >= 0 && CurrentLanguage < kLanguages) ? CurrentLanguage : 0;
    return uiText(entry, language);
}
