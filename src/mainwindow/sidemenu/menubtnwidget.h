#pragma once
// The side column of the main window: the main menu (logo, settings, region
// settings, statistics, temperature chart, the two manual captures) and, in
// its place while regions are edited or an NG alarm stands, the editor
// page. It only switches pages and forwards clicks; the main window's slots
// do the checks. GUI thread only.
#include <QImage>
#include <QList>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class QStackedWidget;
class QToolButton;

class Main_MenuBtnWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Main_MenuBtnWidget(QWidget *parent = nullptr);

    QPushButton *logoButton() const { return m_logo; }

signals:
    void systemParaClicked();
    void adjustAreaClicked();
    void statisticsClicked();
    void temperatureChartClicked();
    // 1 cavity, 0 product.
    void manualTrigClicked(int position);

protected:
    // The logo is read again on every show, so a replaced file shows at once.
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Each caption in the largest letters that fit the button's width.
    void fitCaptions();
    // The logo read at the last show, stretched over its button.
    void fitLogo();

    QPushButton *m_logo;
    QImage m_logoImage;
    QList<QToolButton *> m_buttons;
    QStringList m_captions;
};

class MenuBtnWidget : public QWidget
{
    Q_OBJECT
public:
    // editorPage: the region editor's page (null: an empty page stands in).
    explicit MenuBtnWidget(QWidget *parent = nullptr, QWidget *editorPage = nullptr);

    Main_MenuBtnWidget *mainPage() const { return m_main; }
    QWidget *editorPage() const { return m_editor; }
    QStackedWidget *stack() const { return m_stack; }
    // View mode 0: main page; 2 and 3: editor page; others keep the page.
    void showPage(int viewMode);

private:
    QStackedWidget *m_stack;
    Main_MenuBtnWidget *m_main;
    QWidget *m_editor;
};
