#pragma once
// The dark style sheet almost every page applies, the see-through variant of
// the settings dialog over the live camera, the focus-coloured line-edit
// border, the camera selector row of the camera panels and a coloured span.
#include <QString>
#include <QWidget>

class QLineEdit;
class QObject;

// The common dialog style sheet, exactly as every page expects it.
QString dialogStyleSheet();
// widget's style sheet := dialogStyleSheet() followed directly by extra.
void applyDialogStyle(QWidget *widget, const QString &extra = QString());
// Translucent dialog and transparent tab widget, title bar, labels and okBtn.
void applyTabStyle(QWidget *dialog, QWidget *tabWidget);
// "<font style='color:%1;'>%2</font>"
QString colorText(const QString &colour, const QString &text);

// Holder of the line-edit border style: a light border, coloured by index
// (0 to 3) while the edit has the focus.
class C_Type_COM : public QWidget
{
    Q_OBJECT
public:
    explicit C_Type_COM(QWidget *parent = nullptr);
    // An index outside 0 to 3 leaves the style sheet unchanged.
    static void setLineEditStyle(QLineEdit *edit, int colourIndex);

public slots:
    void initForm() {}
};

// One button per camera ("相机%1", ids 0 .. n-1, object names "button%1") and,
// with more than one camera, "所有相机" with kAllCamerasId.
class MultipleBtnGroup : public QWidget
{
    Q_OBJECT
public:
    // The id QButtonGroup gives the first button added without one.
    static constexpr int kAllCamerasId = -2;

    explicit MultipleBtnGroup(int cameraCount, QWidget *parent = nullptr);
};

// Marks camera button n among parent's descendants as the current camera: a
// quarter larger, grey and disabled. No such button: nothing happens.
void disableGroupButton(QObject *parent, int n);
