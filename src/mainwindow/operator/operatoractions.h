#pragma once
// The decisions behind the operator's touches, without a widget: who may
// act, what a manual capture does, when the screen goes dark and what a
// touch on a dark screen does. MoJuWizard and MApplication carry them out.
#include <QtGlobal>
#include <functional>

namespace OperatorActions {

// The access level that allows a protected action, 0 when refused. With
// password protection off everything is allowed (2) and nothing is asked;
// with a level already set it is that level; else askPassword runs (the
// password box sets the level) and its result counts.
int checkOperatorLevel(bool passwordEnabled, int accessLevel, const std::function<int()> &askPassword);
// The level the settings open with: a service login drops to the user
// level (to none without password protection).
int levelBeforeSettings(int accessLevel, bool passwordEnabled);

enum class ManualTrig { Ignored, ProductCheckOff, Run };
// Position 0 is the product, 1 the cavity.
ManualTrig manualTrigDecision(int position, bool editorVisible, bool productCheck);
// Region editing opens only outside the editor and the NG alarm.
bool adjustAreaAllowed(bool editorVisible, int viewMode);

// One mouse press anywhere in the application.
struct TouchDecision
{
    int logoutMs = 0;      // restart the logout timer with this, 0: leave it
    int screenOffMs = 0;   // restart the back-light timer with this, 0: leave it
    bool logLine = false;  // more than a second since the last logged press
    bool wakeAndConsume = false; // dark screen: light it, the press reaches no widget
};

// The password box of the widget kit, run modally; it sets the access
// level itself. Tests replace it so that nothing blocks.
using PasswordPrompt = std::function<void()>;
void runPasswordPrompt();
// Returns the prompt installed before; an empty prompt restores the box.
PasswordPrompt setPasswordPrompt(PasswordPrompt prompt);

class TouchWatch
{
public:
    TouchDecision onPress(qint64 nowMs, int autoLogoutSeconds, int screenOffSeconds, bool screenOff);

private:
    qint64 lastLoggedMs = 0;
};

} // namespace OperatorActions
