#include "foundation/sysparam.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(SysParam, ConstructorSetsItsDefaultsAndClearsTheRest)
{
    const SysParam p;
    QSet<int> ones;
    for (int n = SYSPARAM_INDEX(outputInitial); n < SYSPARAM_INDEX(outputInitial) + 10; ++n)
        ones.insert(n);
    ones.insert(SYSPARAM_INDEX(detectEnable) + 1);
    for (int n = 0; n < SysParam::kValueCount; ++n) {
        SCOPED_TRACE(n);
        int32_t expected = ones.contains(n) ? 1 : 0;
        if (n == SYSPARAM_INDEX(ioRowCount))
            expected = 2;
        if (n == SYSPARAM_INDEX(regularTime))
            expected = 30;
        EXPECT_EQ(p.value(n), expected);
    }
    EXPECT_EQ(p.passwordText(), QString());
}

TEST(SysParam, NumbersAddressTheNamedMembers)
{
    SysParam p;
    struct Case { int number; int32_t *member; };
    const Case cases[] = {
        {0, &p.exposeTime[0]},        {15, &p.adjustPlus[7]},         {72, &p.trigInDelay[0]},
        {82, &p.detectInput[1]},      {99, &p.inputInvert[0]},        {112, &p.outputInitial[4]},
        {122, &p.detectEnable[3]},    {129, &p.motionCorrection},     {153, &p.spareInputUse},
        {189, &p.colorCamera[7]},     {196, &p.machineMode},          {208, &p.scratch},
        {235, &p.ioRowCount},         {263, &p.ioRowCutMode[7]},      {294, &p.outputNameChoice[7]},
        {313, &p.regularTime},        {346, &p.paramGroupIndex},      {348, &p.productSignalPulse[1]},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        p.value(c.number) = 4242 + c.number;
        EXPECT_EQ(*c.member, 4242 + c.number);
        *c.member = -c.number;
        EXPECT_EQ(p.value(c.number), -c.number);
    }
}

TEST(SysParam, PasswordHoldsUpTo99Latin1Characters)
{
    SysParam p;
    const QString longest(99, QLatin1Char('7'));
    ASSERT_TRUE(p.setPasswordText(longest));
    EXPECT_EQ(p.passwordText(), longest);

    EXPECT_FALSE(p.setPasswordText(QString(100, QLatin1Char('8'))));
    EXPECT_EQ(p.passwordText(), longest) << "a refused password keeps the old one";

    // Latin-1 letters survive byte for byte; text that Latin-1 cannot hold is refused.
    const QString accented = QString::fromUtf8("Grüße");
    ASSERT_TRUE(p.setPasswordText(accented));
    EXPECT_EQ(p.passwordText(), accented);
    EXPECT_EQ(p.passwordBytes(), QByteArray("Gr\xfc\xdf" "e"));
    EXPECT_FALSE(p.setPasswordText(QString::fromUtf8("密码")));
    EXPECT_EQ(p.passwordText(), accented);

    // A shorter password clears the bytes of a longer one.
    ASSERT_TRUE(p.setPasswordText(QStringLiteral("12")));
    EXPECT_EQ(p.passwordBytes(), QByteArray("12"));
    EXPECT_EQ(p.password[2], '\0');
    EXPECT_EQ(p.password[98], '\0');
}

TEST(SysParam, CopiesAreWholeAndComparisonCoversEveryByte)
{
    SysParam a;
    a.exposeTime[3] = 45;
    ASSERT_TRUE(a.setPasswordText(QStringLiteral("1234")));
    SysParam b = a;
    EXPECT_TRUE(b == a);

    b.password[50] = 'x'; // behind the NUL, still a difference of the record
    EXPECT_FALSE(b == a);

    b = a;
    b.languageNext = 1;
    EXPECT_TRUE(b != a);

    SysParam c;
    c = a;
    EXPECT_EQ(c.passwordText(), QStringLiteral("1234"));
    EXPECT_EQ(c.exposeTime[3], 45);
}

TEST(SysParam, MachineModeNamesTheStoredValueAndOnlyModesOneAndTwoAreTwoSided)
{
    // Values outside 0..2 come from old or damaged files: they name no mode,
    // count as one-sided and, where a mode must be picked, as the standard
    // machine, as the loader makes them.
    struct Case
    {
        int32_t stored;
        bool standard;
        bool twoColour;
        bool turntable;
        bool twoSided;
        MachineMode picked;
    };
    const Case cases[] = {
        {-1, false, false, false, false, MachineMode::Standard},
        {0, true, false, false, false, MachineMode::Standard},
        {1, false, true, false, true, MachineMode::TwoColour},
        {2, false, false, true, true, MachineMode::Turntable},
        {3, false, false, false, false, MachineMode::Standard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(c.stored == MachineMode::Standard, c.standard);
        EXPECT_EQ(c.stored == MachineMode::TwoColour, c.twoColour);
        EXPECT_EQ(c.stored == MachineMode::Turntable, c.turntable);
        EXPECT_EQ(c.stored != MachineMode::Turntable, !c.turntable);
        EXPECT_EQ(isTwoSided(c.stored), c.twoSided);
        EXPECT_EQ(machineModeOf(c.stored), c.picked);
    }
}

TEST(SysParam, CurrentSettingsAreTheLoadedRecordOrDefaults)
{
    SysParam *const saved = gSysParam;
    gSysParam = nullptr;
    EXPECT_TRUE(currentSettings() == SysParam());
    SysParam loaded;
    loaded.machineMode = 2;
    gSysParam = &loaded;
    EXPECT_EQ(&currentSettings(), &loaded);
    gSysParam = saved;
}
