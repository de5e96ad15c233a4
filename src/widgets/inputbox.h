#pragma once
// The password prompt: the user password of the settings gives access level
// 1, the service access code level 2, a wrong entry level 0 (and the prompt
// stays open for another try). Cancel leaves the level as it was. The level
// goes to widgetHost().setAccessLevel. GUI thread only.
#include <QDateTime>
#include <QDialog>
#include <functional>

class Edit;
class okbtn;
class cancelbtn;

// The service access code as it must be typed: "5927", followed directly by
// the local "MMddhh" of now when password protection is on.
QString serviceCodeText(bool passwordEnabled, const QDateTime &now);
// The access level an entry earns: 2 for the service code (compared first),
// 1 for the user password (whole text, case-sensitive), 0 otherwise. Texts
// are compared, never numbers, so a code longer than an int still matches.
int passwordLevel(const QString &entry, bool passwordEnabled, const QString &userPassword, const QDateTime &now);

class inputbox : public QDialog
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    // flags are the entry's EditFlags (4 is added); parent may be null.
    explicit inputbox(int flags, QWidget *parent = nullptr);
    ~inputbox() override;

    Edit *entry() const { return m_entry; }
    okbtn *okButton() const { return m_okButton; }
    cancelbtn *cancelButton() const { return m_cancelButton; }

    // The clock the service code's time part is taken from (tests fix it).
    // Returns the clock installed before; an empty clock restores the local time.
    static Clock setClock(Clock clock);

public slots:
    void accept() override;
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Edit *m_entry;
    okbtn *m_okButton;
    cancelbtn *m_cancelButton;
};
