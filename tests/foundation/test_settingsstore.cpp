#include "foundation/settingsstore.h"

#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "foundationfixtures.h"
#include "workdir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <gtest/gtest.h>

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { fillTextTable(); }

    void SetUp() override
    {
        const QString factory = factoryDir();
        ASSERT_FALSE(factory.isEmpty()) << "factory databases not built (target factory_databases)";
        ASSERT_TRUE(QFile::copy(factory + "/PARAM.db", work.file("PARAM.db")));
        ASSERT_TRUE(QFile::copy(factory + "/SN.db", work.file("SN.db")));
        open("dbIn", "PARAM.db");
        open("dbT", "SN.db");
        CurrentLanguage = 0;
        gDetectCount = 2;
        std::memset(gCameraSerials, 0, sizeof gCameraSerials);
        for (int i = 0; i < kIoSignalNames; ++i) {
            gInputNames[i].clear();
            gOutputNames[i].clear();
        }
        previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { dialogs.append(text); });
    }

    void TearDown() override
    {
        DialogSeam::setWarnHandler(previousWarn);
        for (const char *name : {"dbIn", "dbT"}) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }

    void open(const char *connection, const char *file)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(work.file(file));
        ASSERT_TRUE(db.open());
    }

    static bool exec(const char *connection, const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }

    static void setRow(const QString &name, const QString &value, const char *connection = "dbIn")
    {
        ASSERT_TRUE(exec(connection, "update sysparam set value=? where name=?", {value, name}));
    }

    static QString rowText(const QString &name, const char *connection = "dbIn", bool *found = nullptr)
    {
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.prepare("select value from sysparam where name=?");
        q.addBindValue(name);
        const bool ok = q.exec() && q.next();
        if (found)
            *found = ok;
        return ok ? q.value(0).toString() : QString();
    }

    static QMap<QString, QString> allRows(const char *connection)
    {
        QMap<QString, QString> rows;
        QSqlQuery q(QSqlDatabase::database(connection, false));
        q.exec("select name, value from sysparam");
        while (q.next())
            rows.insert(q.value(0).toString(), q.value(1).toString());
        return rows;
    }

    // Text of n numbers, each from the list or 0.
    static QString numbers(std::initializer_list<int> first, int count)
    {
        QStringList out;
        for (int v : first)
            out << QString::number(v);
        while (out.size() < count)
            out << "0";
        return out.join(' ');
    }

    ScopedWorkDir work;
    QStringList dialogs;
    DialogSeam::WarnHandler previousWarn;
};

TEST_F(SettingsStoreTest, FactoryDatabasesLoadCleanlyAndUnchanged)
{
    const QMap<QString, QString> factoryRows = allRows("dbIn");
    ASSERT_EQ(factoryRows.size(), 22);

    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    SysParam p;
    int firstSide = -7;
    ASSERT_TRUE(loadSysParam(p, &firstSide));
    EXPECT_TRUE(log.messages().isEmpty()) << log.messages().join('\n').toStdString();
    EXPECT_TRUE(dialogs.isEmpty());

    // Every checked value holds the value its range check falls back to.
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(p.exposeTime[c], 30);
        EXPECT_EQ(p.adjustPlus[c], 32);
        EXPECT_EQ(p.sharp[c], 0);
        EXPECT_EQ(p.contrast[c], 50);
        EXPECT_EQ(p.gamma[c], 70);
        EXPECT_EQ(p.tempRange[c], 1);
    }
    EXPECT_EQ(p.ioRowCount, 2);
    EXPECT_EQ(p.machineMode, 0);
    EXPECT_EQ(p.filterSize, 3);
    EXPECT_EQ(p.alarmArea, 100);
    EXPECT_EQ(p.maxTemplateCount, 10);
    EXPECT_EQ(p.motionCorrection, -1);
    EXPECT_EQ(p.maxOffset, 8000);
    EXPECT_EQ(p.screenOffTime, 600);
    EXPECT_EQ(p.grabSpeed, 12);
    EXPECT_EQ(p.inputTimeout, 60);
    EXPECT_EQ(p.minSpot, 3);
    EXPECT_EQ(p.regularTime, 30);
    EXPECT_EQ(p.enableDefect, 1);
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(gDetectCount, 2);
    EXPECT_EQ(firstSide, -7) << "mode 0 leaves the side flag alone";
    EXPECT_EQ(p.cameraSerialCount, 0);
    EXPECT_EQ(cameraSerial(0), QString()) << "a factory \"0\" row is no serial";
    EXPECT_EQ(gInputNames[0], uiText(301));
    EXPECT_FALSE(gInputNames[0].isEmpty());
    EXPECT_EQ(gOutputNames[2], uiText(307));
    EXPECT_TRUE(gInputNames[5].isEmpty());

    // Saving what was loaded reproduces the factory rows exactly.
    ASSERT_TRUE(saveSysParam(p));
    EXPECT_EQ(allRows("dbIn"), factoryRows);

    // The region tables the detection parameters read: one detect row per position.
    QSqlDatabase db = QSqlDatabase::database("dbIn", false);
    for (int c = 0; c < 8; ++c) {
        for (int d = 0; d < 8; ++d) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select value from cammer%1 where name=?").arg(c));
            q.addBindValue(QStringLiteral("detect%1").arg(d));
            ASSERT_TRUE(q.exec() && q.next()) << c << " " << d;
            EXPECT_EQ(q.value(0).toString(), QStringLiteral("0 0 0 0 0 0 0 0 0"));
        }
    }
}

TEST_F(SettingsStoreTest, RowsHoldTheirValuesInTheStoredOrder)
{
    // Value n holds n, so every row text spells out its layout.
    SysParam p;
    for (int n = 0; n < SysParam::kValueCount; ++n) {
        if (n < SYSPARAM_INDEX(password) || n > SYSPARAM_INDEX(password) + 24)
            p.value(n) = n;
    }
    p.machineMode = 1; // only the chosen mode is stored
    ASSERT_TRUE(p.setPasswordText("pw"));
    CurrentLanguage = 3;
    ASSERT_TRUE(saveSysParam(p));
    const QMap<QString, QString> expected = {
        {"trigInDelay", "72 73 74 75 76 77 78 79"},
        {"exposeTime", "0 1 2 3"},
        {"sharp", "16 17 18 19"},
        {"contrast", "24 25 26 27"},
        {"adjustPlus", "8 9 10 11"},
        {"numFailDetect", "197 198 200 201 208 202 203 206"},
        {"numAllDetect", "32 33 34 35 36 37 38 39"},
        {"isPswUsed", "131"},
        {"password", "pw"},
        {"system1", "118 133 127 129 128 199 143 137 208"},
        {"system2", "130 135 192 136 144 145 152 154 151 161 162 208 3 173 174 138 139 146"},
        {"system3", "153 164 140 165 166 167 168 169 141 171 170"},
        {"system4", "132 149 150"},
        {"system5", "4 5 12 13 20 21 28 29 156 207 157 312 158"},
        {"system6", "6 7 14 15 22 23 30 31 147 172 178 163"},
        {"system7", "181 208 190 193 108 109 110 191 111 195 175 234 176 208 112 148 208 208 208 204"},
        {"system8", "235 246 247 248 249 250 251 252 253 256 257 258 259 260 261 262 263 155 177 179"},
        {"system9", "236 237 238 239 240 241 242 243 208 205 56 57 58 59 60 61 62 63 208 194"},
        {"system10", "277 278 279 280 281 282 283 284 287 288 289 290 291 292 293 294 64 65 66 67"},
        {"system11", "314 315 316 317 318 319 320 321 330 331 332 333 334 335 336 337 68 69 70 71"},
        {"system12", "180 347 348 349 350 351 352 353 354 159 160 313 182 183 184 185 186 187 188 189"},
        {"mirror", "40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55"},
    };
    EXPECT_EQ(allRows("dbIn"), expected);
}

TEST_F(SettingsStoreTest, EveryStoredValueRoundTrips)
{
    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    // Every value its own number, so a misplaced position shows; values with a
    // narrower range check get another number inside it.
    for (int n = 0; n < SysParam::kValueCount; ++n) {
        if (n < SYSPARAM_INDEX(password) || n > SYSPARAM_INDEX(password) + 24)
            p.value(n) = n;
    }
    for (int c = 0; c < 8; ++c)
        p.tempRange[c] = c % 3;
    p.motionCorrection = 0;
    p.maxTemplateCount = 35;
    p.grabSpeed = 39;
    p.diffMultiple = 4;
    p.filterSize = 49;
    p.ioComPort = 81;
    p.minSpot = 92;
    p.rotationCorrection = 170;
    p.ioRowCount = 5;
    p.ioCheckRow[2] = -1;
    p.spareInputUse = -153;
    p.machineModeNext = 2;
    p.sideMode = 1;
    p.scratch = 77;
    ASSERT_TRUE(p.setPasswordText(QString::fromUtf8("Grüße 'quoted'")));
    CurrentLanguage = 2;
    ASSERT_TRUE(saveSysParam(p));
    EXPECT_EQ(rowText("password"), QString::fromUtf8("Grüße 'quoted'"));

    // Every reserved position of every row holds the scratch value.
    EXPECT_EQ(rowText("numFailDetect").split(' ').at(4), "77");
    EXPECT_EQ(rowText("system2").split(' ').at(11), "77");
    const QStringList system7 = rowText("system7").split(' ');
    for (int x : {1, 13, 16, 17, 18})
        EXPECT_EQ(system7.at(x), "77") << x;

    CurrentLanguage = 0;
    SysParam q;
    int firstSide = -1;
    ASSERT_TRUE(loadSysParam(q, &firstSide));
    EXPECT_EQ(CurrentLanguage, 2);
    EXPECT_EQ(q.passwordText(), QString::fromUtf8("Grüße 'quoted'"));
    EXPECT_EQ(q.machineMode, 2);
    EXPECT_EQ(firstSide, 0);

    // Values the store keeps elsewhere or derives.
    QSet<int> notStored = {80, 134, 142, 196, 244, 245, 254, 255, 285, 286, 346, 355};
    for (int n = 81; n <= 107; ++n)
        notStored.insert(n);
    for (int n = 113; n <= 126; ++n)
        notStored.insert(n);
    for (int n = 264; n <= 276; ++n)
        notStored.insert(n);
    for (int n = 295; n <= 311; ++n)
        notStored.insert(n);
    for (int n = 322; n <= 329; ++n)
        notStored.insert(n);
    for (int n = 338; n <= 345; ++n)
        notStored.insert(n);
    for (int n = 0; n < SysParam::kValueCount; ++n) {
        if (n >= SYSPARAM_INDEX(password) && n <= SYSPARAM_INDEX(password) + 24)
            continue;
        if (!notStored.contains(n)) {
            EXPECT_EQ(q.value(n), p.value(n)) << "value " << n;
        }
    }
    for (int n = 113; n <= 117; ++n)
        EXPECT_EQ(q.value(n), p.outputInitial[4]) << n;
}

// A language chosen in the settings is stored for the next start; the
// language in use stays until then. Without a valid choice the language in
// use is stored.
TEST_F(SettingsStoreTest, TheChosenLanguageIsStoredForTheNextStart)
{
    struct Case
    {
        int languageNext;
        int stored;
    };
    const Case cases[] = {{0, 2}, {1, 0}, {2, 1}, {4, 3}, {5, 2}, {-1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.languageNext);
        SysParam p;
        ASSERT_TRUE(loadSysParam(p));
        EXPECT_EQ(p.languageNext, 0) << "nothing chosen after a start";
        CurrentLanguage = 2;
        p.languageNext = c.languageNext;
        ASSERT_TRUE(saveSysParam(p));
        EXPECT_EQ(CurrentLanguage, 2) << "the language in use stays";
        EXPECT_EQ(rowText("system2").split(' ').at(12), QString::number(c.stored));
        SysParam q;
        ASSERT_TRUE(loadSysParam(q));
        EXPECT_EQ(CurrentLanguage, c.stored);
        EXPECT_EQ(q.languageNext, 0);
    }
    CurrentLanguage = 0;
}

TEST_F(SettingsStoreTest, RangeChecksIncludeBothBounds)
{
    struct Case
    {
        const char *row;
        QString text;
        int32_t SysParam::*member; // null: CurrentLanguage
        int32_t expected;
    };
    const auto sys1 = [](int motion) { return numbers({0, 1, 0, motion}, 9); };
    const auto sys2 = [](int language, int screenOff) {
        return numbers({0, 10, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, language, 0, 8000, screenOff, 12, 60}, 18);
    };
    const Case cases[] = {
        {"system1", sys1(0), &SysParam::motionCorrection, 0},
        {"system1", sys1(-1), &SysParam::motionCorrection, -1},
        {"system1", sys1(1), &SysParam::motionCorrection, -1},
        {"system2", sys2(0, 0), &SysParam::screenOffTime, 0},
        {"system2", sys2(0, 30), &SysParam::screenOffTime, 30},
        {"system2", sys2(0, 9999), &SysParam::screenOffTime, 9999},
        {"system2", sys2(0, 29), &SysParam::screenOffTime, 600},
        {"system2", sys2(0, 10000), &SysParam::screenOffTime, 600},
        {"system2", sys2(4, 600), nullptr, 0},
        {"system2", sys2(-1, 600), nullptr, 0},
        {"system2", sys2(3, 600), nullptr, 3},
        {"system4", "0 3 100000", &SysParam::alarmArea, 100000},
        {"system4", "0 3 0", &SysParam::alarmArea, 100},
        {"system4", "0 3 100001", &SysParam::alarmArea, 100},
        {"system4", "0 0 100", &SysParam::filterSize, 3},
        {"system4", "0 101 100", &SysParam::filterSize, 3},
        {"system4", "0 abc 100", &SysParam::filterSize, 3},
        {"numFailDetect", "1 0 0 0 0 0 0 0", &SysParam::machineMode, 1},
        {"numFailDetect", "1 0 0 0 0 0 0 0", &SysParam::machineModeNext, 1},
        {"numFailDetect", "5 0 0 0 0 0 0 0", &SysParam::machineMode, 0},
        {"numFailDetect", "5 0 0 0 0 0 0 0", &SysParam::machineModeNext, 0},
        {"system8", numbers({9}, 20), &SysParam::ioRowCount, 2},
        {"system8", numbers({8}, 20), &SysParam::ioRowCount, 8},
        {"system12", numbers({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -5}, 20), &SysParam::regularTime, -5},
    };
    const QString factoryText[] = {rowText("system1"), rowText("system2")};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 = '%2'").arg(c.row, c.text).toStdString());
        setRow("system1", factoryText[0]);
        setRow("system2", factoryText[1]);
        setRow(c.row, c.text);
        CurrentLanguage = 1;
        SysParam p;
        ASSERT_TRUE(loadSysParam(p));
        EXPECT_EQ(c.member ? p.*(c.member) : CurrentLanguage, c.expected);
    }

    // Per-camera checks, cameras 0..3 in their own row, 4 and 5 in system5.
    setRow("exposeTime", "10000 10001 -1 0");
    setRow("system5", numbers({-3, 10001, 10000, 64, 0, 0, 10001, 200}, 13));
    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    EXPECT_EQ(p.exposeTime[0], 10000);
    EXPECT_EQ(p.exposeTime[1], 30);
    EXPECT_EQ(p.exposeTime[2], 30);
    EXPECT_EQ(p.exposeTime[3], 0);
    EXPECT_EQ(p.exposeTime[4], 30);
    EXPECT_EQ(p.exposeTime[5], 30);
    EXPECT_EQ(p.adjustPlus[4], 10000);
    EXPECT_EQ(p.adjustPlus[5], 64);
    EXPECT_EQ(p.contrast[4], 50);
    EXPECT_EQ(p.contrast[5], 200);
}

TEST_F(SettingsStoreTest, DelayRowWithTwoNumbersFillsTheRestWithZero)
{
    setRow("trigInDelay", "5 6");
    SysParam p;
    std::fill(std::begin(p.trigInDelay), std::end(p.trigInDelay), 9);
    ASSERT_TRUE(loadSysParam(p));
    const int32_t expected[8] = {5, 6, 0, 0, 0, 0, 0, 0};
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(p.trigInDelay[d], expected[d]) << d;
}

TEST_F(SettingsStoreTest, DetectionFunctionRuleKeepsDefectChoosable)
{
    // Only ignore and position set: still no measuring function, so defect comes on.
    setRow("system3", numbers({0, 0, 0, 0, 0, 1, 1}, 11));
    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    EXPECT_EQ(p.enableDefect, 1);

    setRow("system3", numbers({0, 0, 0, 0, 1}, 11)); // spot only
    SysParam q;
    ASSERT_TRUE(loadSysParam(q));
    EXPECT_EQ(q.enableDefect, 0);
    EXPECT_EQ(q.enableSpot, 1);
}

TEST_F(SettingsStoreTest, MachineModeDerivations)
{
    struct Case
    {
        int mode, side, semiAuto, productCheck;
        int input0, input1;
        int enable[4];
        int firstSide; // -1: untouched
        int sideAfter;
        int detectCount;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, 0, {1, 1, 9, 9}, -1, 0, 2},
        {0, 1, 1, 0, 0, 2, {0, 1, 9, 9}, -1, 1, 2},
        {1, 0, 0, 1, 0, 2, {1, 1, 0, 0}, 1, 0, 4},
        {1, 1, 0, 1, 0, 3, {0, 0, 1, 1}, 0, 1, 4},
        {1, 3, 0, 0, 0, 255, {0, 1, 0, 1}, -1, 3, 4},
        {2, 0, 1, 1, 0, 2, {1, 1, 0, 0}, 1, 0, 4},
        {2, 1, 1, 1, 3, 2, {0, 0, 1, 1}, 0, 1, 4},
        {2, 1, 0, 1, 3, 3, {0, 0, 1, 1}, 0, 1, 4},
        {2, 2, 0, 1, 255, 255, {1, 1, 1, 1}, -1, 2, 4},
        {2, 9, 1, 0, 0, 2, {0, 1, 0, 0}, 1, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " side " << c.side << " semi " << c.semiAuto);
        setRow("numFailDetect", numbers({c.mode, c.side}, 8));
        setRow("system1", numbers({c.semiAuto, c.productCheck, 0, -1}, 9));
        SysParam p;
        std::fill(std::begin(p.detectEnable), std::end(p.detectEnable), 9);
        int firstSide = -1;
        gDetectCount = 0;
        ASSERT_TRUE(loadSysParam(p, &firstSide));
        EXPECT_EQ(p.detectInput[0], c.input0);
        EXPECT_EQ(p.detectInput[1], c.input1);
        for (int d = 0; d < 4; ++d)
            EXPECT_EQ(p.detectEnable[d], c.enable[d]) << d;
        EXPECT_EQ(firstSide, c.firstSide);
        EXPECT_EQ(p.sideMode, c.sideAfter);
        EXPECT_EQ(gDetectCount, c.detectCount);
        const int inputEntry2[3] = {303, 376, 381};
        EXPECT_EQ(gInputNames[2], uiText(inputEntry2[c.mode]));
    }
}

TEST_F(SettingsStoreTest, CommitRulesGiveOtherSidesTheBothSidesLine)
{
    SysParam p;
    p.machineMode = 1;
    p.sideMode = 7;
    p.productCheck = 1;
    gDetectCount = 2;
    int firstSide = 5;
    deriveMachineModeValues(p, MachineModeRules::Commit, &firstSide);
    EXPECT_EQ(p.sideMode, 7);
    EXPECT_EQ(p.detectInput[1], 255);
    EXPECT_EQ(p.detectEnable[2], 1);
    EXPECT_EQ(firstSide, 5);
    EXPECT_EQ(gDetectCount, 2);

    SysParam q;
    q.productNgEjectorPulse = 1;
    deriveMachineModeValues(q, MachineModeRules::Commit, nullptr);
    EXPECT_EQ(q.outputInitial[5], 0);
    EXPECT_EQ(q.outputInitial[7], 0);
    EXPECT_EQ(q.outputInitial[8], 1);
}

TEST_F(SettingsStoreTest, MissingRowsKeepValuesAndSaveRecreatesThem)
{
    for (const char *row : {"trigInDelay", "system7", "system10", "mirror"})
        ASSERT_TRUE(exec("dbIn", "delete from sysparam where name=?", {QString(row)}));
    SysParam p;
    p.trigInDelay[0] = 33;
    p.mirrorH[1] = 1;
    ASSERT_TRUE(loadSysParam(p));
    EXPECT_EQ(p.trigInDelay[0], 33);
    EXPECT_EQ(p.mirrorH[1], 1);
    EXPECT_EQ(p.outputInitial[0], 1) << "constructor value kept";

    bool found = false;
    EXPECT_EQ(rowText("mirror", "dbIn", &found), numbers({0, 1}, 16)) << "created with the values the record runs with";
    EXPECT_TRUE(found);
    rowText("trigInDelay", "dbIn", &found);
    EXPECT_FALSE(found) << "only system7..12 and mirror are created by the loader";

    // A save that reports success has stored every row, the missing one included.
    p.trigInDelay[1] = 44;
    ASSERT_TRUE(saveSysParam(p));
    EXPECT_EQ(rowText("trigInDelay"), numbers({33, 44}, 8));
}

// A settings file that lacks rows (an older file, an old parameter group)
// must give the same record on the first start, which creates the rows, and
// on every start after it.
TEST_F(SettingsStoreTest, MissingRowsGiveTheSameRecordOnEveryStart)
{
    struct Case
    {
        QStringList missing;
        bool created; // the loader creates these rows
    };
    const QStringList createdRows = {"system7", "system8", "system9", "system10", "system11", "system12", "mirror"};
    QVector<Case> cases;
    for (const char *row : {"trigInDelay", "exposeTime", "sharp", "contrast", "adjustPlus", "numFailDetect",
                            "numAllDetect", "isPswUsed", "password", "system1", "system2", "system3", "system4",
                            "system5", "system6"})
        cases.append({{row}, false});
    for (const QString &row : createdRows)
        cases.append({{row}, true});
    cases.append({createdRows, true});

    const QString factory = factoryDir();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.missing.join(',').toStdString());
        QSqlDatabase::database("dbIn", false).close();
        QSqlDatabase::removeDatabase("dbIn");
        QFile::remove(work.file("PARAM.db"));
        ASSERT_TRUE(QFile::copy(factory + "/PARAM.db", work.file("PARAM.db")));
        open("dbIn", "PARAM.db");
        for (const QString &row : c.missing)
            ASSERT_TRUE(exec("dbIn", "delete from sysparam where name=?", {row}));

        CurrentLanguage = 0;
        SysParam first;
        ASSERT_TRUE(loadSysParam(first));
        const int firstLanguage = CurrentLanguage;
        const QMap<QString, QString> rowsAfterFirst = allRows("dbIn");
        for (const QString &row : c.missing)
            EXPECT_EQ(rowsAfterFirst.contains(row), c.created) << row.toStdString();

        CurrentLanguage = 0;
        SysParam second;
        ASSERT_TRUE(loadSysParam(second));
        EXPECT_TRUE(first == second) << "the second start runs with other values";
        EXPECT_EQ(CurrentLanguage, firstLanguage);
        EXPECT_EQ(allRows("dbIn"), rowsAfterFirst);

        if (c.missing.contains("system7")) {
            for (int output = 0; output < 10; ++output)
                EXPECT_EQ(second.outputInitial[output], SysParam().outputInitial[output]) << "output " << output;
        }
        if (c.missing.contains("system12")) {
            EXPECT_EQ(second.regularTime, SysParam().regularTime);
        }
    }
}

TEST_F(SettingsStoreTest, FailedStatementRollsTheWholeSaveBack)
{
    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    const QMap<QString, QString> before = allRows("dbIn");
    ASSERT_TRUE(exec("dbIn",
                     "create trigger refuse before update on sysparam when new.name = 'system5' "
                     "begin select raise(abort, 'refused'); end"));
    p.trigInDelay[0] = 99;
    p.exposeTime[0] = 99;
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_FALSE(saveSysParam(p));
    EXPECT_TRUE(log.contains("error: settings store")) << log.messages().join('\n').toStdString();
    EXPECT_EQ(allRows("dbIn"), before) << "rows written before the failure are rolled back";

    ASSERT_TRUE(exec("dbIn", "drop trigger refuse"));
    EXPECT_TRUE(saveSysParam(p));
    EXPECT_EQ(rowText("trigInDelay").split(' ').at(0), "99");
}

TEST_F(SettingsStoreTest, ClosedConnectionIsAFailureNotASilentSuccess)
{
    QSqlDatabase::database("dbIn", false).close();
    SysParam p;
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_FALSE(saveSysParam(p));
    EXPECT_FALSE(loadSysParam(p));
    EXPECT_EQ(p.maxTemplateCount, 10) << "range checks still give usable values";
    EXPECT_FALSE(log.messages().isEmpty());
}

TEST_F(SettingsStoreTest, PasswordRowIsTakenOnlyBelow100Characters)
{
    struct Case { QString stored; QString expected; };
    const Case cases[] = {
        {QString(99, 'a'), QString(99, 'a')},
        {QString(100, 'b'), "keep"},
        {QString(150, 'c'), "keep"},
        {"", ""},
        {"x'; drop table sysparam; --", "x'; drop table sysparam; --"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.left(20).toStdString());
        setRow("password", c.stored);
        SysParam p;
        ASSERT_TRUE(p.setPasswordText("keep"));
        ASSERT_TRUE(loadSysParam(p));
        EXPECT_EQ(p.passwordText(), c.expected);
    }
}

TEST_F(SettingsStoreTest, CameraSerialsAreTakenBetween9And99Characters)
{
    setRow("serialNB0", "12345678", "dbT");
    setRow("serialNB1", "123456789", "dbT");
    setRow("serialNB2", QString(99, 'S'), "dbT");
    setRow("serialNB3", QString(100, 'T'), "dbT");
    for (const char *row : {"serialNB5", "serialNB6", "serialNB7"})
        ASSERT_TRUE(exec("dbT", "delete from sysparam where name=?", {QString(row)}));
    setCameraSerial(3, "previous3");
    setCameraSerial(6, "previous6");

    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    EXPECT_EQ(p.cameraSerialCount, 2);
    EXPECT_EQ(cameraSerial(0), QString()) << "an 8-character serial leaves the slot as it was";
    EXPECT_EQ(cameraSerial(1), "123456789");
    EXPECT_EQ(cameraSerial(2), QString(99, 'S'));
    EXPECT_EQ(cameraSerial(3), "previous3");
    EXPECT_EQ(cameraSerial(6), "0");
    for (const char *row : {"serialNB5", "serialNB6", "serialNB7"}) {
        bool found = false;
        EXPECT_EQ(rowText(row, "dbT", &found), "0");
        EXPECT_TRUE(found) << row;
    }
}

TEST_F(SettingsStoreTest, CameraSerialWritesAreBoundAndChecked)
{
    EXPECT_TRUE(saveCameraSerial(2, "SN'2024\"x"));
    EXPECT_EQ(rowText("serialNB2", "dbT"), "SN'2024\"x");
    EXPECT_FALSE(saveCameraSerial(8, "123456789"));
    EXPECT_FALSE(saveCameraSerial(-1, "123456789"));
    EXPECT_FALSE(saveCameraSerial(0, QString(100, 'z')));
    // Text a slot cannot hold would read back as something else.
    EXPECT_FALSE(saveCameraSerial(0, QString::fromUtf8("相机-123456789")));
    EXPECT_FALSE(saveCameraSerial(0, QStringLiteral("1234567890") + QChar(0) + "x"));
    EXPECT_EQ(rowText("serialNB0", "dbT"), "0");
    EXPECT_TRUE(saveCameraSerial(1, QString::fromUtf8("Kamera-Ä-123")));
    EXPECT_EQ(rowText("serialNB1", "dbT"), QString::fromUtf8("Kamera-Ä-123"));

    EXPECT_FALSE(setCameraSerial(8, "x"));
    EXPECT_FALSE(setCameraSerial(0, QString(100, 'z')));
    ASSERT_TRUE(setCameraSerial(0, "ABCDEFGHIJ"));
    ASSERT_TRUE(setCameraSerial(7, "KLMNOPQRST"));
    EXPECT_TRUE(saveCameraSerials());
    EXPECT_EQ(rowText("serialNB0", "dbT"), "ABCDEFGHIJ");
    EXPECT_EQ(rowText("serialNB7", "dbT"), "KLMNOPQRST");

    // All slots or none: a refused row takes the rows before it back.
    ASSERT_TRUE(exec("dbT",
                     "create trigger refuse before update on sysparam when new.name = 'serialNB7' "
                     "begin select raise(abort, 'refused'); end"));
    ASSERT_TRUE(setCameraSerial(0, "0000000000"));
    LogCapture log(LogCapture::Format::Level, LogCapture::Levels::WarningsAndErrors);
    EXPECT_FALSE(saveCameraSerials());
    EXPECT_TRUE(log.contains("error: settings store")) << log.messages().join('\n').toStdString();
    EXPECT_EQ(rowText("serialNB0", "dbT"), "ABCDEFGHIJ");
}

TEST_F(SettingsStoreTest, GroupIndexFileIsCreatedReadAndRangeChecked)
{
    SysParam p;
    ASSERT_TRUE(loadSysParam(p));
    QFile created(work.file("sysadd.txt"));
    ASSERT_TRUE(created.open(QIODevice::ReadOnly));
    EXPECT_EQ(created.readAll(), QByteArray("0"));
    created.close();

    p.paramGroupIndex = 3;
    ASSERT_TRUE(saveParamGroupIndex(p));
    QFile saved(work.file("sysadd.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("3\n"));
    saved.close();

    struct Case { QByteArray content; int expected; };
    const Case cases[] = {{"3\n", 3}, {"12", 12}, {"65535", 65535}, {"65536", 0},
                          {"-5", 0}, {"abc", 0}, {"", 0}, {"99999999999999", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        ASSERT_TRUE(work.write("sysadd.txt", c.content));
        SysParam q;
        ASSERT_TRUE(loadSysParam(q));
        EXPECT_EQ(q.paramGroupIndex, c.expected);
    }

    ASSERT_TRUE(work.write("sysadd.txt", "4\n"));
    for (int bad : {-1, 65536}) {
        p.paramGroupIndex = bad;
        EXPECT_FALSE(saveParamGroupIndex(p));
    }
    QFile kept(work.file("sysadd.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("4\n"));

    EXPECT_TRUE(paramGroupIndexInRange(0, 1));
    EXPECT_TRUE(paramGroupIndexInRange(2, 3));
    EXPECT_FALSE(paramGroupIndexInRange(3, 3));
    EXPECT_FALSE(paramGroupIndexInRange(-1, 3));
    EXPECT_FALSE(paramGroupIndexInRange(0, 0));
}

} // namespace
