#pragma once
// Every modal message and question of the system goes through here. The
// widgets library installs the real Warnbox and tipbox at start-up; tests
// install handlers that answer at once, so no test ever blocks on exec().
#include <QString>
#include <functional>

class QWidget;

namespace DialogSeam {

using WarnHandler = std::function<void(const QString &text, QWidget *parent)>;
// Returns what tipbox::exec() would: 1 for OK, 0 for Cancel.
using AskHandler = std::function<int(const QString &text, QWidget *parent)>;

// A modal message; without a handler it only logs. Called from a thread other
// than the GUI thread it logs at once and is shown later by the GUI thread,
// without parent.
void warn(const QString &text, QWidget *parent = nullptr);
// A modal message the operator ends with its OK button (the kit's message
// box, where warn shows the warning box). Without an inform handler it goes
// to the warn handler; otherwise as warn.
void inform(const QString &text, QWidget *parent = nullptr);
// A modal OK/Cancel question; without a handler it logs and answers 0. Only
// the GUI thread can ask: elsewhere it logs at error level and answers 0.
int ask(const QString &text, QWidget *parent = nullptr);

// Returns the handler that was installed before.
WarnHandler setWarnHandler(WarnHandler handler);
WarnHandler setInformHandler(WarnHandler handler);
AskHandler setAskHandler(AskHandler handler);

// Called on the GUI thread just before a modal message or question is shown,
// whether a handler shows it or not: a gesture that a modal dialog cuts off
// never sees its release, so whoever tracks one ends it here.
using ModalListener = std::function<void()>;
// Returns an id for removeModalListener.
int addModalListener(ModalListener listener);
void removeModalListener(int id);

} // namespace DialogSeam
