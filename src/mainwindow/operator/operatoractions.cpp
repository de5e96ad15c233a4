#include "mainwindow/operator/operatoractions.h"

#include "mainwindow/cycle/cyclestate.h"
#include "widgets/inputbox.h"

namespace OperatorActions {

namespace {
PasswordPrompt &installedPrompt()
{
    static PasswordPrompt prompt;
    return prompt;
}
} // namespace

void runPasswordPrompt()
{
    if (installedPrompt()) {
        installedPrompt()();
        return;
    }
    inputbox box(1);
    box.exec();
}

PasswordPrompt setPasswordPrompt(PasswordPrompt prompt)
{
    PasswordPrompt previous = std::move(installedPrompt());
    installedPrompt() = std::move(prompt);
    return previous;
}

int checkOperatorLevel(bool passwordEnabled, int accessLevel, const std::function<int()> &askPassword)
{
    if (!passwordEnabled)
        return 2;
    if (accessLevel != 0)
        return accessLevel;
    return askPassword ? askPassword() : 0;
}

int levelBeforeSettings(int accessLevel, bool passwordEnabled)
{
    if (accessLevel == 2)
        return passwordEnabled ? 1 : 0;
    return accessLevel;
}

ManualTrig manualTrigDecision(int position, bool editorVisible, bool productCheck)
{
    if (editorVisible)
        return ManualTrig::Ignored;
    if (position == 0 && !productCheck)
        return ManualTrig::ProductCheckOff;
    return ManualTrig::Run;
}

bool adjustAreaAllowed(bool editorVisible, int viewMode)
{
    return !editorVisible && viewMode != ViewNgAlarm;
}

TouchDecision TouchWatch::onPress(qint64 nowMs, int autoLogoutSeconds, int screenOffSeconds, bool screenOff)
{
    TouchDecision decision;
    // The timers count seconds; a setting too large for a millisecond int is
    // held at the longest interval rather than wrapping negative.
    constexpr int kMaxSeconds = 2147483;
    if (autoLogoutSeconds > 0)
        decision.logoutMs = qMin(autoLogoutSeconds, kMaxSeconds) * 1000;
    if (screenOffSeconds > 0)
        decision.screenOffMs = qMin(screenOffSeconds, kMaxSeconds) * 1000;
    if (nowMs - lastLoggedMs > 1000) {
        decision.logLine = true;
        lastLoggedMs = nowMs;
    }
    decision.wakeAndConsume = screenOff;
    return decision;
}

} // namespace OperatorActions
