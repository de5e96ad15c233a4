#pragma once
// The version library's dialog: one column of version buttons per folder of
// the update server (three fit), seven to a page with "上一页" and "下一页",
// and "退出". A version button asks, downloads with a progress box and tells
// the outcome. The walk, paging and download are VersionLibrary's; this only
// shows them. v_SelectBox is its own message box.
#include "settings/versionlibrary.h"

#include <QDialog>
#include <QPushButton>
#include <QVector>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QDomElement;

class v_SelectBox : public QDialog
{
    Q_OBJECT
public:
    // kind 0: no button, 1: "确定", 2: "是" and "否".
    v_SelectBox(int x, int y, QWidget *parent, int kind);

    QString text;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    int posX;
    int posY;
    int kind;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class VersionDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    // Fetches and walks the listings before it returns; connected() tells
    // whether the server answered. A library may be given (tests); otherwise
    // one on the installation's server is made.
    explicit VersionDownloadDialog(QWidget *parent = nullptr, VersionLibrary *library = nullptr);

    bool connected() const { return m_library->connected(); }
    VersionLibrary &library() { return *m_library; }
    // The library's walk under the dialog's names.
    QString listingUrl() const { return m_library->listingUrl(); }
    bool parseListing(const QString &text) { return m_library->parseListing(text); }
    void walkListing(const QDomElement &root) { m_library->walkListing(root); }
    static void removeOldBackups(const QString &keep) { VersionLibrary::removeOldBackups(keep); }
    static void removeOldUpdates(const QString &keep) { VersionLibrary::removeOldUpdates(keep); }

    // The dialog's questions and messages; tests answer them at once.
    // ask returns 1 for "是"; tell shows a message and waits for "确定".
    std::function<int(const QString &text)> ask;
    std::function<void(const QString &text)> tell;

    // Column k's version buttons (id = position in the list).
    QList<QAbstractButton *> versionButtons(int column) const;
    QAbstractButton *exitButton() const { return m_exitButton; }
    int currentPage(int column) const;

public slots:
    void slotToLastPage(int column);
    void slotToNextPage(int column);
    void acceptDialog();
    void askDownload(QAbstractButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutPage(int column);
    void hidePage(int column);
    void setVersionButtonsEnabled(bool enabled);
    QPoint boxPosition() const;

    VersionLibrary *m_library;
    // One group of version buttons per column, id = position in its list.
    QVector<QButtonGroup *> columnGroups;
    QVector<VersionPaging> m_paging;
    QStringList columnTitles;
    // "上一页" and "下一页", id = column.
    QButtonGroup *prevButtons;
    QButtonGroup *nextButtons;
    QPushButton *m_exitButton;
};
