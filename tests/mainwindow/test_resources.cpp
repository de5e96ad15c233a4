// The camera screen's pictures live in a static library of their own, which
// registers them only when asked: every picture the resource file lists
// must then load.
#include "mainwindow/resources/screenresources.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

TEST(ScreenResources, EveryListedPictureLoadsOnceRegistered)
{
    QFile qrc(QStringLiteral(SCREEN_QRC));
    ASSERT_TRUE(qrc.open(QIODevice::ReadOnly));
    const QString listing = QString::fromUtf8(qrc.readAll());
    initScreenResources();
    initScreenResources(); // a second call is harmless
    int pictures = 0;
    auto files = QRegularExpression(QStringLiteral("<file>([^<]+)</file>")).globalMatch(listing);
    while (files.hasNext()) {
        const QString name = files.next().captured(1);
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(QImage(QStringLiteral(":/") + name).isNull());
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}
