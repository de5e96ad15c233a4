#pragma once
// The base of the settings pages: fill the controls from the working copy,
// write them back. A page holds its values in its controls until OK; what
// the values mean and how they are checked lives in SettingsModel.
#include <QString>
#include <QWidget>

class QLabel;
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
