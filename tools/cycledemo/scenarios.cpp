#include "scenarios.h"

#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"

#include "ioboardsim.h"
#include "modbusclient.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <memory>

namespace cycledemo {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The Defect region and the left-over part inside it.
const QRect kRegion(QPoint(250, 150), QPoint(449, 349));
const QRect kBlob(300, 200, 70, 60);
// Where the cavity region goes when the part is watched by the product check.
const QRect kAsideRegion(QPoint(20, 20), QPoint(179, 119));
constexpr int kClampBit = 1;
constexpr int kMouldOpenInput = 0;
constexpr int kDoorInput = 1;
// The settings' start delays: index 0 the product check's, 1 the cavity check's.
constexpr int kProductDelay = 0;
constexpr int kCavityDelay = 1;
// What every scenario starts from, in tenths of a second; the latency rig
// measures with no delay at all.
constexpr int kScenarioDelay = 2;

// What a scenario changes in the settings before the start.
struct Scenario
{
    const char *name;
    bool dirty;
    int reDetectCount;
    int doorClearsAlarm;
    std::function<void(SysParam &)> extra;
    bool productRegion = false;
    int cameras = 1; // 0: no camera, the simulated camera stands in
};

const QVector<Scenario> &scenarios()
{
    static const QVector<Scenario> table = {
        {"ok-cycle", false, 0, 0, {}},
        {"ng-with-redetection", true, 2, 0, {}},
        {"door-release", true, 0, 1, {}},
        {"camera-lost", false, 0, 0, {}},
        {"product-ng", true, 0, 0, [](SysParam &p) { p.productCheck = 1; }, true},
        {"cycle-timeout", false, 0, 0, [](SysParam &p) { p.inputTimeout = 2; }},
        {"ok-ng-pulse", true, 0, 0, [](SysParam &p) {
             p.okNgPulse = 1;
             p.clampPulse = 3;
         }},
        {"product-ng-ejector-pulse", true, 0, 0, [](SysParam &p) {
             p.productCheck = 1;
             p.productNgEjectorPulse = 1;
             p.ejectorPulse = 5;
         }, true},
        {"modbus-clear", false, 0, 0, [](SysParam &p) { p.trigInDelay[kProductDelay] = 15; }},
        {"no-camera", false, 0, 0, {}, false, 0},
        {"group-switch-restart", false, 0, 0, {}},
    };
    return table;
}

// The board's level of output k when the monitor sets it (the idle level
// setting inverts it), from the settings of the scenario being run.
int gActiveLevels[5] = {1, 2, 4, 8, 16};
// Whether the scenario's mode makes output 1 a pulse line (OK/NG pulse,
// product-NG ejector pulse) rather than the ejector interlock.
bool gOutputOnePulses = false;

bool eventually(const std::function<bool()> &done, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (done())
            return true;
        QThread::msleep(50);
    }
    return done();
}

quint16 freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

quint32 pairAt(const QVector<quint16> &r, int i)
{
    return (quint32(r[i]) << 16) | r[i + 1];
}

bool runSql(const QString &file, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cycledemoSql");
        db.setDatabaseName(file);
        ok = db.open();
        QSqlQuery query(db);
        for (const QString &s : statements)
            ok = ok && query.exec(s);
    }
    QSqlDatabase::removeDatabase("cycledemoSql");
    return ok;
}

int countRows(const QString &file, const QString &table)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "cycledemoCount");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QString("select count(*) from %1").arg(table)) && query.next())
                n = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("cycledemoCount");
    return n;
}

int imagesUnder(const QString &root, const QString &kind)
{
    int n = 0;
    QDirIterator it(root, {"*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next().contains("/" + kind + "/"))
            ++n;
    return n;
}

// The settings rows through the program's own store, so they read back as
// the program reads them.
bool writeSettings(const QString &dir, const Scenario &s, int *heldLevel, bool aligned = false)
{
    // The store keeps "sysadd.txt" in the working directory: it belongs to
    // the scenario's folder, not to the folder the demo was started from.
    const QString started = QDir::currentPath();
    if (!QDir::setCurrent(dir))
        return false;
    bool ok = true;
    {
        QSqlDatabase param = QSqlDatabase::addDatabase("QSQLITE", SettingsStore::kParamConnection);
        param.setDatabaseName(dir + "/PARAM.db");
        QSqlDatabase serials = QSqlDatabase::addDatabase("QSQLITE", SettingsStore::kSerialConnection);
        serials.setDatabaseName(dir + "/SN.db");
        ok = param.open() && serials.open();
        auto record = std::make_unique<SysParam>();
        ok = ok && loadSysParam(*record);
        record->trigInDelay[kProductDelay] = kScenarioDelay;
        record->trigInDelay[kCavityDelay] = kScenarioDelay;
        record->reDetectCount = s.reDetectCount;
        record->doorClearsAlarm = s.doorClearsAlarm;
        record->okImageKeep = 100;
        record->ngImageKeep = 100;
        record->productCheck = 0;
        record->motionCorrection = aligned ? 0 : -1;
        record->rotationCorrection = aligned ? 10 : 0;
        record->angleCorrection = aligned ? 1 : 0;
        if (s.extra)
            s.extra(*record);
        ok = ok && saveSysParam(*record);
        *heldLevel = record->outputInitial[0] != 0 ? 0 : kClampBit;
        for (int k = 0; k < 5; ++k)
            gActiveLevels[k] = record->outputInitial[k] != 0 ? 0 : (1 << k);
        gOutputOnePulses = record->okNgPulse != 0 || record->productNgEjectorPulse != 0;
        param.close();
        serials.close();
    }
    QSqlDatabase::removeDatabase(SettingsStore::kParamConnection);
    QSqlDatabase::removeDatabase(SettingsStore::kSerialConnection);
    QDir::setCurrent(started);
    return ok;
}

class Program
{
public:
    // Without cameras nobody could answer the start-up question about the
    // serials: the monitor runs unattended, which answers it Cancel.
    Program(const Paths &paths, const QString &dir, quint16 port, int cameras = 1, bool serial = false)
        : m_logFolder(dir + "/qmx_net/workspace/LOG")
    {
        m_process.setWorkingDirectory(dir);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("MOULDMONITOR_MODBUS_PORT", QString::number(port));
        env.insert("MOULDMONITOR_VIRTUAL_CAMERAS", QString::number(cameras));
        if (cameras == 0)
            env.insert("MOULDMONITOR_UNATTENDED", "1");
        if (serial)
            env.insert("MOULDMONITOR_SERIAL_DETECTION", "1");
        env.insert("MOULDMONITOR_VIRTUAL_PICTURES", dir + "/pictures");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(dir + "/program-output.txt");
        m_process.start(paths.binary, QStringList());
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(m_process.processId(), SIGTERM);
            if (!m_process.waitForFinished(15000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    QByteArray log() const
    {
        const QStringList logs = QDir(m_logFolder).entryList({"log*.log"}, QDir::Files);
        if (logs.isEmpty())
            return {};
        QFile f(m_logFolder + "/" + logs.first());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    // SIGTERM, as a service stop sends it; true when it ended within the wait.
    bool stop(int timeoutMs = 15000)
    {
        if (!running())
            return true;
        ::kill(m_process.processId(), SIGTERM);
        return m_process.waitForFinished(timeoutMs);
    }
    bool waitForExit(int timeoutMs) { return !running() || m_process.waitForFinished(timeoutMs); }
    bool exitedNormally() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit;
    }

private:
    QString m_logFolder;
    QProcess m_process;
};

// The process ids the monitors in a working directory logged ("process id
// N", and the old instance's "new instance started, process id N"), from
// every log there, the renamed earlier ones too.
QList<qint64> loggedProcessIds(const QString &logFolder)
{
    QList<qint64> ids;
    static const QRegularExpression line(QStringLiteral("process id (\\d+)"));
    const QDir folder(logFolder);
    for (const QString &name : folder.entryList({"log*.log", "glog_*"}, QDir::Files)) {
        QFile f(folder.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto it = line.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext()) {
            const qint64 id = it.next().captured(1).toLongLong();
            if (id > 0 && !ids.contains(id))
                ids << id;
        }
    }
    return ids;
}

// Gone, or a zombie nobody has reaped yet.
bool processGone(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// Whether pid is a process running in dir (so a recycled id is never hit).
bool runsIn(qint64 pid, const QString &dir)
{
    return !processGone(pid)
           && QFileInfo(QString("/proc/%1/cwd").arg(pid)).canonicalFilePath() == QFileInfo(dir).canonicalFilePath();
}

// Ends a monitor this scenario caused but did not start itself: SIGTERM,
// then SIGKILL when it does not go.
bool endProcess(qint64 pid, const QString &dir)
{
    if (!runsIn(pid, dir))
        return true;
    ::kill(pid_t(pid), SIGTERM);
    if (eventually([&] { return processGone(pid); }, 15000))
        return true;
    ::kill(pid_t(pid), SIGKILL);
    return eventually([&] { return processGone(pid); }, 5000);
}

// Whatever happens in the scenario, no monitor it caused outlives it.
class CausedInstances
{
public:
    CausedInstances(QString dir, QString logFolder, qint64 own)
        : m_dir(std::move(dir)), m_logFolder(std::move(logFolder)), m_own(own)
    {
    }
    ~CausedInstances() { endAll(); }
    QList<qint64> ids() const
    {
        QList<qint64> ids = loggedProcessIds(m_logFolder);
        ids.removeAll(m_own);
        return ids;
    }
    bool endAll() const
    {
        bool ok = true;
        for (qint64 id : ids())
            ok = endProcess(id, m_dir) && ok;
        return ok;
    }

private:
    QString m_dir;
    QString m_logFolder;
    qint64 m_own;
};

// The mould picture's texture repeats every few pixels, so features and the
// Position region's shape match it at many places; an aligned camera sees
// the edges, screws and marks of a real mould: fixed shapes of many sizes
// and greys over the whole picture, the same for the same size.
void addMouldFeatures(QImage &image)
{
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    QRandomGenerator random(23);
    const int shapes = image.width() * image.height() / 2000;
    for (int i = 0; i < shapes; ++i) {
        const QRectF box(random.bounded(image.width()), random.bounded(image.height()), 6 + random.bounded(50),
                         6 + random.bounded(50));
        const int grey = random.bounded(256);
        painter.setBrush(QColor(grey, grey, grey));
        if (i % 2)
            painter.drawEllipse(box);
        else
            painter.drawRect(box);
    }
}

bool prepare(const Paths &paths, const QString &dir, const Scenario &s, int *heldLevel, QStringList &fail,
             int cameras = 1, QSize size = QSize(kWidth, kHeight), bool aligned = false)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + "/paraGroup/default");
    QDir().mkpath(dir + "/pictures");
    for (const char *name : {"PARAM.db", "SN.db"}) {
        const QString from = paths.factoryDir + "/" + name;
        if (!QFile::copy(from, dir + "/paraGroup/default/" + name) || !QFile::copy(from, dir + "/" + name)) {
            fail << "cannot copy " + from;
            return false;
        }
        QFile::setPermissions(dir + "/" + name, QFile::permissions(dir + "/" + name) | QFile::WriteOwner);
    }
    if (!writeSettings(dir, s, heldLevel, aligned))
        fail << "settings not written";
    // One trained Defect region over the cavity of each camera, the clean
    // mould as its template.
    const double sx = double(size.width()) / kWidth;
    const double sy = double(size.height()) / kHeight;
    auto regionRow = [&](const QRect &r) {
        const QRect box(QPoint(int(r.left() * sx), int(r.top() * sy)), QPoint(int(r.right() * sx), int(r.bottom() * sy)));
        return QString("3 25 100 0 1 0 0 %1 %2 %3 %4").arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom());
    };
    // An aligned camera as an operator sets it up: a feature region
    // (function 10) over the middle 80 % of the frame and a Position region
    // (function 3) of 1/6 x 1/6 of the frame in its middle.
    auto placementRow = [](int function, const QRect &box) {
        return QString("0 0 0 %1 1 0 0 %2 %3 %4 %5")
            .arg(function).arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom());
    };
    const QRect featureBox(size.width() / 10, size.height() / 10, size.width() * 8 / 10, size.height() * 8 / 10);
    const QRect positionBox(size.width() * 5 / 12, size.height() * 5 / 12, size.width() / 6, size.height() / 6);
    // Position 0 is the product check, position 1 the cavity check; a
    // product-check scenario watches the part with position 0 and keeps the
    // cavity region away from it.
    const QRect cavity = s.productRegion ? kAsideRegion : kRegion;
    QImage clean = mouldPicture(false, size);
    QImage shown = mouldPicture(s.dirty, size);
    if (aligned) {
        addMouldFeatures(clean);
        addMouldFeatures(shown);
    }
    for (int c = 0; c < cameras; ++c) {
        const QString table = QString("cammer%1").arg(c);
        QStringList sql{QString("create table if not exists %1 (name TEXT PRIMARY KEY, value TEXT)").arg(table),
                        QString("delete from %1 where name like 'detect%' or name like 'ROI%'").arg(table),
                        QString("insert into %1 values('detect0', '%2 0 0 0 0 0 0 0 0')").arg(table).arg(s.productRegion ? 1 : 0),
                        QString("insert into %1 values('detect1', '%2 0 0 0 0 0 0 0 0')").arg(table).arg(aligned ? 3 : 1),
                        QString("insert into %1 values('ROI1-0', '%2')").arg(table, regionRow(cavity))};
        if (aligned)
            sql << QString("insert into %1 values('ROI1-1', '%2')").arg(table, placementRow(10, featureBox))
                << QString("insert into %1 values('ROI1-2', '%2')").arg(table, placementRow(3, positionBox));
        if (s.productRegion)
            sql << QString("insert into %1 values('ROI0-0', '%2')").arg(table, regionRow(kRegion));
        if (!runSql(dir + "/PARAM.db", sql))
            fail << "regions not written";
        for (int d = 0; d < 2; ++d) {
            QDir().mkpath(QString("%1/cammer%2%3").arg(dir).arg(c + 1).arg(d + 1));
            if (!clean.save(QString("%1/cammer%2%3/template0.bmp").arg(dir).arg(c + 1).arg(d + 1)))
                fail << "template not written";
        }
        if (!shown.save(QString("%1/pictures/camera%2.png").arg(dir).arg(c)))
            fail << "picture not written";
    }
    return fail.isEmpty();
}

// Swaps the streamed picture in one step, so the camera never reads half a file.
bool showPicture(const QString &dir, bool dirty)
{
    const QString part = dir + "/pictures/next.png.part";
    if (!mouldPicture(dirty).save(part, "PNG"))
        return false;
    QFile::remove(dir + "/pictures/camera0.png");
    return QFile::rename(part, dir + "/pictures/camera0.png");
}

} // namespace

QImage mouldPicture(bool dirty, QSize size)
{
    QImage image(size, QImage::Format_Grayscale8);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x)
            row[x] = uchar(70 + ((x / 16 + y / 16) % 2) * 30 + (x * 7 + y * 3) % 11);
    }
    if (dirty) {
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 250, 250));
        const double sx = double(size.width()) / kWidth;
        const double sy = double(size.height()) / kHeight;
        painter.drawEllipse(QRectF(kBlob.x() * sx, kBlob.y() * sy, kBlob.width() * sx, kBlob.height() * sy));
    }
    return image;
}

QStringList scenarioNames()
{
    QStringList names;
    for (const Scenario &s : scenarios())
        names << s.name;
    return names;
}

Outcome runScenario(const QString &name, const Paths &paths, const QString &dir, const Say &say)
{
    Outcome outcome{name, {}};
    QStringList &fail = outcome.failures;
    const Scenario *found = nullptr;
    for (const Scenario &s : scenarios())
        if (name == s.name)
            found = &s;
    if (!found) {
        fail << "no such scenario";
        return outcome;
    }
    const Scenario &s = *found;
    int held = kClampBit;
    say("[" + name + "] working directory " + dir);
    if (!prepare(paths, dir, s, &held, fail))
        return outcome;

    if (name == "modbus-clear") {
        // Counters from an earlier run, so that clearing them shows.
        QFile counts(dir + "/count.txt");
        if (!counts.open(QIODevice::WriteOnly) || counts.write("70000 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0 70000 12 ") < 0)
            fail << "count.txt not written";
    }
    if (name == "group-switch-restart") {
        // A second parameter group, index 1 after "default": this set-up.
        const QString group = dir + "/paraGroup/mould2";
        QDir().mkpath(group);
        bool copied = QFile::copy(dir + "/PARAM.db", group + "/PARAM.db");
        for (int d = 1; d <= 2; ++d) {
            const QString folder = QString("cammer1%1").arg(d);
            QDir().mkpath(group + "/" + folder);
            copied = copied && QFile::copy(dir + "/" + folder + "/template0.bmp", group + "/" + folder + "/template0.bmp");
        }
        if (!copied)
            fail << "parameter group mould2 not written";
    }
    IoBoardSim board;
    if (!board.start(1, dir.toStdString())) {
        fail << "IO board simulator: " + QString::fromStdString(board.errorText());
        return outcome;
    }
    const quint16 port = freePort();
    Program program(paths, dir, port, s.cameras);
    const CausedInstances caused(dir, dir + "/qmx_net/workspace/LOG", program.processId());
    auto clamp = [&] { return board.outputs() < 0 ? -1 : board.outputs() & kClampBit; };
    // Whether output k is at the level the monitor sets it to.
    auto active = [&](int k) { return board.outputs() >= 0 && (board.outputs() & (1 << k)) == gActiveLevels[k]; };
    auto registers = [&](int start, int count) {
        return testmodbus::readRegisters(port, start, count).value_or(QVector<quint16>());
    };
    auto check = [&](bool ok, const QString &what) {
        say(QString("[%1]   %2 %3").arg(name, ok ? "ok  " : "FAIL", what));
        if (!ok)
            fail << what;
        return ok;
    };
    // The word a stopped monitor leaves: clamp and ejector held; where
    // output 1 is a pulse line, that line at rest.
    auto heldForStop = [&] {
        const int word = board.outputs();
        const bool lineOne = (word & 2) == gActiveLevels[1];
        return word >= 0 && (word & kClampBit) == held && lineOne != gOutputOnePulses;
    };
    const QString heldText = gOutputOnePulses ? "clamp held, pulse output 1 at rest" : "clamp and ejector held";

    say("[" + name + "] start the monitor");
    if (!check(eventually([&] { return program.log().contains("start-up done"); }, 30000), "start-up done"))
        return outcome;
    if (!check(eventually([&] {
                   const auto r = registers(0, 1);
                   return !r.isEmpty() && r[0] == 1;
               }),
               "register 0 = 1: detection runs"))
        return outcome;
    check(eventually([&] { return clamp() == held; }), "clamp held at the board until a check passed");

    say("[" + name + "] mould open at the board (input 0)");
    board.setInput(kMouldOpenInput, true);

    if (name == "ok-cycle") {
        check(eventually([&] {
                  const auto r = registers(50, 6);
                  return !r.isEmpty() && pairAt(r, 0) == 1;
              }),
              "registers 50-51: one cycle counted");
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released at the board");
        const auto r = registers(0, 2) + registers(50, 12) + registers(150, 27);
        check(r.size() == 41 && r[1] == 0 && pairAt(r, 4) == 0 && r[14] == 1 && r[17] == 1,
              "registers: no alarm, no NG cycle, 150 and 153 = 1 (OK)");
        check(eventually([&] { return countRows(dir + "/ResStatistics.db", "res_report") == 1; }),
              "one res_report row in ResStatistics.db");
        check(eventually([&] { return imagesUnder(dir, "OK") == 1; }), "one OK image kept");
        QThread::msleep(600);
        const auto again = registers(50, 2);
        check(!again.isEmpty() && pairAt(again, 0) == 1, "the cycle counted once only");
    } else if (name == "ng-with-redetection" || name == "door-release") {
        check(eventually([&] {
                  const auto r = registers(1, 1);
                  return !r.isEmpty() && r[0] != 0;
              },
                         30000),
              "register 1: NG alarm raised");
        const auto r = registers(0, 2) + registers(50, 12) + registers(150, 27);
        if (r.size() == 41)
            say(QString("[%1]   registers 0, 1: %2 %3; 150..155: %4 %5 %6 %7 %8 %9")
                    .arg(name).arg(r[0]).arg(r[1]).arg(r[14]).arg(r[15]).arg(r[16]).arg(r[17]).arg(r[18]).arg(r[19]));
        check(r.size() == 41 && r[1] == 2, "register 1 = 2: cavity-check alarm");
        check(eventually([&] {
                  const auto c = registers(50, 4);
                  return c.size() == 4 && pairAt(c, 0) == 1 && pairAt(c, 2) == 1;
              }),
              "registers 50-53: one cycle, one NG cycle");
        check(r.size() == 41 && r[14] == 2 && r[17] == 2, "registers 150 and 153 = 2 (NG)");
        check(clamp() == held, "clamp held at the board");
        say("[" + name + "] mould closed and opened again: the stopped cycle does not run");
        board.setInput(kMouldOpenInput, false);
        QThread::msleep(400);
        board.setInput(kMouldOpenInput, true);
        QThread::msleep(1200);
        const auto again = registers(50, 4);
        check(again.size() == 4 && pairAt(again, 0) == 1 && pairAt(again, 2) == 1, "still one cycle, one NG cycle");
        check(clamp() == held, "clamp still held");
        if (name == "ng-with-redetection") {
            const int runs = program.log().count("detect");
            say(QString("[%1]   log lines naming a detection: %2").arg(name).arg(runs));
        } else {
            say("[" + name + "] clean mould shown again, safety door toggled (input 1)");
            check(showPicture(dir, false), "clean picture streamed");
            QThread::msleep(400);
            board.setInput(kDoorInput, true);
            QThread::msleep(300);
            board.setInput(kDoorInput, false);
            check(eventually([&] {
                      const auto a = registers(1, 1);
                      return !a.isEmpty() && a[0] == 0;
                  }),
                  "register 1 = 0: alarm released");
            check(eventually([&] { return imagesUnder(dir, "NG") >= 1; }), "NG image kept");
        }
    } else if (name == "camera-lost") {
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released by the good check");
        say("[" + name + "] plug the camera out with the mould open");
        QFile marker(dir + "/pictures/camera0.unplug");
        marker.open(QIODevice::WriteOnly);
        marker.close();
        check(eventually([&] { return clamp() == held; }), "clamp held at the board with the camera lost");
        check(eventually([&] { return program.log().contains("camera lost"); }), "log: camera lost");
        QThread::msleep(500);
        check(clamp() == held, "clamp stays held");
        say("[" + name + "] plug the camera in again, the mould still open");
        QFile::remove(dir + "/pictures/camera0.unplug");
        check(eventually([&] { return program.log().contains("standing notice: The camera is connected again"); }),
              "log: the camera is back, its notice stands");
        QThread::msleep(1000);
        check(clamp() == held, "clamp still held: nothing has judged a picture since");
        say("[" + name + "] mould closed and opened again: a new cycle");
        board.setInput(kMouldOpenInput, false);
        QThread::msleep(400);
        board.setInput(kMouldOpenInput, true);
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released by the new cycle's check");
    } else if (name == "product-ng") {
        check(eventually([&] {
                  const auto r = registers(1, 1);
                  return !r.isEmpty() && r[0] == 1;
              }, 30000),
              "register 1 = 1: product-check alarm");
        check(active(1), "ejector held at the board (output 1)");
        check(clamp() == held, "clamp held at the board");
    } else if (name == "cycle-timeout") {
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released by the good check");
        const int before = countRows(dir + "/RECORD.db", "RECORD");
        say("[" + name + "] no next cycle within the 2 s time-out");
        check(eventually([&] { return clamp() == held; }, 6000), "clamp held at the board after the time-out");
        check(eventually([&] { return countRows(dir + "/RECORD.db", "RECORD") > before; }),
              "the warning is in the operation log");
    } else if (name == "ok-ng-pulse") {
        check(eventually([&] { return active(2); }, 30000), "NG pulse output 2 set at the board");
        check(clamp() == held, "clamp held with the NG pulse");
        const auto r = registers(1, 1);
        check(!r.isEmpty() && r[0] == 0, "register 1 = 0: pulse mode raises no standing alarm");
        check(eventually([&] { return imagesUnder(dir, "NG") >= 1; }), "NG image kept");
        check(eventually([&] { return !active(2); }, 3000), "NG pulse ends after 0.3 s");
        QThread::msleep(200);
        // The machine has had its NG pulse; the monitor holds no standing
        // alarm in this mode, so it does not keep the clamp either.
        say(QString("[%1]   clamp after the NG pulse: %2").arg(name, clamp() == held ? "held" : "released"));
        say("[" + name + "] clean mould, next cycle");
        check(showPicture(dir, false), "clean picture streamed");
        board.setInput(kMouldOpenInput, false);
        QThread::msleep(400);
        board.setInput(kMouldOpenInput, true);
        check(eventually([&] { return active(1) && !active(2); }), "OK pulse output 1 set");
        check(eventually([&] { return !active(1); }, 3000), "OK pulse ends after 0.3 s");
        check(eventually([&] { return clamp() == (held ^ kClampBit); }, 3000), "clamp released");
    } else if (name == "product-ng-ejector-pulse") {
        check(eventually([&] { return active(1); }, 30000), "ejector pulse output 1 set at the board");
        check(eventually([&] { return !active(1); }, 3000), "ejector pulse ends after 0.5 s");
        const auto r = registers(1, 1);
        check(!r.isEmpty() && r[0] == 0, "register 1 = 0: the product pulse raises no alarm");
    } else if (name == "no-camera") {
        check(eventually([&] {
                  const auto r = registers(50, 2);
                  return !r.isEmpty() && pairAt(r, 0) == 1;
              }, 30000),
              "registers 50-51: the simulated camera's pictures were judged, one cycle counted");
        check(eventually([&] { return program.log().contains("standing notice: No camera is connected"); }),
              "log: the standing notice that no camera is connected");
        QThread::msleep(1500);
        check(clamp() == held, "clamp still held at the board: no camera looks into the mould");
        check(active(1), "ejector held at the board (output 1)");
    } else if (name == "group-switch-restart") {
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released by the good check");
        say("[" + name + "] mould closed; a Modbus client switches to parameter group 1");
        board.setInput(kMouldOpenInput, false);
        QThread::msleep(300);
        check(testmodbus::writeRegisters(port, 1, {1}), "write register 1 = 1");
        check(program.waitForExit(15000) && program.exitedNormally(), "the old monitor ends");
        check(eventually([&] { return heldForStop(); }, 2000), "its last word at the board: " + heldText);
        // Sampled until the new monitor runs: the clamp never reads released.
        std::atomic<bool> watching{true};
        std::atomic<bool> releasedSeen{false};
        std::thread watch([&] {
            while (watching.load()) {
                if (board.outputs() >= 0 && (board.outputs() & kClampBit) != held)
                    releasedSeen = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        check(eventually([&] { return !caused.ids().isEmpty(); }, 30000), "a new monitor logged its process id");
        check(eventually([&] {
                  const auto r = registers(0, 3);
                  return r.size() == 3 && r[0] == 1 && r[2] == 1;
              },
                         30000),
              "the new monitor answers Modbus: detection runs, register 2 = group 1");
        watching = false;
        watch.join();
        check(!releasedSeen.load(), "the clamp stayed held until the new monitor ran");
        const QList<qint64> ids = caused.ids();
        say(QString("[%1] stop the new monitor (process id %2) with SIGTERM")
                .arg(name, ids.isEmpty() ? QString("?") : QString::number(ids.first())));
        check(caused.endAll(), "the new monitor ended");
        check(eventually([&] { return heldForStop(); }, 2000), "its last word at the board: " + heldText);
        board.stop();
        return outcome;
    } else if (name == "modbus-clear") {
        QThread::msleep(300);
        say("[" + name + "] a Modbus client clears the counters while the check counts down");
        check(testmodbus::writeRegisters(port, 0, {1, 0}), "write registers 0 and 1");
        check(eventually([&] {
                  const auto r = registers(50, 12);
                  return r == QVector<quint16>(12, 0);
              }, 1000),
              "registers 50-61 cleared");
        check(eventually([&] { return clamp() == (held ^ kClampBit); }), "clamp released");
        const auto r = registers(50, 12) + registers(150, 4);
        // The cycle that was counting down when the clear came is not
        // counted by the monitor as built; either way the counters start
        // again from 0 and the cycle is not counted as NG.
        check(r.size() == 16 && pairAt(r, 0) <= 1 && pairAt(r, 2) == 0 && r[12] == 1,
              "counters restarted from 0, no NG cycle, 150 = 1 (OK)");
        say(QString("[%1]   registers 50..61, 150..153: %2").arg(name, [&] {
            QStringList v;
            for (quint16 x : r)
                v << QString::number(x);
            return v.join(' ');
        }()));
    }
    board.setInput(kMouldOpenInput, false);
    check(program.running(), "the monitor still runs");
    say("[" + name + "] stop the monitor with SIGTERM");
    check(program.stop(), "the monitor ends");
    check(eventually([&] { return heldForStop(); }, 2000), "its last word at the board: " + heldText);
    board.stop();
    return outcome;
}

struct LatencyRig::Private
{
    IoBoardSim board;
    std::unique_ptr<Program> program;
    quint16 port = 0;
    int held = kClampBit;
    // The cycles counted in registers 50-51; -1 when they cannot be read.
    qint64 cyclesCounted() const
    {
        const auto r = testmodbus::readRegisters(port, 50, 2);
        return r && r->size() == 2 ? qint64(pairAt(*r, 0)) : -1;
    }
    long long outputFrames() const { return board.stats().byCommand[1]; }
};

LatencyRig::LatencyRig(const Paths &paths, const QString &dir, int cameras, bool aligned, bool serial, QSize size)
    : d(std::make_unique<Private>())
{
    // No start delay on either check: the figure is the monitor's own time.
    static const Scenario clean{"latency", false, 0, 0, [](SysParam &p) {
        p.trigInDelay[kProductDelay] = 0;
        p.trigInDelay[kCavityDelay] = 0;
    }};
    QStringList fail;
    if (!prepare(paths, dir, clean, &d->held, fail, cameras, size, aligned)) {
        m_error = fail.join("; ");
        return;
    }
    if (!d->board.start(1, dir.toStdString())) {
        m_error = QString::fromStdString(d->board.errorText());
        return;
    }
    d->port = freePort();
    d->program = std::make_unique<Program>(paths, dir, d->port, cameras, serial);
    if (!eventually([&] { return d->program->log().contains("start-up done"); }, 60000)) {
        m_error = "no start-up";
        return;
    }
    if (!eventually([&] { return d->board.outputs() >= 0 && (d->board.outputs() & kClampBit) == d->held; }, 30000)) {
        m_error = "clamp never held after start-up";
        return;
    }
    m_ready = true;
}

double LatencyRig::residentMegabytes(const char *field) const
{
    if (!d->program || !d->program->running())
        return -1;
    QFile status(QString("/proc/%1/status").arg(d->program->processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ":";
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

LatencyRig::~LatencyRig()
{
    d->program.reset();
    d->board.stop();
}

double LatencyRig::cycle(int timeoutMs)
{
    using clock = std::chrono::steady_clock;
    // The mould closes; the next opening edge holds the clamp for the new
    // cycle, and the good check releases it: that release is the latency.
    // Without a start delay the hold and the release can fall between two
    // set-outputs frames, so the board never sees the hold; the release is
    // then the first set-outputs frame after the monitor counted the cycle.
    d->board.setInput(kMouldOpenInput, false);
    QThread::msleep(150);
    const qint64 countedBefore = d->cyclesCounted();
    const auto sent = clock::now();
    d->board.setInput(kMouldOpenInput, true);
    bool heldSeen = false;
    long long framesAtCount = -1;
    auto lastCountPoll = sent;
    while (clock::now() - sent < std::chrono::milliseconds(timeoutMs)) {
        const int now = d->board.outputs();
        const bool released = now >= 0 && (now & kClampBit) != d->held;
        if (now >= 0 && !released)
            heldSeen = true;
        else if (released && (heldSeen || (framesAtCount >= 0 && d->outputFrames() > framesAtCount)))
            return std::chrono::duration<double, std::milli>(clock::now() - sent).count();
        // The count is asked over Modbus now and then only, so that the
        // asking does not slow the monitor it times.
        if (!heldSeen && framesAtCount < 0 && countedBefore >= 0 &&
            clock::now() - lastCountPoll >= std::chrono::milliseconds(2)) {
            lastCountPoll = clock::now();
            const qint64 counted = d->cyclesCounted();
            // Frames after this one were sent once the cycle was decided.
            if (counted >= 0 && counted != countedBefore)
                framesAtCount = d->outputFrames();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return -1;
}

} // namespace cycledemo
