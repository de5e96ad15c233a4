#include "gallery.h"

#include "foundation/texttable.h"
#include "widgets/ccompdialogframe.h"
#include "widgets/edit.h"
#include "widgets/editbox.h"
#include "widgets/framestyle.h"
#include "widgets/inputbox.h"
#include "widgets/keyboards.h"
#include "widgets/periodpicker.h"
#include "widgets/rollingbox.h"
#include "widgets/slider.h"
#include "widgets/timefields.h"
#include "widgets/widgetkit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QLabel *caption(const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:18px;background-color: transparent;"));
    label->move(at);
    label->adjustSize();
    return label;
}

// A dialog shown inside the gallery as a plain child, as it looks on screen.
template <typename Dialog>
Dialog *embed(Dialog *dialog, QPoint at)
{
    dialog->setWindowFlags(Qt::Widget);
    dialog->move(at);
    return dialog;
}
} // namespace

QString Gallery::text(const char *chinese, const char *english) const
{
    return QString::fromUtf8(CurrentLanguage == 0 || CurrentLanguage == 2 ? chinese : english);
}

Gallery::Gallery(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("widgetgallery"));
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(QStringLiteral("#262E34")));
    setPalette(pal);
    setAutoFillBackground(true);

    // The left panel looks like a settings page: the common dialog style.
    auto *panel = new QWidget(this);
    panel->setGeometry(0, 0, 1020, 1080);
    applyDialogStyle(panel);

    auto *title = new QLabel(text("触摸控件一览", "Touch widget kit"), panel);
    title->setGeometry(20, 8, 600, 40);

    m_delayBox = new EditBox(0, 999, panel, text("延时", "Delay"), text("秒", "s"), 2, 10);
    m_delayBox->move(0, 55);
    m_delayBox->setValue(15);
    auto *gainBox = new EditBox(0, 255, panel, text("增益", "Gain"));
    gainBox->move(0, 115);
    gainBox->setValue(128);
    auto *sleepBox = new EditBox(30, 9999, panel, text("息屏", "Sleep"), text("秒", "s"));
    sleepBox->setAllowZero(true);
    sleepBox->move(0, 175);
    sleepBox->setValue(0);

    auto *slider = new Slider(0, 255, 1, 96, panel, text("灵敏度", "Level"));
    slider->setGeometry(10, 240, 1000, 60);

    auto *enable = new CheckBox(panel, text("启用", "Enable"));
    enable->setGeometry(20, 315, 140, 50);
    setCheckBoxState(enable, true);
    auto *alarm = new CheckBox(panel, text("报警", "Alarm"));
    alarm->setGeometry(160, 315, 140, 50);
    auto *combo = new ComboBox(panel);
    combo->addItems({text("标准机", "Standard"), text("双色机", "Two-colour"), text("转盘机", "Turntable")});
    applyComboStyle(combo, 50);
    applyComboFont(combo, QFont(QStringLiteral("SimHei"), 17));
    combo->setGeometry(310, 315, 190, 50);
    auto *ok = new ColorButton(text("确定", "OK"), panel);
    ok->setGeometry(515, 315, 110, 50);
    auto *stop = new ColorButton(text("停止", "Stop"), panel, 1);
    stop->setGeometry(635, 315, 110, 50);
    auto *automatic = new customButton(panel);
    automatic->setText(text("自动", "Auto"));
    automatic->setChecked(true);
    automatic->setGeometry(755, 315, 110, 50);
    auto *manual = new customButton(panel);
    manual->setText(text("手动", "Manual"));
    manual->setGeometry(875, 315, 120, 50);

    caption(text("数值", "Number"), panel, QPoint(20, 398));
    auto *number = new Edit(EditIntegerValidator, panel);
    number->setGeometry(90, 385, 150, 50);
    number->setFont(QFont(QStringLiteral("SimHei"), 20));
    number->minValue = 0;
    number->maxValue = 500;
    setEditNumber(number, 250);
    caption(text("文字", "Text"), panel, QPoint(265, 398));
    m_textEdit = new Edit(EditFullKeyboard | EditTextEntry, panel);
    m_textEdit->setGeometry(335, 385, 200, 50);
    m_textEdit->setFont(QFont(QStringLiteral("SimHei"), 20));
    m_textEdit->setText(QStringLiteral("group_A1"));
    caption(text("边框", "Border"), panel, QPoint(560, 398));
    auto *bordered = new QLineEdit(panel);
    bordered->setGeometry(630, 385, 200, 50);
    C_Type_COM::setLineEditStyle(bordered, 2);
    bordered->setText(QStringLiteral("192.168.1.10"));

    auto *cameras = new MultipleBtnGroup(4, panel);
    cameras->move(20, 455);
    disableGroupButton(cameras, 1);
    m_period = new FromTimeToTime(panel);
    m_period->move(500, 460);
    // The page style's 20-pixel edit font would not fit the period texts.
    m_period->setStyleSheet(m_period->styleSheet() + QStringLiteral("QLineEdit{font-size:14px;}"));
    const QDateTime now = QDateTime::currentDateTime();
    m_period->setStartTime(QDateTime(now.date().addDays(-1), QTime(8, 0, 0)));
    m_period->setEndTime(QDateTime(now.date(), QTime(8, 0, 0)));

    auto *characters = new NumCharInput(panel);
    characters->setObjectName(QStringLiteral("galleryCharacters"));
    characters->move(20, 530);
    characters->show();
    auto *keypad = new NumberKeyPad(panel);
    keypad->setAttribute(Qt::WA_DeleteOnClose, false);
    keypad->move(20, 840);
    keypad->show();
    auto *pad = new NumberInput(panel);
    pad->move(470, 840);
    pad->show();

    // The pickers, each as it opens.
    auto *picker = embed(new DateTimeWidget(this), QPoint(1040, 10));
    picker->fromCalendar()->selectDate(now.date().addDays(-1));
    picker->addFromDate(now.date().addDays(-1));
    picker->startTimeField()->addTime(QTime(8, 0, 0));
    picker->toCalendar()->selectDate(now.date());
    picker->addToDate(now.date());
    picker->endTimeField()->addTime(QTime(8, 0, 0));
    m_timeField = picker->startTimeField();
    embed(new modifyTimeWidget(this), QPoint(1040, 580));
    auto *roller = embed(new _RollingTime(this), QPoint(1490, 580));
    roller->hours()->setValue(8);
    roller->minutes()->setValue(30);
    roller->seconds()->setValue(0);
    roller->adjustSize();

    auto *hint = new QLabel(QStringLiteral("--open keypad | keyboard | picker\n| roller | password | frame"), this);
    hint->setStyleSheet(QStringLiteral("color:#9E9E9E;font-size:16px;"));
    hint->move(1490, 900);
    hint->adjustSize();
}

void Gallery::tapEdit(Edit *edit)
{
    edit->setFocus(Qt::MouseFocusReason);
    if (!edit->hasFocus()) {
        // No window manager activated the window: deliver the focus ourselves.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(edit, &focusIn);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &release);
}

bool Gallery::open(const QString &name)
{
    if (name == QLatin1String("keypad")) {
        tapEdit(m_delayBox->edit());
        return true;
    }
    if (name == QLatin1String("keyboard")) {
        if (QWidget *shown = findChild<QWidget *>(QStringLiteral("galleryCharacters")))
            shown->hide();
        tapEdit(m_textEdit);
        return true;
    }
    if (name == QLatin1String("roller")) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_timeField, &press);
        return true;
    }
    if (name == QLatin1String("picker")) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_period, &press);
        return true;
    }
    if (name == QLatin1String("password")) {
        inputbox box(EditIntegerValidator);
        QTimer::singleShot(50, &box, [&box, this] { tapEdit(box.entry()); });
        box.exec();
        return true;
    }
    if (name == QLatin1String("frame")) {
        CComp_DialogFrame frame(text("系统设置", "Settings"));
        applyDialogStyle(&frame);
        frame.setGeometry(460, 140, 1000, 800);
        auto *layout = new QVBoxLayout(frame.contentWidget());
        auto *delay = new EditBox(0, 999, frame.contentWidget(), text("延时", "Delay"), text("秒", "s"), 2, 10);
        delay->setValue(25);
        layout->addWidget(delay);
        auto *count = new EditBox(1, 100, frame.contentWidget(), text("次数", "Count"));
        count->setValue(3);
        layout->addWidget(count);
        layout->addWidget(new CheckBox(frame.contentWidget(), text("密码保护", "Password")));
        layout->addStretch();
        frame.exec();
        return true;
    }
    return false;
}
