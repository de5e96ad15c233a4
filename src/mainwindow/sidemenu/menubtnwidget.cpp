#include "mainwindow/sidemenu/menubtnwidget.h"

#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/resources/screenresources.h"
#include "widgets/framestyle.h"
#include "widgets/screenfit.h"

#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char *const kLogoFile = "./logo/logo.png";

QString menuStyle()
{
    return QStringLiteral(
        "Main_MenuBtnWidget{background-color:#353D45;}"
        "QPushButton#pBtnLogo{background-color:#262E34;border:none;}"
        "QToolButton{font-size:16px;color:white;background-color:#4F5963;border:none;padding:0px;}"
        "QToolButton:pressed{background-color:#2687F2;}");
}

} // namespace

Main_MenuBtnWidget::Main_MenuBtnWidget(QWidget *parent) : QWidget(parent)
{
    initScreenResources();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(1);
    m_logo = new QPushButton(this);
    m_logo->setObjectName(QStringLiteral("pBtnLogo"));
    m_logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_logo->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_logo);
    struct Entry { const char *name; const char *text; const char *icon; };
    const Entry entries[] = {
        {"pBtnSetSystem", "系统参数", ":/SetSystem.png"},
        {"pBtnSetROI", "区域设置", ":/SetROI.png"},
        {"pBtnStatistics", "生产统计", ":/Statistics.png"},
        {"pBtnTemperatureChart", "温度波形图", ":/TemperatureChart.png"},
        {"pBtnCavityManual", "模腔手动抓拍", ":/CavityManual.png"},
        {"pBtnProductManual", "成品手动抓拍", ":/ProductManual.png"},
    };
    QList<QToolButton *> &buttons = m_buttons;
    for (const Entry &entry : entries) {
        // Icon above, text below: a tool button lays them out that way.
        auto *button = new QToolButton(this);
        button->setText(QString::fromUtf8(entry.text));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setObjectName(QString::fromUtf8(entry.name));
        button->setMinimumHeight(150);
        button->setIcon(QIcon(QString::fromUtf8(entry.icon)));
        button->setIconSize(QSize(60, 60));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        buttons << button;
        m_captions << button->text();
    }
    connect(buttons[0], &QToolButton::clicked, this, &Main_MenuBtnWidget::systemParaClicked);
    connect(buttons[1], &QToolButton::clicked, this, &Main_MenuBtnWidget::adjustAreaClicked);
    connect(buttons[2], &QToolButton::clicked, this, &Main_MenuBtnWidget::statisticsClicked);
    connect(buttons[3], &QToolButton::clicked, this, &Main_MenuBtnWidget::temperatureChartClicked);
    connect(buttons[4], &QToolButton::clicked, this, [this] { emit manualTrigClicked(1); });
    connect(buttons[5], &QToolButton::clicked, this, [this] { emit manualTrigClicked(0); });
    applyDialogStyle(this, menuStyle());
    setAttribute(Qt::WA_StyledBackground, true);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
}

void Main_MenuBtnWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_logoImage = QImage(QString::fromUtf8(kLogoFile));
    fitLogo();
    update();
}

void Main_MenuBtnWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitCaptions();
    // The window may take its final size after the first show (full
    // screen): the logo follows its strip instead of keeping the first size.
    if (isVisible())
        fitLogo();
}

void Main_MenuBtnWidget::fitLogo()
{
    const QSize size = m_logo->size();
    if (m_logoImage.isNull() || size.isEmpty()) {
        m_logo->setIcon(QIcon());
        return;
    }
    m_logo->setIcon(QIcon(QPixmap::fromImage(m_logoImage.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation))));
    m_logo->setIconSize(size);
}

void Main_MenuBtnWidget::fitCaptions()
{
    constexpr int kSlack = 8;
    for (int i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        const QFont base = button->font();
        const CaptionFit fit = fitCaption(
            m_captions[i], button->width() - kSlack, {16, 15, 14, 13, 12}, [&base](const QString &text, int px) {
                QFont font = base;
                font.setPixelSize(px);
                return QFontMetrics(font).horizontalAdvance(text);
            });
        button->setText(fit.text);
        // 16 pixels is the menu's own size.
        const QString size = fit.pixelSize == 16 ? QString() : QStringLiteral("font-size:%1px;").arg(fit.pixelSize);
        if (button->styleSheet() != size)
            button->setStyleSheet(size);
    }
}

MenuBtnWidget::MenuBtnWidget(QWidget *parent, QWidget *editorPage) : QWidget(parent)
{
    setFixedWidth(100);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_main = new Main_MenuBtnWidget();
    m_main->setObjectName(QStringLiteral("_Main_MenuBtn"));
    m_editor = editorPage ? editorPage : new QWidget();
    m_editor->setObjectName(QStringLiteral("_DrawROI_MenuBtn"));
    m_stack->addWidget(m_main);
    m_stack->addWidget(m_editor);
    m_stack->setCurrentIndex(0);
}

void MenuBtnWidget::showPage(int viewMode)
{
    if (viewMode == ViewNormal)
        m_stack->setCurrentIndex(0);
    else if (viewMode == ViewNgAlarm || viewMode == ViewEditing)
        m_stack->setCurrentIndex(1);
    update();
}
