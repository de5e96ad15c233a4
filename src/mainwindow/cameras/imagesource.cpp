#include "mainwindow/cameras/imagesource.h"

int gImageSource = kImageSourceNormal;
