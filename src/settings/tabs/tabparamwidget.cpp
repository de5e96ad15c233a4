#include "settings/tabs/tabparamwidget.h"

#include "foundation/texttable.h"
#include "widgets/editbox.h"

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TabParamWidget::TabParamWidget(SettingsModel &model, QWidget *parent) : QWidget(parent), m_model(model) {}

QLabel *makeSectionHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("· ") + text, parent);
    label->setFixedHeight(50);
    label->setStyleSheet(QStringLiteral("color:#2687F2; font-family:SimHei; font-size:28px;"));
    return label;
}

QLabel *makePageLabel(const QString &text, QWidget *parent, int width, int height)
{
    auto *label = new QLabel(text, parent);
    if (width > 0)
        label->setFixedWidth(width);
    label->setFixedHeight(height);
    label->setStyleSheet(QStringLiteral("color:white; font-family:SimHei; font-size:25px;"));
    return label;
}

QString pageButtonStyle(const QString &objectName, const QString &icon, int paddingLeft, int paddingRight)
{
    // Icons are optional pictures of the installation; a missing one leaves
    // the text alone instead of a broken image.
    const QString iconRule = QFile::exists(icon)
                                 ? QStringLiteral(" qproperty-icon:url(%1); qproperty-iconSize:28px 28px;").arg(icon)
                                 : QString();
    return QStringLiteral("QPushButton#%1{background-color:#2687F2; color:white; font-size:24px; border:none;"
                          " text-align:left; padding-left:%2px; padding-right:%3px;%4}"
                          "QPushButton#%1:pressed{background-color:rgba(38,135,242,0.5);}")
        .arg(objectName)
        .arg(paddingLeft)
        .arg(paddingRight)
        .arg(iconRule);
}

void fitBoxLabels(const QList<EditBox *> &boxes)
{
    int width = 120;
    for (EditBox *box : boxes) {
        const QLabel *label = box->label();
        // The dialog's style sheet draws labels at 26 pixels; it is applied
        // after the pages are built.
        QFont font = label->font();
        font.setPixelSize(26);
        width = qMax(width, QFontMetrics(font).horizontalAdvance(label->text()) + 12);
    }
    for (EditBox *box : boxes)
        box->label()->setFixedWidth(width);
}

QString entryText(int entry)
{
    const QString text = uiText(entry);
    return text.trimmed().isEmpty() ? uiText(entry, 0) : text;
}

void fitButtonWidth(QPushButton *button, int minWidth, int padding)
{
    QFont font = button->font();
    font.setPixelSize(24);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : button->text().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line.trimmed()));
    button->setFixedWidth(qMax(minWidth, widest + padding));
}

void layOutColumns(QWidget *page, QLayout *left, QLayout *right)
{
    auto *columns = new QHBoxLayout(page);
    columns->setSpacing(20);
    columns->addLayout(left);
    columns->addLayout(right);
    columns->addStretch();
}
