// The password prompt: service code with and without its time part, the user
// password, a wrong entry dropping the level, Cancel keeping it.
#include "kitfixture.h"

#include "foundation/sysparam.h"
#include "widgets/dialogbuttons.h"
#include "widgets/edit.h"
#include "widgets/inputbox.h"

#include <QButtonGroup>

namespace {
const QDateTime kMorning(QDate(2026, 12, 13), QTime(8, 30, 0));
} // namespace

class InputBoxTest : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        m_oldParam = gSysParam;
        gSysParam = &param;
        m_oldClock = inputbox::setClock([this] { return clockNow; });
    }
    void TearDown() override
    {
        inputbox::setClock(m_oldClock);
        gSysParam = m_oldParam;
        KitTest::TearDown();
    }
    // Types digits on the keypad the entry opens, as the operator does.
    void typeOnKeypad(inputbox &box, const QString &digits)
    {
        QTest::mouseClick(box.entry(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_NE(gpNumKeyPad, nullptr);
        for (QChar c : digits)
            QTest::mouseClick(gpNumKeyPad->keyGroup()->button(c.digitValue()), Qt::LeftButton);
    }

    SysParam param;
    QDateTime clockNow = kMorning;

private:
    SysParam *m_oldParam = nullptr;
    inputbox::Clock m_oldClock;
};

TEST(PasswordLevel, ServiceCodeFirstThenUserPassword)
{
    const struct
    {
        const char *entry;
        bool enabled;
        const char *user;
        int level;
    } cases[] = {
        {"5927", false, "1234", 2},       {"5927", true, "1234", 0},         {"5927121308", true, "1234", 2},
        {"5927121309", true, "1234", 0},  {"5927121308", false, "1234", 0},  {"1234", true, "1234", 1},
        {"1234", false, "1234", 1},       {"12345", true, "1234", 0},        {"5927", false, "5927", 2},
        {"", false, "", 1},               {"", true, "1234", 0},             {"abc", true, "ABC", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(passwordLevel(QString::fromLatin1(c.entry), c.enabled, QString::fromLatin1(c.user), kMorning),
                  c.level);
    }
    EXPECT_EQ(serviceCodeText(true, QDateTime(QDate(2026, 1, 2), QTime(23, 59))), QStringLiteral("5927010223"));
    EXPECT_EQ(serviceCodeText(false, kMorning), QStringLiteral("5927"));
}

TEST_F(InputBoxTest, LaidOutLikeTheQuestionDialog)
{
    inputbox box(EditIntegerValidator);
    EXPECT_EQ(box.geometry(), QRect(1920 / 2 - 375, 1080 / 2 - 275, 750, 550));
    EXPECT_EQ(box.objectName(), QStringLiteral("inputbox"));
    EXPECT_EQ(box.entry()->geometry(), QRect(100, 230, 550, 60));
    EXPECT_EQ(box.entry()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box.entry()->flags(), EditIntegerValidator | EditTextEntry);
    EXPECT_TRUE(box.entry()->directDigits);
    EXPECT_EQ(box.entry()->placeholderText(), QStringLiteral("请输入密码"));
    EXPECT_EQ(box.cancelButton()->geometry(), QRect(225, 395, 135, 60));
    EXPECT_EQ(box.okButton()->geometry(), QRect(390, 395, 135, 60));
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(InputBoxTest, ServiceCodeWithoutTimePartWhenProtectionIsOff)
{
    param.passwordEnabled = 0;
    inputbox box(EditIntegerValidator);
    ASSERT_TRUE(showActive(&box));
    typeOnKeypad(box, QStringLiteral("5927"));
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 2);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.entry()->placeholderText(), uiText(125));
}

TEST_F(InputBoxTest, ServiceCodeLongerThanAnIntWorksOnKeypadAndPhysicalKeys)
{
    param.passwordEnabled = 1;
    const QString code = QStringLiteral("5927121308"); // above 2147483647
    ASSERT_GT(code.toLongLong(), qlonglong(std::numeric_limits<int>::max()));
    {
        SCOPED_TRACE("keypad");
        inputbox box(EditIntegerValidator);
        ASSERT_TRUE(showActive(&box));
        typeOnKeypad(box, code);
        EXPECT_EQ(box.entry()->text(), code);
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        EXPECT_EQ(host.level, 2);
        EXPECT_EQ(box.result(), QDialog::Accepted);
    }
    {
        SCOPED_TRACE("physical keys");
        host.level = 0;
        inputbox box(EditIntegerValidator);
        ASSERT_TRUE(showActive(&box));
        QTest::keyClicks(box.entry(), code);
        EXPECT_EQ(box.entry()->text(), code);
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        EXPECT_EQ(host.level, 2);
    }
}

TEST_F(InputBoxTest, ACodeMadeForOneHourIsRefusedTheNext)
{
    param.passwordEnabled = 1;
    inputbox box(EditIntegerValidator);
    ASSERT_TRUE(showActive(&box));
    typeOnKeypad(box, QStringLiteral("5927121308"));
    clockNow = kMorning.addSecs(3600);
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 0);
    EXPECT_TRUE(box.isVisible());
}

TEST_F(InputBoxTest, UserPasswordGivesLevelOne)
{
    param.passwordEnabled = 1;
    ASSERT_TRUE(param.setPasswordText(QStringLiteral("4321")));
    inputbox box(EditIntegerValidator);
    ASSERT_TRUE(showActive(&box));
    typeOnKeypad(box, QStringLiteral("4321"));
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 1);
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST_F(InputBoxTest, AWrongEntryDropsTheLevelAndKeepsThePromptOpen)
{
    param.passwordEnabled = 1;
    ASSERT_TRUE(param.setPasswordText(QStringLiteral("4321")));
    for (int before : {1, 2}) {
        SCOPED_TRACE(before);
        host.level = before;
        inputbox box(EditIntegerValidator);
        ASSERT_TRUE(showActive(&box));
        typeOnKeypad(box, QStringLiteral("5927")); // no time part while protection is on
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        EXPECT_EQ(host.level, 0);
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.entry()->text(), QString());
        EXPECT_EQ(box.entry()->placeholderText(), uiText(357));
        typeOnKeypad(box, QStringLiteral("4321")); // another try
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
        EXPECT_EQ(host.level, 1);
        EXPECT_FALSE(box.isVisible());
    }
}

TEST_F(InputBoxTest, CancelKeepsTheLevelAndClearsTheEntry)
{
    host.level = 1;
    inputbox box(EditIntegerValidator);
    ASSERT_TRUE(showActive(&box));
    typeOnKeypad(box, QStringLiteral("99"));
    QTest::mouseClick(box.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 1);
    EXPECT_EQ(host.levelWrites, 0);
    EXPECT_EQ(box.result(), QDialog::Rejected);
    EXPECT_EQ(box.entry()->text(), QString());
}

TEST_F(InputBoxTest, EmptyEntryMatchesAnEmptyUserPasswordButNotAMissingRecord)
{
    inputbox box(EditIntegerValidator);
    ASSERT_TRUE(showActive(&box));
    QTest::mouseClick(box.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 1);

    gSysParam = nullptr; // no settings loaded: only the service code opens
    inputbox bare(EditIntegerValidator);
    ASSERT_TRUE(showActive(&bare));
    QTest::mouseClick(bare.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 0);
    typeOnKeypad(bare, QStringLiteral("5927"));
    QTest::mouseClick(bare.okButton(), Qt::LeftButton);
    EXPECT_EQ(host.level, 2);
}

TEST_F(InputBoxTest, SharedPasswordBoxIsMadeAnew)
{
    ASSERT_NE(gPasswordBox, nullptr);
    QPointer<inputbox> old = gPasswordBox;
    EXPECT_FALSE(old->isVisible());
    delete gPasswordBox;
    EXPECT_TRUE(old.isNull());
    ASSERT_NE(gPasswordBox, nullptr);
    EXPECT_EQ(gPasswordBox->entry()->flags(), EditTextEntry);
}
