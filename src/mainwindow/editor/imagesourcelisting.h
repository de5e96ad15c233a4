#pragma once
// What the image-source browser lists for each picture source: the template
// files of the shown camera and edited position (by name, ignoring case, so
// template10.bmp comes before template2.bmp) and the archived OK or NG
// pictures of the chosen camera and position, newest first.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ImageSourceListing {

struct Entry
{
    QString fileName;
    QDateTime modified;
};

constexpr const char *kTimeFormat = "yyyy-MM-dd hh.mm.ss";

// "template*.bmp" of "./cammer<camera+1><detect+1>" in the browser's order.
QVector<Entry> templateFiles(int camera, int detect);
// "*.jpg" of the archive folder of the camera, position and kind, newest first.
QVector<Entry> archiveFiles(int camera, int detect, bool ng);

// The names of the detection positions on the editor's choices: fixed
// Simplified Chinese in every language ("成品检测", "模腔检测"; the left and
// right ones in machine modes 1 and 2; none in other modes).
QStringList detectNames(int machineMode);

// The browser's lines for a picture source (kImageSource..., imagesource.h):
// templates "<name> <time>", archive pictures "<name>";
// an empty list for the live and the recent-NG sources (and unknown ones).
// Templates use the shown camera and edited position, archives the
// browser's own camera and position choice.
QStringList lines(int source, int shownCamera, int editDetect, int browserCamera, int browserDetect);

} // namespace ImageSourceListing
