#include "settings/versiondownloaddialog.h"

#include "foundation/globals.h"
#include "foundation/texttable.h"
#include "settings/maintenanceprogress.h"
#include "widgets/framestyle.h"
#include "widgets/widgetkit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTransform>

namespace {

constexpr int kTextConfirm = 121;
constexpr int kTextYes = 122;
constexpr int kTextNo = 123;

bool wideScreen()
{
    return gScreenWidth > 1024;
}

QFont simHei(int pixelSize)
{
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(pixelSize);
    return font;
}

// The select box's size on this screen.
QSize selectBoxSize()
{
    return wideScreen() ? QSize(750, 370) : QSize(420, 180);
}

// The kit's background picture over area, or its colour when the picture
// is missing.
void paintBackground(QPainter &painter, const QRect &area)
{
    const QPixmap background(QStringLiteral("./images/background.png"));
    if (!background.isNull())
        painter.drawPixmap(area, background);
    else
        painter.fillRect(area, QColor(0x26, 0x2e, 0x34));
}

} // namespace

v_SelectBox::v_SelectBox(int x, int y, QWidget *parent, int kind) : QDialog(parent), posX(x), posY(y), kind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const QSize size = selectBoxSize();
    const QSize buttonSize = wideScreen() ? QSize(220, 100) : QSize(140, 60);
    setGeometry(x, y, size.width(), size.height());
    const int buttonY = size.height() - buttonSize.height() - 20;
    if (kind == 2) {
        okButton = new ColorButton(uiText(kTextYes), this);
        cancelButton = new ColorButton(uiText(kTextNo), this);
        okButton->setGeometry(size.width() / 4 - buttonSize.width() / 2, buttonY, buttonSize.width(), buttonSize.height());
        cancelButton->setGeometry(size.width() * 3 / 4 - buttonSize.width() / 2, buttonY, buttonSize.width(),
                                  buttonSize.height());
        connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    } else if (kind == 1) {
        okButton = new ColorButton(uiText(kTextConfirm), this);
        okButton->setGeometry((size.width() - buttonSize.width()) / 2, buttonY, buttonSize.width(), buttonSize.height());
        connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    }
}

void v_SelectBox::showEvent(QShowEvent *event)
{
    const QSize size = selectBoxSize();
    setGeometry(posX, posY, size.width(), size.height());
    QDialog::showEvent(event);
}

void v_SelectBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter, rect());
    painter.setPen(Qt::red);
    painter.setFont(simHei(wideScreen() ? 40 : 20));
    const QRect textArea = kind == 0 ? rect() : QRect(0, 0, width(), height() / 2);
    painter.drawText(textArea, Qt::AlignCenter, text);
    painter.setPen(QPen(Qt::white, 5));
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
}

VersionDownloadDialog::VersionDownloadDialog(QWidget *parent, VersionLibrary *library)
    : QDialog(parent), m_library(library ? library : new VersionLibrary(QString(), this)),
      prevButtons(new QButtonGroup(this)), nextButtons(new QButtonGroup(this))
{
    ask = [this](const QString &text) {
        const QPoint at = boxPosition();
        v_SelectBox box(at.x(), at.y(), this, 2);
        box.text = text;
        return box.exec();
    };
    tell = [this](const QString &text) {
        const QPoint at = boxPosition();
        v_SelectBox box(at.x(), at.y(), this, 1);
        box.text = text;
        box.exec();
    };
    m_library->fetchAll();

    const QSize size = wideScreen() ? QSize(1280, 960) : QSize(700, 500);
    resize(size);
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    const int w = size.width();
    const int h = size.height();

    m_exitButton = new ColorButton(QStringLiteral("退出"), this);
    m_exitButton->setGeometry(w - 155, 5, 150, 50);
    connect(m_exitButton, &QPushButton::clicked, this, &VersionDownloadDialog::acceptDialog);

    columnTitles = m_library->folderNames();
    const QList<VersionList> lists = m_library->versionLists();
    for (int k = 0; k < lists.size(); ++k) {
        auto *group = new QButtonGroup(this);
        for (int j = 0; j < lists[k].names.size(); ++j) {
            auto *button = new ColorButton(lists[k].names[j], this);
            button->hide();
            group->addButton(button, j);
        }
        connect(group, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
                &VersionDownloadDialog::askDownload);
        columnGroups << group;
        m_paging << VersionPaging(lists[k].names.size());
        layoutPage(k);
    }
    for (int k = 0; k < columnTitles.size(); ++k) {
        auto *previous = new ColorButton(QStringLiteral("上一页"), this);
        auto *next = new ColorButton(QStringLiteral("下一页"), this);
        previous->setGeometry(w / 12 + k * (w / 3) - 50, h - 100, 100, 50);
        next->setGeometry(k * (w / 3) + w / 4 - 50, h - 100, 100, 50);
        previous->setStyleSheet(QStringLiteral("background:transparent;"));
        next->setStyleSheet(QStringLiteral("background:transparent;"));
        prevButtons->addButton(previous, k);
        nextButtons->addButton(next, k);
    }
    connect(prevButtons, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToLastPage);
    connect(nextButtons, &QButtonGroup::idClicked, this, &VersionDownloadDialog::slotToNextPage);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    applyDialogStyle(this);
}

QList<QAbstractButton *> VersionDownloadDialog::versionButtons(int column) const
{
    return column >= 0 && column < columnGroups.size() ? columnGroups[column]->buttons() : QList<QAbstractButton *>();
}

int VersionDownloadDialog::currentPage(int column) const
{
    return column >= 0 && column < m_paging.size() ? m_paging[column].currentPage() : 0;
}

QPoint VersionDownloadDialog::boxPosition() const
{
    return QPoint(width() / 2 - 375, height() / 2 - 185);
}

void VersionDownloadDialog::layoutPage(int column)
{
    const int w = width();
    const QVector<int> ids = m_paging[column].shownIds();
    for (int r = 0; r < ids.size(); ++r) {
        QAbstractButton *button = columnGroups[column]->button(ids[r]);
        button->setGeometry(w / 3 * column + w / 6 - 100, 180 + 80 * r, 200, 50);
        button->show();
    }
}

void VersionDownloadDialog::hidePage(int column)
{
    for (int id : m_paging[column].shownIds())
        columnGroups[column]->button(id)->hide();
}

void VersionDownloadDialog::slotToLastPage(int column)
{
    // A column with page buttons but no version list has nothing to page.
    if (column < 0 || column >= m_paging.size())
        return;
    hidePage(column);
    m_paging[column].previous();
    layoutPage(column);
}

void VersionDownloadDialog::slotToNextPage(int column)
{
    if (column < 0 || column >= m_paging.size())
        return;
    hidePage(column);
    m_paging[column].next();
    layoutPage(column);
}

void VersionDownloadDialog::acceptDialog()
{
    accept();
}

void VersionDownloadDialog::setVersionButtonsEnabled(bool enabled)
{
    for (QButtonGroup *group : qAsConst(columnGroups)) {
        for (QAbstractButton *button : group->buttons())
            button->setEnabled(enabled);
    }
    m_exitButton->setEnabled(enabled);
}

void VersionDownloadDialog::askDownload(QAbstractButton *button)
{
    setVersionButtonsEnabled(false);
    if (ask(QStringLiteral("是否开始下载该版本?")) == 1) {
        MaintenanceProgressView progress(QStringLiteral("下载中..."), this);
        connect(m_library, &VersionLibrary::downloadProgress, &progress, &MaintenanceProgressView::setProgress);
        progress.show();
        const DownloadOutcome outcome = m_library->downloadVersion(button->text());
        progress.close();
        const bool ok = outcome == DownloadOutcome::Installed || outcome == DownloadOutcome::InstalledWithoutBackup;
        tell(ok ? QStringLiteral("下载成功\n重启后自动更新") : QStringLiteral("下载失败"));
    }
    setVersionButtonsEnabled(true);
}

void VersionDownloadDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBackground(painter, rect());
    const QPixmap title(QStringLiteral("./images/title.png"));
    if (!title.isNull())
        painter.drawPixmap(QRect(0, 0, width(), 60), title);
    painter.setPen(QColor(0, 255, 255));
    painter.setFont(simHei(32));
    painter.drawText(QRect(0, 0, width(), 60), Qt::AlignCenter, QStringLiteral("版本库"));
    const QPixmap line(QStringLiteral("./images/line.png"));
    for (int k = 1; k < columnTitles.size(); ++k) {
        if (!line.isNull())
            painter.drawPixmap(QRect(k * (width() / 3), 170, 10, height() - 260),
                               line.transformed(QTransform().rotate(90)));
    }
    painter.setPen(QColor(255, 255, 0));
    for (int k = 0; k < columnTitles.size(); ++k)
        painter.drawText(QRect(width() / 6 + k * (width() / 3) - 100, 100, 200, 50), Qt::AlignCenter, columnTitles[k]);
}
