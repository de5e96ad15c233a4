#include "camerasdatabases.h"

#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "mainwindow/cameras/cameraserials.h"
#include "settings/settingsresources.h"
#include "workdir.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace {

// Messages of one level and up written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList at(QtMsgType type) const { return m_messages.value(type); }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (s_current)
            s_current->m_messages[type] << text;
    }
    static MessageCapture *s_current;
    QtMessageHandler m_previous = nullptr;
    QMap<QtMsgType, QStringList> m_messages;
};
MessageCapture *MessageCapture::s_current = nullptr;

class CameraSerialsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (int i = 0; i < kCameraSerialSlots; ++i)
            gCameraSerials[i][0] = '\0';
        std::fill(std::begin(gCameraOrder), std::end(gCameraOrder), 0);
    }
    OperationLogLine logInto(QStringList *lines)
    {
        return [lines](const QString &text) { *lines << text; };
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
};

const QList<QByteArray> kThree{"CAM-AAAA-0001", "CAM-BBBB-0002", "CAM-CCCC-0003"};

} // namespace

TEST(CameraOrder, OnlyAPermutationOfTheOpenedCamerasIsUsed)
{
    struct Case
    {
        const char *what;
        std::vector<int> order; // empty: none given
        int cameras;
        std::array<int, 8> targetSlots;
        bool warned;
    };
    const Case cases[] = {
        {"identity", {0, 1, 2}, 3, {0, 1, 2, 3, 4, 5, 6, 7}, false},
        {"swap", {1, 0, 2}, 3, {1, 0, 2, 3, 4, 5, 6, 7}, false},
        {"reversed", {2, 1, 0}, 3, {2, 1, 0, 3, 4, 5, 6, 7}, false},
        {"a slot twice", {0, 0, 2}, 3, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"beyond the opened cameras", {0, 1, 5}, 3, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"negative", {-1, 1, 0}, 3, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"none given", {}, 3, {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {"entries beyond the count are not read", {1, 0, 7, 7, 7, 7, 7, 7}, 2, {1, 0, 2, 3, 4, 5, 6, 7}, false},
        {"no camera", {}, 0, {0, 1, 2, 3, 4, 5, 6, 7}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture messages;
        const auto targetSlots = effectiveCameraOrder(c.order.empty() ? nullptr : c.order.data(), c.cameras);
        EXPECT_EQ(targetSlots, c.targetSlots);
        EXPECT_EQ(messages.at(QtWarningMsg).size(), c.warned ? 1 : 0);
    }
}

TEST_F(CameraSerialsTest, SerialsAreFiledInTheCameraOrderAndLoggedPerOpenedCamera)
{
    const int order[8] = {2, 0, 1, 0, 0, 0, 0, 0};
    QStringList lines;
    ASSERT_TRUE(saveCameraSerials(false, kThree, order, logInto(&lines)));
    EXPECT_EQ(CameraTestDatabases::savedSerials(),
              (QStringList{"CAM-BBBB-0002", "CAM-CCCC-0003", "CAM-AAAA-0001", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(lines, (QStringList{"Save SN 1: CAM-BBBB-0002", "Save SN 2: CAM-CCCC-0003", "Save SN 3: CAM-AAAA-0001"}));
    EXPECT_EQ(cameraSerial(2), "CAM-AAAA-0001");
}

TEST_F(CameraSerialsTest, ABadOrderSavesInScreenOrder)
{
    const int order[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    QStringList lines;
    ASSERT_TRUE(saveCameraSerials(false, kThree, order, logInto(&lines)));
    EXPECT_EQ(CameraTestDatabases::savedSerials().mid(0, 3),
              (QStringList{"CAM-AAAA-0001", "CAM-BBBB-0002", "CAM-CCCC-0003"}));
}

TEST_F(CameraSerialsTest, ClearingWritesZeroEverywhereAndLogsEachOpenedCamera)
{
    CameraTestDatabases::run(QSqlDatabase::database("dbT", false),
                             "update sysparam set value='OLD-SERIAL-9' where name like 'serialNB%'");
    QStringList lines;
    ASSERT_TRUE(saveCameraSerials(true, kThree.mid(0, 2), gCameraOrder, logInto(&lines)));
    EXPECT_EQ(CameraTestDatabases::savedSerials(), QStringList({"0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(lines, (QStringList{"Save SN 1: 0", "Save SN 2: 0"}));
}

TEST_F(CameraSerialsTest, QuotesAndSqlInASerialAreStoredAsText)
{
    const QList<QByteArray> serials{"AB'C\"D-0001", "X'); drop table sysparam; --"};
    QStringList lines;
    SettingsResources::setIdentityCameraOrder(2);
    ASSERT_TRUE(saveCameraSerials(false, serials, logInto(&lines)));
    const QStringList saved = CameraTestDatabases::savedSerials();
    EXPECT_EQ(saved.mid(0, 2), (QStringList{"AB'C\"D-0001", "X'); drop table sysparam; --"}));
    EXPECT_EQ(lines, (QStringList{"Save SN 1: AB'C\"D-0001", "Save SN 2: X'); drop table sysparam; --"}));
}

TEST_F(CameraSerialsTest, AFailedRowIsAnErrorAndNeverASavedSerial)
{
    CameraTestDatabases::run(QSqlDatabase::database("dbT", false),
                             "create trigger refuse before update on sysparam when new.name='serialNB1' "
                             "begin select raise(abort, 'row locked'); end");
    const int order[8] = {0, 1, 2, 0, 0, 0, 0, 0};
    QStringList lines;
    MessageCapture messages;
    EXPECT_FALSE(saveCameraSerials(false, kThree, order, logInto(&lines)));
    EXPECT_EQ(lines, (QStringList{"Save SN 1: CAM-AAAA-0001", "Save SN 3: CAM-CCCC-0003"}));
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains("CAM-BBBB-0002"));
    const QStringList errors = messages.at(QtCriticalMsg);
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.filter("CAM-BBBB-0002").size() >= 1) << errors.join('\n').toStdString();
    EXPECT_EQ(CameraTestDatabases::savedSerials().mid(0, 3), (QStringList{"CAM-AAAA-0001", "0", "CAM-CCCC-0003"}));
}
