#pragma once
// The question dialog: OK (exec() returns 1) and Cancel (0), or OK alone, or
// no button at all; centred on the screen at the size the caller asks for.
#include <QDialog>
#include <QString>

class okbtn;
class cancelbtn;

class tipbox : public QDialog
{
    Q_OBJECT
public:
    // buttons: 0 none, 1 OK, 2 OK and Cancel (any other non-zero: OK alone).
    tipbox(int buttons, QWidget *parent, int width, int height);

    void setText(const QString &text);
    QString text() const { return m_text; }

public slots:
    virtual void acceptDialog();
    virtual void rejectDialog();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
