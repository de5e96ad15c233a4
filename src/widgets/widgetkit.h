#pragma once
// The small controls every page shares, so that buttons and drop-down lists
// look and behave the same on the touch panel.
#include <QComboBox>
#include <QFont>
#include <QPixmap>
#include <QPushButton>

class QAbstractButton;
class QListView;

// Registers the pictures of the touch kit (":/down-arrow.png", the check-box
// and calendar arrows). Safe to call more than once.
void initTouchKitResources();

// A flat push button: red for colour 1, blue for any other value; half
// transparent blue while pressed.
class ColorButton : public QPushButton
{
    Q_OBJECT
public:
    ColorButton(const QString &text, QWidget *parent = nullptr, int colour = 0);
    // The main window's zoom and move buttons: the picture is shown as the
    // button's icon, scaled to fit; no style sheet of its own.
    ColorButton(const QPixmap &picture, QWidget *parent = nullptr);
};

// Checkable: blue when checked, red when not.
class customButton : public QPushButton
{
    Q_OBJECT
public:
    explicit customButton(QWidget *parent = nullptr);
};

// A drop-down list that reports every press and never changes its selection
// on the mouse wheel (a finger resting on a list must not change a setting).
class ComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);
    QListView *listView() const { return m_view; }

signals:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QListView *m_view;
};

// Font on the item view first, then on the combo box.
void applyComboFont(ComboBox *combo, const QFont &font);
// The combo style sheet with drop-down button and list rows of height.
void applyComboStyle(QWidget *combo, int height);
QString comboStyleSheet(int height);
// Holding a finger on a step button repeats it: first after 300 ms, then every 50 ms.
void setButtonAutoRepeat(QAbstractButton *button);
