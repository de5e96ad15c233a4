#pragma once
// The message dialog: 600 x 420, centred on the screen, closed by the red
// button in the title bar. exec() for a message the operator must see, show()
// for a notice that must not block.
#include <QDialog>
#include <QString>

class QPushButton;

class Warnbox : public QDialog
{
    Q_OBJECT
public:
    explicit Warnbox(QWidget *parent = nullptr);

    // Drawn at the next paint; a box already on screen keeps its old text
    // until then.
    void setText(const QString &text);
    QString text() const { return m_text; }
    QPushButton *closeButton() const { return m_closeButton; }

public slots:
    virtual void acceptDialog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QPushButton *m_closeButton;
};
