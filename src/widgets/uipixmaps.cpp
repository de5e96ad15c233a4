#include "widgets/uipixmaps.h"

#include <QPixmap>
#include <QString>

QPixmap *gUiPixmaps[kUiPixmapCount] = {};

const char *const kUiPixmapFiles[kUiPixmapCount] = {
    "./images/background.png", "./images/title.png",      "./images/line.png",
    "./images/edit.png",       ":/slideru.png",           ":/sliderd.png",
    ":/slidert.png",           "./images/buttonu.png",    "./images/buttond.png",
    "./images/OUT1.png",       "./images/OUT0.png",       "./images/Origin.png",
    "./images/MoveUp.png",     "./images/MoveDown.png",   "./images/MoveLeft.png",
    "./images/MoveRight.png",  "./images/EnlargeScale.png", "./images/ReductionScale.png",
};

void loadUiPixmaps()
{
    for (int i = 0; i < kUiPixmapCount; ++i) {
        if (!gUiPixmaps[i])
            gUiPixmaps[i] = new QPixmap(QString::fromLatin1(kUiPixmapFiles[i]));
    }
}
