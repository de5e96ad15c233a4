#pragma once
// What the foundation tests share: where the build put the factory databases,
// and the log capture of the shared test library.
#include "logcapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// <build>/paraGroup/default, found upwards from the test program; empty when
// the factory databases were not built.
inline QString factoryDir()
{
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 5; ++up) {
        if (dir.exists(QStringLiteral("paraGroup/default/PARAM.db")))
            return dir.filePath(QStringLiteral("paraGroup/default"));
        if (!dir.cdUp())
            break;
    }
    return QString();
}
