#include "mainwindow/mojuwizard.h"

#include "widgets/dialogpaint.h"
#include "foundation/dialogseam.h"
#include "foundation/globals.h"
#include "widgets/uipixmaps.h"
#include "foundation/settingsstore.h"
#include "foundation/sysparam.h"
#include "foundation/systemhelpers.h"
#include "foundation/texttable.h"
#include "widgets/warnbox.h"

#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVBoxLayout>

Warnbox *gInitBox = nullptr;

namespace {

const char *const kFactoryFolder = "./paraGroup/default/";

bool copyFactoryFile(const QString &name)
{
    QFile::remove(QStringLiteral("./") + name);
    const bool copied = QFile::copy(QString::fromLatin1(kFactoryFolder) + name, QStringLiteral("./") + name);
    if (!copied)
        qCritical().noquote() << "cannot copy the factory" << name;
    // Factory files may be installed read-only; the working copy is written.
    QFile::setPermissions(QStringLiteral("./") + name,
                          QFile::permissions(QStringLiteral("./") + name) | QFile::WriteOwner);
    return copied;
}

enum class IfMissing { Create, Refuse };

// SQLite creates a missing file empty. A parameter file made that way has no
// table, and the next start would take it for a good one and never warn
// again, so parameter files are opened only when they exist.
QSqlDatabase openSqlite(const QString &connection, const QString &file, IfMissing ifMissing)
{
    QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection, false)
                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.close();
    db.setDatabaseName(file);
    if (ifMissing == IfMissing::Refuse && !QFile::exists(file)) {
        qCritical().noquote() << "cannot open" << file << ": the file is missing";
        return db;
    }
    if (!db.open())
        qCritical().noquote() << "cannot open" << file << db.lastError().text();
    return db;
}

} // namespace

MoJuWizard::MoJuWizard(QWidget *parent)
    : QWidget(parent)
{
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1920, 1080);
    gScreenWidth = screen.width();
    gScreenHeight = screen.height();

    gInitBox = new Warnbox;
    gInitBox->setText(QStringLiteral("系统正在初始化，请稍后......"));
    setPopupWindowFlags(gInitBox, false);

    setScreenOffWriter([this](int value) { screenOff = value; });

    openParameterDatabases();

    gSysParam = new SysParam;
    loadSysParam(gSysParam, &firstSideActive);
    gSysParamEdit = new SysParam;

    buildView();
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { closeDatabases(); });
    gInitBox->hide();
}

MoJuWizard::~MoJuWizard()
{
    // setBacklight must not write into a window that is gone.
    setScreenOffWriter(nullptr);
}

void MoJuWizard::openParameterDatabases()
{
    if (!QFile::exists(QStringLiteral("PARAM.db"))) {
        DialogSeam::warn(QStringLiteral("系统参数文件错误，请还原\n参数组或联系供应商！"));
        copyFactoryFile(QStringLiteral("PARAM.db"));
    }
    QSqlDatabase param = openSqlite(QString::fromLatin1(SettingsStore::kParamConnection), QStringLiteral("PARAM.db"),
                                    IfMissing::Refuse);
    paramQuery = std::make_unique<QSqlQuery>(param);
    openSqlite(QStringLiteral("dbRecord"), QStringLiteral("RECORD.db"), IfMissing::Create);

    // A missing "SN.db" is as broken as one that does not open.
    const QString serialConnection = QString::fromLatin1(SettingsStore::kSerialConnection);
    if (!openSqlite(serialConnection, QStringLiteral("SN.db"), IfMissing::Refuse).isOpen()) {
        DialogSeam::warn(uiText(160));
        QSqlDatabase::database(serialConnection, false).close();
        copyFactoryFile(QStringLiteral("SN.db"));
        openSqlite(serialConnection, QStringLiteral("SN.db"), IfMissing::Refuse);
    }
    serialQuery = std::make_unique<QSqlQuery>(QSqlDatabase::database(serialConnection, false));
}

void MoJuWizard::closeDatabases()
{
    paramQuery.reset();
    serialQuery.reset();
    for (const char *name : {SettingsStore::kParamConnection, "dbRecord", SettingsStore::kSerialConnection}) {
        if (QSqlDatabase::contains(QString::fromLatin1(name)))
            QSqlDatabase::database(QString::fromLatin1(name), false).close();
    }
}

void MoJuWizard::buildView()
{
    setObjectName(QStringLiteral("MoJuWizard"));
    setGeometry(0, 0, gScreenWidth, gScreenHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 90, 40, 40);
    layout->setSpacing(24);

    QFont font(QStringLiteral("SimHei"), 22);
    auto *status = new QLabel(uiText(150).arg(0), this);
    status->setObjectName(QStringLiteral("statusText"));
    status->setFont(font);
    status->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(status);

    for (int entry : {136, 128, 154}) {
        auto *button = new QPushButton(uiText(entry), this);
        button->setFont(QFont(QStringLiteral("SimHei"), 18));
        button->setFixedSize(260, 70);
        button->setStyleSheet(QStringLiteral("QPushButton{background-color: #2687F2;color: #FFFFFF;border-radius: 4px;}"));
        layout->addWidget(button);
    }
    layout->addStretch();
}

void MoJuWizard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (gUiPixmaps[0] && !gUiPixmaps[0]->isNull())
        painter.drawPixmap(rect(), *gUiPixmaps[0]);
    else
        painter.fillRect(rect(), QColor(QStringLiteral("#262E34")));
    if (gUiPixmaps[1] && !gUiPixmaps[1]->isNull())
        painter.drawPixmap(0, 0, width(), 60, *gUiPixmaps[1]);
    else
        painter.fillRect(0, 0, width(), 60, QColor(QStringLiteral("#353D45")));
    painter.setPen(Qt::white);
    painter.setFont(QFont(QStringLiteral("SimHei"), 18));
    painter.drawText(QRect(20, 0, width() - 40, 60), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("MouldMonitor 17.4.0.19"));
}
