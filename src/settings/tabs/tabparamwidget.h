#pragma once
// The base of the settings pages: fill the controls from the working copy,
// write them back. A page holds its values in its controls until OK; what
// the values mean and how they are checked lives in SettingsModel.
#include <QList>
#include <QString>
#include <QWidget>

class EditBox;
class QLabel;
class QLayout;
class QPushButton;
class SettingsModel;

class TabParamWidget : public QWidget
{
    Q_OBJECT
public:
    TabParamWidget(SettingsModel &model, QWidget *parent);

    virtual void LoadParam() = 0;
    virtual void StoreParam() = 0;

protected:
    SettingsModel &m_model;
};

// A section heading: "· " and the text, blue, 50 pixels high.
QLabel *makeSectionHeading(const QString &text, QWidget *parent);
// A plain label of the pages (white, SimHei 25).
QLabel *makePageLabel(const QString &text, QWidget *parent, int width = 0, int height = 50);
// Button style of the pages: blue with white 24-pixel text; icon at the left.
QString pageButtonStyle(const QString &objectName, const QString &icon, int paddingLeft, int paddingRight);
// The labels of a page's value boxes one width, wide enough for the longest
// text in the current language (the kit's 120 pixels cut longer ones).
void fitBoxLabels(const QList<EditBox *> &boxes);
// Text entry e in the current language, or in Simplified Chinese where the
// table has no text for that language (a label must never be empty).
QString entryText(int entry);
// The page's own layout: the left and right columns 20 pixels apart, the
// free width after them.
void layOutColumns(QWidget *page, QLayout *left, QLayout *right);
// Widens a page button from minWidth to what its text (24-pixel, every line)
// and padding need.
void fitButtonWidth(QPushButton *button, int minWidth, int padding);
