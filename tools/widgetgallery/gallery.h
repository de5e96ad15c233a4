#pragma once
// The gallery screen: every widget of the touch kit laid out on 1920 x 1080,
// and the actions that open a popup as an operator's tap would.
#include <QString>
#include <QWidget>

class Edit;
class EditBox;
class FromTimeToTime;

class Gallery : public QWidget
{
    Q_OBJECT
public:
    explicit Gallery(QWidget *parent = nullptr);

    // Opens what name says ("keypad", "keyboard", "picker", "roller",
    // "password", "frame"); false for an unknown name. Popups that run
    // modally block until closed.
    bool open(const QString &name);

private:
    QString text(const char *chinese, const char *english) const;
    void tapEdit(Edit *edit);

    EditBox *m_delayBox = nullptr;
    Edit *m_textEdit = nullptr;
    FromTimeToTime *m_period = nullptr;
    class _EditDateTime *m_timeField = nullptr;
};
