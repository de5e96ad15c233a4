#include "mainwindow/cycle/cyclenotices.h"

#include "foundation/texttable.h"

namespace {

struct Texts
{
    const char *text[kLanguages];
};

// Entry 39 of the text table is the camera-lost warning; the others are
// this system's own.
const Texts kIoBoardSilent = {{"警告：IO板无应答，禁止合模！\n请检查IO板及连线。",
                               "Warning: the IO board does not answer;\nmould closing is held!\nPlease check the IO board and its cable.",
                               "警告：IO板無應答，禁止合模！\n請檢查IO板及連線。",
                               "警告：IOボードが応答しません。型締めを禁止しています！\nIOボードと配線を確認してください。"}};
const Texts kCameraBack = {{"相机已重新连接，禁止合模，\n直到用新图像检测合格。",
                            "The camera is connected again:\nmould closing stays held until\na check on a new picture passes.",
                            "相機已重新連接，禁止合模，\n直到用新影像檢測合格。",
                            "カメラが再接続されました。新しい画像で\n検査に合格するまで型締めを禁止します。"}};
const Texts kNoCamera = {{"没有连接相机：显示模拟图像，禁止合模！",
                          "No camera is connected:\nsimulated pictures are shown,\nmould closing is held!",
                          "沒有連接相機：顯示模擬影像，禁止合模！",
                          "カメラが接続されていません：\n模擬画像を表示し、\n型締めを禁止しています！"}};
const Texts kCameraBackLog = {{"%1号相机重新连接，等待新图像检测后允许合模",
                               "camera %1 connected again, mould closing held until a check on a new picture",
                               "%1號相機重新連接，等待新影像檢測後允許合模",
                               "%1号カメラが再接続されました。新しい画像の検査まで型締め禁止"}};
const Texts kNotOpened = {{"警告：以下相机无法打开，禁止合模！\n请检查连线后重新启动。\n%1",
                           "Warning: these cameras cannot be opened;\nmould closing is held!\nCheck the cables and restart.\n%1",
                           "警告：以下相機無法開啟，禁止合模！\n請檢查連線後重新啟動。\n%1",
                           "警告：次のカメラを開けません。型締めを禁止しています！\n配線を確認して再起動してください。\n%1"}};

int languageOf(int language)
{
    if (language < 0)
        language = CurrentLanguage;
    return language >= 0 && language < kLanguages ? language : 0;
}

QString textOf(const Texts &texts, int language)
{
    return QString::fromUtf8(texts.text[languageOf(language)]);
}

} // namespace

QString cycleNoticeText(CycleNotice notice, int language)
{
    switch (notice) {
    case CycleNotice::None:
        break;
    case CycleNotice::CameraLost:
        return uiText(39, languageOf(language));
    case CycleNotice::IoBoardSilent:
        return textOf(kIoBoardSilent, language);
    case CycleNotice::CameraBack:
        return textOf(kCameraBack, language);
    case CycleNotice::CycleTimeout:
        return uiText(335, languageOf(language));
    case CycleNotice::NoCamera:
        return textOf(kNoCamera, language);
    }
    return QString();
}

QString cameraBackLogText(int camera, int language)
{
    return textOf(kCameraBackLog, language).arg(camera);
}

QString camerasNotOpenedText(const QStringList &cameras, int language)
{
    return textOf(kNotOpened, language).arg(cameras.join(QLatin1Char('\n')));
}

QString heldMarkText()
{
    return QStringLiteral("--");
}
