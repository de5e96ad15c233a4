#include "mainwindow/editor/imagesourcelisting.h"

#include "foundation/sysparam.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "records/imagearchive.h"

#include <QDir>
#include <QFileInfo>

namespace ImageSourceListing {

namespace {

QVector<Entry> entries(const QFileInfoList &infos)
{
    QVector<Entry> out;
    out.reserve(infos.size());
    for (const QFileInfo &info : infos)
        out.push_back({info.fileName(), info.lastModified()});
    return out;
}

} // namespace

QVector<Entry> templateFiles(int camera, int detect)
{
    QDir folder(TemplateStore::folderPath(camera, detect));
    if (!folder.exists())
        return {};
    // The default filter and order of QDir: all entries, by name ignoring case.
    return entries(folder.entryInfoList({QStringLiteral("template*.bmp")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                        QDir::Name | QDir::IgnoreCase));
}

QVector<Entry> archiveFiles(int camera, int detect, bool ng)
{
    QDir folder(ImageArchive::folderPath(camera, detect, ng));
    if (!folder.exists())
        return {};
    return entries(folder.entryInfoList({QStringLiteral("*.jpg")}, QDir::AllEntries | QDir::NoDotAndDotDot,
                                        QDir::Time));
}

QStringList lines(int source, int shownCamera, int editDetect, int browserCamera, int browserDetect)
{
    QStringList out;
    if (source == kImageSourceTemplates) {
        for (const Entry &e : templateFiles(shownCamera, editDetect))
            out << e.fileName + QLatin1Char(' ') + e.modified.toString(QString::fromLatin1(kTimeFormat));
    } else if (source == kImageSourceOkRecords || source == kImageSourceNgRecords) {
        for (const Entry &e : archiveFiles(browserCamera, browserDetect, source == kImageSourceNgRecords))
            out << e.fileName;
    }
    return out;
}

QStringList detectNames(int machineMode)
{
    if (machineMode == MachineMode::Standard)
        return {QStringLiteral("成品检测"), QStringLiteral("模腔检测")};
    if (isTwoSided(machineMode))
        return {QStringLiteral("左成品检测"), QStringLiteral("左模腔检测"), QStringLiteral("右成品检测"),
                QStringLiteral("右模腔检测")};
    return {};
}

} // namespace ImageSourceListing
