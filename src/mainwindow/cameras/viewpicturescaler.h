#pragma once
// Makes a camera view's pictures off the GUI thread. With every new frame
// the view hands over a copy of the frame and of the overlay masks it
// needs; a small pool shared by all views composes the picture at the
// view's size (ViewPicture::compose) and announces it with pictureReady in
// the scaler's thread. While a view's picture is being made, a newer frame
// replaces the one still waiting, so a busy moment drops frames instead of
// queueing them, and one view never has two pictures in the making.
#include "mainwindow/cameras/viewpicture.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <memory>

// What a picture was made for, handed back with it: the view tells a
// current picture from a stale one by it.
struct PictureStamp
{
    // Increases with every picture a view asks for.
    quint64 generation = 0;
    int blinkPhase = -1;
    int viewMode = -1;
    int imageSource = -2;
    QSize view;

    // The same state (the generation aside).
    bool sameState(const PictureStamp &other) const
    {
        return blinkPhase == other.blinkPhase && viewMode == other.viewMode && imageSource == other.imageSource
            && view == other.view;
    }
};

class ViewPictureScaler : public QObject
{
    Q_OBJECT
public:
    explicit ViewPictureScaler(QObject *parent = nullptr);
    // Waits for a picture in the making (well under a second) and drops it.
    ~ViewPictureScaler() override;

    // Copies what source borrows and asks for a picture of stamp.view's size.
    void post(const PictureSource &source, const PictureStamp &stamp);
    // Drops the picture still waiting to be made (the view made a newer one).
    void cancelWaiting();
    // Blocks until no picture waits or is being made; false after timeoutMs.
    // For tests and screenshots, which look at the picture at once.
    bool waitUntilIdle(int timeoutMs);
    // The newest finished picture not taken yet (null when the frame did not
    // fit); false when there is none.
    bool takePicture(QImage *picture, PictureStamp *stamp);

signals:
    void pictureReady();

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared> &shared);
    std::shared_ptr<Shared> shared;
};
