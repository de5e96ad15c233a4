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

struct OwnRow
{
    OwnText key;
    const char *texts[kLanguages];
};

// In the order of OwnText.
constexpr OwnRow kOwnRows[] = {
    {OwnText::IoBoardSilent,
     {"警告：IO板无应答，禁止合模！\n请检查IO板及连线。",
      "Warning: the IO board does not answer;\nmould closing is held!\nPlease check the IO board and its cable.",
      "警告：IO板無應答，禁止合模！\n請檢查IO板及連線。",
      "警告：IOボードが応答しません。型締めを禁止しています！\nIOボードと配線を確認してください。"}},
    {OwnText::CameraBack,
     {"相机已重新连接，禁止合模，\n直到用新图像检测合格。",
      "The camera is connected again:\nmould closing stays held until\na check on a new picture passes.",
      "相機已重新連接，禁止合模，\n直到用新影像檢測合格。",
      "カメラが再接続されました。新しい画像で\n検査に合格するまで型締めを禁止します。"}},
    {OwnText::NoCamera,
     {"没有连接相机：显示模拟图像，禁止合模！",
      "No camera is connected:\nsimulated pictures are shown,\nmould closing is held!",
      "沒有連接相機：顯示模擬影像，禁止合模！",
      "カメラが接続されていません：\n模擬画像を表示し、\n型締めを禁止しています！"}},
    {OwnText::CameraBackLog,
     {"%1号相机重新连接，等待新图像检测后允许合模",
      "camera %1 connected again, mould closing held until a check on a new picture",
      "%1號相機重新連接，等待新影像檢測後允許合模",
      "%1号カメラが再接続されました。新しい画像の検査まで型締め禁止"}},
    {OwnText::CamerasNotOpened,
     {"警告：以下相机无法打开，禁止合模！\n请检查连线后重新启动。\n%1",
      "Warning: these cameras cannot be opened;\nmould closing is held!\nCheck the cables and restart.\n%1",
      "警告：以下相機無法開啟，禁止合模！\n請檢查連線後重新啟動。\n%1",
      "警告：次のカメラを開けません。型締めを禁止しています！\n配線を確認して再起動してください。\n%1"}},
    {OwnText::ExportFailed, {"导出失败！", "Export failed!", "匯出失敗！", "エクスポートに失敗しました！"}},
    {OwnText::UpdateCopyFailed,
     {"更新文件复制失败！", "The update file could not be copied!", "更新檔案複製失敗！",
      "更新ファイルをコピーできませんでした！"}},
    {OwnText::FactoryResetFailed,
     {"重置参数失败！", "Factory reset failed!", "重置參數失敗！", "パラメータのリセットに失敗しました！"}},
    {OwnText::NoFactoryArchive,
     {"找不到出厂参数文件！", "The factory settings archive is missing!", "找不到出廠參數檔案！",
      "工場出荷時の設定ファイルがありません！"}},
    {OwnText::CommandDidNotRun,
     {"系统命令未执行，程序继续运行。", "The system command did not run; the program goes on.",
      "系統命令未執行，程式繼續執行。", "システムコマンドは実行されませんでした。プログラムは続行します。"}},
    {OwnText::Working, {"正在处理，请稍候...", "Working, please wait...", "正在處理，請稍候...", "処理中です。お待ちください..."}},
    {OwnText::UpdatePending,
     {"已有更新等待安装，参数未重置！", "An update is waiting to be installed; the parameters were not reset!",
      "已有更新等待安裝，參數未重置！", "インストール待ちの更新があります。パラメータはリセットされませんでした！"}},
    // What the export copied, below "导出成功！".
    {OwnText::ExportCopied,
     {"已导出 %1 个文件（其中数据库 %2 个）。", "%1 files exported (%2 of them databases).",
      "已匯出 %1 個檔案（其中資料庫 %2 個）。", "%1 個のファイルをエクスポートしました（うちデータベース %2 個）。"}},
    {OwnText::ExportSkipped,
     {"%1 个文件在导出时已被删除，未导出。", "%1 files were deleted during the export and are not on the stick.",
      "%1 個檔案在匯出時已被刪除，未匯出。", "%1 個のファイルはエクスポート中に削除され、含まれていません。"}},
    {OwnText::NoServer,
     {"网络异常无法访问", "Network error: the update server cannot be reached", "網路異常無法存取",
      "ネットワークエラー：サーバーにアクセスできません"}},
    {OwnText::BadGroupName,
     {"参数组名称不可用（不能含 / \\ ' \" 或以 . 开头）！",
      "This group name cannot be used (no / \\ ' \" and no leading dot)!",
      "參數組名稱不可用（不能含 / \\ ' \" 或以 . 開頭）！",
      "このグループ名は使用できません（/ \\ ' \" および先頭の . は不可）！"}},
    {OwnText::GroupActionFailed,
     {"参数组操作失败，参数未改变！", "The parameter group action failed; nothing was changed!",
      "參數組操作失敗，參數未改變！", "パラメータグループの操作に失敗しました。変更はありません！"}},
    {OwnText::DefaultGroupKept,
     {"出厂参数组不能删除！", "The factory group cannot be deleted!", "出廠參數組不能刪除！",
      "工場出荷時のグループは削除できません！"}},
    {OwnText::FactoryGroupNotOverwritten,
     {"出厂参数组不能覆盖，请输入其他名称！", "The factory group cannot be overwritten; enter another name!",
      "出廠參數組不能覆蓋，請輸入其他名稱！", "工場出荷時のグループは上書きできません。別の名前を入力してください！"}},
    {OwnText::DetectionSide, {"检测模具", "Detected mould side", "檢測模具", "検出する金型側"}},
    {OwnText::SettingsSaveFailed,
     {"错误：参数保存失败，\r\n请检查PARAM.db！", "Error: the parameters could not \r\n be saved, please check PARAM.db!",
      "錯誤：參數保存失敗，\r\n請檢查PARAM.db！", "エラー：パラメータを\r\n保存できません。PARAM.dbを確認してください！"}},
};

// A row out of place would show one notice's text for another.
constexpr bool ownRowsInKeyOrder()
{
    int index = 0;
    for (const OwnRow &row : kOwnRows) {
        if (static_cast<int>(row.key) != index++)
            return false;
    }
    return index == kOwnTexts;
}
static_assert(ownRowsInKeyOrder(), "kOwnRows holds one row per OwnText, in its order");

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

QString ownText(OwnText text, int language)
{
    const int row = static_cast<int>(text);
    if (row < 0 || row >= kOwnTexts || language < 0 || language >= kLanguages)
        return QString();
    return QString::fromUtf8(kOwnRows[row].texts[language]);
}

QString ownText(OwnText text)
{
    const int language = (CurrentLanguage >= 0 && CurrentLanguage < kLanguages) ? CurrentLanguage : 0;
    return ownText(text, language);
}
