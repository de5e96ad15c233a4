#include "foundation/texttable.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int kChinese = 0;
constexpr int kEnglish = 1;
constexpr int kTraditional = 2;
constexpr int kJapanese = 3;

// Simplified Chinese texts whose breaks and blanks the screens and the
// operation log quote exactly; they need not follow the English layout.
const std::set<int> kQuotedChineseLayout{39, 134, 152, 160, 360};

// Entries 0..625 that carry no text at all.
const std::set<int> kUnusedEntries{153, 321, 322, 530, 531, 532, 533, 534, 535, 536, 537, 538, 539, 578, 606};

// Columns that are empty on purpose: (entry, language).
const std::set<std::pair<int, int>> kEmptyColumns{
    {549, kEnglish}, {552, kEnglish}, {553, kEnglish}, {554, kEnglish}, {555, kEnglish},
    {557, kEnglish}, {561, kEnglish}, {618, kEnglish}, {557, kJapanese}, {618, kJapanese},
    {618, kTraditional}};

class TextTableTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillTextTable(); }
    void SetUp() override { savedLanguage_ = CurrentLanguage; }
    void TearDown() override { CurrentLanguage = savedLanguage_; }

private:
    int savedLanguage_ = 0;
};

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    QStringList found;
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

int leadingBlanks(const QString &text)
{
    int count = 0;
    while (count < text.size() && text.at(count) == QLatin1Char(' '))
        ++count;
    return count;
}

// The text a translated column must follow: English, or Simplified Chinese where English is empty.
QString referenceText(int entry)
{
    const QString english = uiText(entry, kEnglish);
    return english.isEmpty() ? uiText(entry, kChinese) : english;
}

TEST_F(TextTableTest, OnlyTheListedEntriesCarryText)
{
    int filled = 0;
    for (int entry = 0; entry < kTextEntries; ++entry) {
        SCOPED_TRACE(entry);
        const bool expectFilled = entry < kFilledEntries && kUnusedEntries.count(entry) == 0;
        for (int language = 0; language < kLanguages; ++language) {
            const bool expectText = expectFilled && kEmptyColumns.count({entry, language}) == 0;
            EXPECT_EQ(!TextTable[entry * kLanguages + language].isEmpty(), expectText) << "language " << language;
        }
        filled += expectFilled ? 1 : 0;
    }
    EXPECT_EQ(filled, 611);
}

TEST_F(TextTableTest, EmptyColumnsReadEmptyInTheirLanguage)
{
    for (const auto &column : kEmptyColumns) {
        SCOPED_TRACE(column.first);
        CurrentLanguage = column.second;
        EXPECT_TRUE(uiText(column.first).isEmpty()) << "language " << column.second;
        CurrentLanguage = kChinese;
        EXPECT_FALSE(uiText(column.first).isEmpty());
    }
    for (int language = 0; language < kLanguages; ++language) {
        CurrentLanguage = language;
        EXPECT_TRUE(uiText(578).isEmpty());
    }
}

TEST_F(TextTableTest, SlotArithmeticAndOutOfRangeReads)
{
    for (int entry : {0, 317, 625}) {
        for (int language = 0; language < kLanguages; ++language) {
            CurrentLanguage = language;
            EXPECT_EQ(uiText(entry), TextTable[4 * entry + language]);
            EXPECT_EQ(uiText(entry, language), TextTable[4 * entry + language]);
        }
    }
    EXPECT_TRUE(uiText(-1).isEmpty());
    EXPECT_TRUE(uiText(kTextEntries).isEmpty());
    EXPECT_TRUE(uiText(0, -1).isEmpty());
    EXPECT_TRUE(uiText(0, kLanguages).isEmpty());
    CurrentLanguage = 7;
    EXPECT_EQ(uiText(0), uiText(0, kChinese));
}

struct ExactText {
    int entry;
    int language;
    const char *text;
};

TEST_F(TextTableTest, TextsReadVerbatim)
{
    const ExactText cases[] = {
        {357, kJapanese, "パスワードが間違っています。\n再入力してください！"},
        {370, kJapanese, "手を離してタッチパネル\n補正にに入ります.."},
        {367, kJapanese, "平均%1"},
        {379, kJapanese, "左到着"},
        {614, kEnglish, "name:"},
        {29, kEnglish, "R-B Point"},
        {30, kEnglish, "T-L Point"},
        {31, kEnglish, "Point %1 "},
        {542, kEnglish, "OK total"},
        {543, kEnglish, "NG total"},
        {527, kEnglish, "Are you sure you want to \r\n restore the default settings"}, // a stray character removed
        {1, kEnglish, "Regional parameter file error, \r\n please restore the Parameter Group \r\n or contact the supplier!"},
        {458, kEnglish, "calibrate \n touch screen"},
        {68, kEnglish, "If you want to delete the first \r\ntemplate, please click \"Resample\"!"},
        {74, kEnglish, "rectangular "},
        {404, kEnglish, "   Open"},
        {455, kEnglish, "    RSV"},
        {495, kEnglish, "   Input %1"},
        {110, kEnglish, "Cycle %2S"},
        {573, kEnglish, "温度补偿"},
        {617, kJapanese, "温度类型"},
        {618, kChinese, "温度警报，低温警报为%1，高温警报为%2，发射率为%3，温度类型为%4，发射温度%5，温度补偿%6"},
        {264, kJapanese, "ダイダイキャビティ"},
        {549, kChinese, "早班 / 晚班"},
        {156, kJapanese, "ログインしていない"},
        // Chinese wording that the screens and logs built on this table quote.
        {39, kChinese, "警告：相机丢失，请检查连线！"},
        {134, kChinese, "没有检测到可用的摄像机，请检查连线！\r\n是否清除相机SN码？"},
        {152, kChinese, " 报警"},
        {160, kChinese, "系统参数文件错误，请还原\n参数组或联系供应商！"},
        {360, kChinese, "相机个数已变化，请检查连线！\n是否清除相机SN码？"},
        {125, kChinese, "请输入密码！"},
        {158, kChinese, "大写"},
        {159, kChinese, "小写"},
        {332, kChinese, "第%1次丢失相机, %2"},
        {394, kChinese, "%1  号"},
        {586, kChinese, "%1号相机"},
        {591, kChinese, "%1 号检测"},
        {620, kChinese, "，低温警报从%1改为%2"},
    };
    for (const ExactText &c : cases) {
        SCOPED_TRACE(c.entry);
        CurrentLanguage = c.language;
        EXPECT_EQ(uiText(c.entry), QString::fromUtf8(c.text)) << "language " << c.language;
    }
}

TEST_F(TextTableTest, LanguageNamesReadColumnByColumn)
{
    const char *names[kLanguages] = {"简体中文", "English", "繁體中文", "日文"};
    for (int current = 0; current < kLanguages; ++current) {
        CurrentLanguage = current;
        for (int language = 0; language < kLanguages; ++language)
            EXPECT_EQ(uiText(317, language), QString::fromUtf8(names[language])) << current << " " << language;
    }
}

TEST_F(TextTableTest, GroupRestoreLineNamesTheGroup)
{
    const QString group = QStringLiteral("Mould-7");
    for (int language = 0; language < kLanguages; ++language) {
        CurrentLanguage = language;
        const QString line = uiText(286).arg(group);
        EXPECT_TRUE(line.contains(group)) << qPrintable(line);
        EXPECT_FALSE(line.contains(QLatin1Char('%'))) << qPrintable(line);
    }
}

TEST_F(TextTableTest, EveryFilledColumnKeepsThePlaceholders)
{
    for (int entry = 0; entry < kFilledEntries; ++entry) {
        const QStringList expected = placeholders(referenceText(entry));
        for (int language = 0; language < kLanguages; ++language) {
            const QString text = uiText(entry, language);
            if (text.isEmpty())
                continue;
            EXPECT_EQ(placeholders(text), expected) << "entry " << entry << " language " << language;
        }
    }
}

TEST_F(TextTableTest, TranslationsKeepLineBreaksAndLeadingBlanks)
{
    // The Japanese password and calibration notices were laid out with a break of their own.
    const std::set<std::pair<int, int>> ownBreaks{{357, kJapanese}, {370, kJapanese}};
    for (int entry = 0; entry < kFilledEntries; ++entry) {
        const QString reference = referenceText(entry);
        for (int language = 0; language < kLanguages; ++language) {
            const QString text = uiText(entry, language);
            if (text.isEmpty())
                continue;
            SCOPED_TRACE(QStringLiteral("entry %1 language %2").arg(entry).arg(language).toStdString());
            if (kQuotedChineseLayout.count(entry) && language == kChinese)
                continue;
            EXPECT_EQ(leadingBlanks(text), leadingBlanks(reference));
            if (ownBreaks.count({entry, language}))
                continue;
            EXPECT_EQ(text.count(QStringLiteral("\r\n")), reference.count(QStringLiteral("\r\n")));
            EXPECT_EQ(text.count(QLatin1Char('\n')), reference.count(QLatin1Char('\n')));
            EXPECT_EQ(text.count(QLatin1Char('\r')), reference.count(QLatin1Char('\r')));
        }
    }
}

TEST_F(TextTableTest, PositionNamesAndSwitchWordsReadAsListed)
{
    // Detection positions: 263 + p in mode 0, 372 + p in modes 1 and 2.
    const char *english[] = {"Prod", "Mold", "Left prod", "Left mold", "Right prod", "Right mold"};
    const int entries[] = {263, 264, 372, 373, 374, 375};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(uiText(entries[i], kEnglish), QLatin1String(english[i]));
    EXPECT_EQ(uiText(250, kChinese), QString::fromUtf8("启用"));
    EXPECT_EQ(uiText(251, kChinese), QString::fromUtf8("不用"));
}

// Log lines are glued together from pieces; each language must read as one sentence.
struct ComposedLine {
    int language;
    const char *regionLine;
    const char *settingsLine;
    const char *alarmLine;
};

TEST_F(TextTableTest, LogPiecesJoinIntoOneSentence)
{
    const ComposedLine cases[] = {
        {kChinese, "1号相机成品检测修改了矩形区域1，功能从斑点检测改为缺陷检测，灵敏度从5改为6，检测位置被修改",
         "修改系统参数，运动校正改为启用，采集速度从12改为20", "1号相机、2号相机 报警"},
        {kTraditional, "1號相機成品檢測修改了矩形區域1，功能從斑點檢測改為缺陷檢測，靈敏度從5改為6，檢測位置已修改",
         "修改系統參數，運動校正改為啟用，擷取速度從12改為20", "1號相機、2號相機警報"},
        {kJapanese, "カメラ1 完成品検出：長方形領域1を変更、機能変更：斑点検出→欠陥検出、感度を5から6に変更、検出位置を変更",
         "システムパラメータを変更、動き補正→有効化、取込速度を12から20に変更", "カメラ1、カメラ2で警報発生"},
    };
    for (const ComposedLine &c : cases) {
        SCOPED_TRACE(c.language);
        CurrentLanguage = c.language;
        // Head, then "changed region": function part (old name between 82 and 83) and the defect frame.
        const QString functionPart = uiText(82) + uiText(15) + uiText(83);
        const QString parameters = uiText(97).arg(uiText(94).arg(5).arg(6), QString(), QString());
        const QString region = uiText(73).arg(1).arg(uiText(263)) +
                               uiText(99).arg(uiText(74), QStringLiteral("1"), functionPart, parameters, uiText(98));
        EXPECT_EQ(region.toStdString(), c.regionLine);

        const QString settings = uiText(235) + uiText(240).arg(uiText(176)) + uiText(250) +
                                 uiText(245).arg(uiText(244)).arg(12).arg(20);
        EXPECT_EQ(settings.toStdString(), c.settingsLine);

        QString cameras = uiText(151).arg(1) + uiText(151).arg(2);
        cameras.chop(1);
        EXPECT_EQ((cameras + uiText(152)).toStdString(), c.alarmLine);
    }
}

// ---- the file format ------------------------------------------------------

QByteArray document(const QByteArray &rows)
{
    return "{\"columns\": [\"entry\", \"zh_CN\", \"en\", \"zh_TW\", \"ja\"],\n\"entries\": [" + rows + "]}";
}

TEST(TextTableFormat, KeepsBlanksBreaksAndPlaceholdersExactly)
{
    QVector<QString> slotTexts;
    QString error;
    ASSERT_TRUE(parseTextTable(document("[3, \"  甲\\r\\n%1 \", \" a\\nb %6\", \"\", \"x\\\"y\\\\\"],"
                                        "[625, \"z\", \"z\", \"z\", \"z\"]"),
                               slotTexts, &error))
        << qPrintable(error);
    ASSERT_EQ(slotTexts.size(), kTextEntries * kLanguages);
    EXPECT_EQ(slotTexts[12], QString::fromUtf8("  甲\r\n%1 "));
    EXPECT_EQ(slotTexts[13], QStringLiteral(" a\nb %6"));
    EXPECT_TRUE(slotTexts[14].isEmpty());
    EXPECT_EQ(slotTexts[15], QStringLiteral("x\"y\\"));
    EXPECT_EQ(slotTexts[4 * 625 + 3], QStringLiteral("z"));
    EXPECT_TRUE(slotTexts[0].isEmpty());
}

TEST(TextTableFormat, RejectsMalformedFiles)
{
    struct Case {
        const char *why;
        QByteArray json;
    };
    const Case cases[] = {
        {"not JSON", "{\"columns\": ["},
        {"top level array", "[[0, \"a\", \"b\", \"c\", \"d\"]]"},
        {"columns reordered",
         "{\"columns\": [\"entry\", \"en\", \"zh_CN\", \"zh_TW\", \"ja\"], \"entries\": []}"},
        {"entries missing", "{\"columns\": [\"entry\", \"zh_CN\", \"en\", \"zh_TW\", \"ja\"]}"},
        {"three texts", document("[0, \"a\", \"b\", \"c\"]")},
        {"five texts", document("[0, \"a\", \"b\", \"c\", \"d\", \"e\"]")},
        {"row is an object", document("{\"0\": \"a\"}")},
        {"entry past the table", document("[626, \"a\", \"b\", \"c\", \"d\"]")},
        {"negative entry", document("[-1, \"a\", \"b\", \"c\", \"d\"]")},
        {"fractional entry", document("[1.5, \"a\", \"b\", \"c\", \"d\"]")},
        {"entry as text", document("[\"1\", \"a\", \"b\", \"c\", \"d\"]")},
        {"duplicate entry", document("[4, \"a\", \"b\", \"c\", \"d\"], [4, \"a\", \"b\", \"c\", \"d\"]")},
        {"descending entries", document("[5, \"a\", \"b\", \"c\", \"d\"], [4, \"a\", \"b\", \"c\", \"d\"]")},
        {"number as text", document("[0, \"a\", 2, \"c\", \"d\"]")},
        {"null text", document("[0, \"a\", \"b\", null, \"d\"]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QVector<QString> slotTexts{QStringLiteral("kept")};
        QString error;
        EXPECT_FALSE(parseTextTable(c.json, slotTexts, &error));
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(slotTexts.size(), 1);
        EXPECT_EQ(slotTexts[0], QStringLiteral("kept"));
    }
}

bool hasHanOrKana(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x3040; });
}

TEST_F(TextTableTest, EveryOwnTextHasItsFourLanguagesInTheTableOrder)
{
    for (int row = 0; row < kOwnTexts; ++row) {
        SCOPED_TRACE(row);
        const OwnText text = static_cast<OwnText>(row);
        const QStringList expected = placeholders(ownText(text, kChinese));
        for (int language = 0; language < kLanguages; ++language) {
            SCOPED_TRACE(language);
            const QString translated = ownText(text, language);
            ASSERT_FALSE(translated.isEmpty());
            // The English column is the one without Chinese or Japanese
            // script: a swapped column shows here.
            EXPECT_EQ(hasHanOrKana(translated), language != kEnglish) << qPrintable(translated);
            EXPECT_EQ(placeholders(translated), expected);
            CurrentLanguage = language;
            EXPECT_EQ(ownText(text), translated);
        }
        CurrentLanguage = 7;
        EXPECT_EQ(ownText(text), ownText(text, kChinese)) << "a stray language reads Simplified Chinese";
        EXPECT_TRUE(ownText(text, kLanguages).isEmpty());
        EXPECT_TRUE(ownText(text, -1).isEmpty());
    }
    EXPECT_TRUE(ownText(static_cast<OwnText>(kOwnTexts), kChinese).isEmpty());
}

} // namespace
