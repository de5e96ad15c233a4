#pragma once
// The frameless frame of the large settings dialogs: a 60-pixel title bar with
// the title on the left and "确定" on the right, over a content widget that a
// subclass fills. The confirm button acts on press, not on release.
#include <QDialog>
#include <QString>

class QHBoxLayout;
class QLabel;
class QPushButton;

class CComp_DialogFrame : public QDialog
{
    Q_OBJECT
public:
    explicit CComp_DialogFrame(const QString &title, QWidget *parent = nullptr);

    QWidget *titleBar() const { return m_titleBar; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QWidget *contentWidget() const { return m_contentWidget; }

public slots:
    virtual void acceptDialog();

protected:
    // Clears the frame's own area: what is seen comes from the children and
    // the style sheet (and, when translucent, the screen behind).
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_titleBar;
    QLabel *m_titleLabel;
    QWidget *m_contentWidget;
    QHBoxLayout *m_titleLayout;
};
