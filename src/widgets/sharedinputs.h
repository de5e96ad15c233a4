#pragma once
// The shared input widgets of the whole program: the character keyboard
// gpNumCharInput (alias gNumCharInput), the numeric pad gpNumberInput (alias
// gNumberInput) and the password prompt gPasswordBox. The main window calls
// createSharedInputs once at start-up; a keyboard that is destroyed later
// (for example with a page it had been re-parented to) is made anew, hidden,
// in widgetHost().keyboardParent(); a destroyed password box is made anew
// without parent. Edits also create a missing keyboard before they use it.
class QWidget;
class NumCharInput;
class NumberInput;
class inputbox;

extern NumCharInput *&gNumCharInput;
extern NumberInput *&gNumberInput;
extern inputbox *gPasswordBox;

// Creates whichever of the three does not exist, hidden; the keyboards get
// parent (widgetHost().keyboardParent() when null), the password box stays
// without parent when parent is null. Also registers the kit's pictures.
void createSharedInputs(QWidget *parent = nullptr);
// Creates a missing keyboard only (used by Edit before it opens one).
void ensureSharedKeyboards();
