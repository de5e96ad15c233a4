#pragma once
// What the touch widgets need of the main window, reached through one small
// interface so that the widgets library never includes a higher library. The
// main window installs itself with setWidgetHost() at start-up; until then
// (and in tests and tools) a default host answers: it keeps the access level
// itself, reports the screen size and offers no keyboard parent.
#include <QSize>

class Edit;
class QWidget;

class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    // Who is logged in: 0 nobody, 1 user password, 2 service access code.
    // The password dialog writes it after every OK.
    virtual int accessLevel() const = 0;
    virtual void setAccessLevel(int level) = 0;

    // Size of the primary screen in pixels; the keypads keep 50 pixels clear
    // of its bottom edge and the dialogs centre themselves on it.
    virtual QSize screenSize() const = 0;

    // The parent of the shared keyboards (the main window), also of those
    // made anew when one was destroyed; null keeps them without parent. A
    // host uninstalls itself before it is destroyed.
    virtual QWidget *keyboardParent() const = 0;
};

// Answers without a main window: access level kept here, screen size from
// gScreenWidth / gScreenHeight (the primary screen while those are still 0).
class DefaultWidgetHost : public WidgetHost
{
public:
    int accessLevel() const override { return m_accessLevel; }
    void setAccessLevel(int level) override { m_accessLevel = level; }
    QSize screenSize() const override;
    QWidget *keyboardParent() const override { return nullptr; }

private:
    int m_accessLevel = 0;
};

// The installed host; never null (the default host when none is installed).
WidgetHost &widgetHost();
// Installs host (not owned; it must outlive its installation). Null restores
// the default host. Returns the host that was installed before (null for the
// default host).
WidgetHost *setWidgetHost(WidgetHost *host);

// The edit the keyboards type into (MoJuWizard::currentEdit): set by an Edit
// on focus in, cleared on focus out. Held as a guarded pointer, so an edit
// that is destroyed while current reads as null instead of dangling; the main
// window's currentEdit forwards to these two.
Edit *focusedEdit();
void setFocusedEdit(Edit *edit);
