#pragma once
// The shared input widgets of the whole program: the character keyboard
// gpNumCharInput (alias gNumCharInput), the numeric pad gpNumberInput (alias
// gNumberInput) and the password prompt gPasswordBox. The main window calls
// createSharedInputs once at start-up; each one that is destroyed later (for
// example with a page it had been re-parented to) is made anew, without
// parent, hidden. Edits also create a missing keyboard before they use it.
class QWidget;
class NumCharInput;
class NumberInput;
class inputbox;

extern NumCharInput *&gNumCharInput;
extern NumberInput *&gNumberInput;
extern inputbox *gPasswordBox;

// Creates whichever of the three does not exist, hidden, with parent (may be
// null) for the first creation. Also registers the kit's pictures.
void createSharedInputs(QWidget *parent = nullptr);
// Creates a missing keyboard only (used by Edit before it opens one).
void ensureSharedKeyboards();
