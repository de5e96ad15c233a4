#include "mainwindow/windowglobals.h"

Warnbox *gInitBox = nullptr;
tipbox *gTipBox = nullptr;
