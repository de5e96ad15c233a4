#pragma once
// The two shared boxes the frame makes while it starts the system; GUI
// thread only. The cycle reaches the notice box through its host, never
// here.
class Warnbox;
class tipbox;

// The box shown while the system starts, reused for non-blocking notices.
extern Warnbox *gInitBox;
// The shared OK/Cancel question box (600 x 420) of the settings pages.
extern tipbox *gTipBox;
