#include "widgets/widgetkit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QListView>

void initTouchKitResources()
{
    static const bool registered = [] {
        // A static library's resources are registered only when asked for.
        Q_INIT_RESOURCE(touchkit);
        return true;
    }();
    (void)registered;
}

ColorButton::ColorButton(const QString &text, QWidget *parent, int colour)
    : QPushButton(parent)
{
    const QString background = colour == 1 ? QStringLiteral("#F24C3F") : QStringLiteral("#2687F2");
    setStyleSheet(QStringLiteral("QPushButton{background-color: %1;border-radius: 4px;opacity:1;font-size: 18px;"
                                 "color: white}QPushButton:pressed{background-color: rgba(38, 135, 242, 0.5);"
                                 "color: white;}")
                      .arg(background));
    setText(text);
}

ColorButton::ColorButton(const QPixmap &picture, QWidget *parent)
    : QPushButton(parent)
{
    if (!picture.isNull()) {
        setIcon(QIcon(picture));
        setIconSize(picture.size());
    }
}

customButton::customButton(QWidget *parent)
    : QPushButton(parent)
{
    setCheckable(true);
    setStyleSheet(QStringLiteral(
        "QPushButton:checked{background-color: #2687F2;border-radius: 4px;opacity:1;font-size: 18px;color: white}"
        "QPushButton:!checked{background-color: #F24C3F;border-radius: 4px;opacity:1;font-size: 18px;color: white}"));
}

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_view(new QListView(this))
{
    initTouchKitResources();
    installEventFilter(this);
    setFocusPolicy(Qt::NoFocus);
    setView(m_view);
}

bool ComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        if (event->type() == QEvent::MouseButtonPress)
            emit clicked();
        else if (event->type() == QEvent::Wheel)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void applyComboFont(ComboBox *combo, const QFont &font)
{
    if (!combo)
        return;
    combo->listView()->setFont(font);
    combo->setFont(font);
}

QString comboStyleSheet(int height)
{
    return QStringLiteral("QComboBox{background-color:white;border-radius:4px;border:none;}"
                          "QComboBox::drop-down{width:30px;height:%1;border-style:none;}"
                          "QComboBox::down-arrow{width:15px;height:12px;image:url(:/down-arrow.png);}")
               .arg(height)
        + QStringLiteral("QComboBox QAbstractItemView::item{height:%1px;background-color: white;}").arg(height)
        + QStringLiteral("QComboBox QAbstractItemView::item:hover{color: black;}")
        + QStringLiteral("QComboBox QAbstractItemView::item:selected{color: black;}")
        + QStringLiteral("QComboBox::tab-bar{border-width:0px;}");
}

void applyComboStyle(QWidget *combo, int height)
{
    if (combo)
        combo->setStyleSheet(comboStyleSheet(height));
}

void setButtonAutoRepeat(QAbstractButton *button)
{
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(300);
    button->setAutoRepeatInterval(50);
}
