#include "mainwindow/cycle/cyclenotices.h"

#include "foundation/texttable.h"

namespace {

int languageOf(int language)
{
    if (language < 0)
        language = CurrentLanguage;
    return language >= 0 && language < kLanguages ? language : 0;
}

QString textOf(OwnText text, int language)
{
    return ownText(text, languageOf(language));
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
        return textOf(OwnText::IoBoardSilent, language);
    case CycleNotice::CameraBack:
        return textOf(OwnText::CameraBack, language);
    case CycleNotice::CycleTimeout:
        return uiText(335, languageOf(language));
    case CycleNotice::NoCamera:
        return textOf(OwnText::NoCamera, language);
    }
    return QString();
}

QString cameraBackLogText(int camera, int language)
{
    return textOf(OwnText::CameraBackLog, language).arg(camera);
}

QString camerasNotOpenedText(const QStringList &cameras, int language)
{
    return textOf(OwnText::CamerasNotOpened, language).arg(cameras.join(QLatin1Char('\n')));
}

QString heldMarkText()
{
    return QStringLiteral("--");
}
