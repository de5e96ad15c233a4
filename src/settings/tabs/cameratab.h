#pragma once
// The camera page: one camera's image values at a time, sent to its live
// driver the moment they change, the acquisition speed, the camera and
// algorithm switches, the mirror flags, the buttons (defaults, one-shot
// exposure, simple display, next camera) and the camera-order dialog.
#include "settings/tabs/tabparamwidget.h"

class CheckBox;
class ColorButton;
class EditBox;
class QLabel;
class QPushButton;
class SystemParamDialog;

class CameraParamWidget : public TabParamWidget
{
    Q_OBJECT
public:
    CameraParamWidget(SettingsModel &model, SystemParamDialog *dialog);

    void LoadParam() override;
    void StoreParam() override;

    enum Row { Exposure, Gain, Sharpness, Contrast, Gamma, Speed, RowCount };
    enum Switch {
        AutoShading, NoLensOptimization, ColorCamera, GrayChannel, ExternalTrigger, ShowAllParams, EnableDefect,
        EnableSpot, EnableIgnore, EnablePosition, EnableBlackArea, EnableWhiteArea, EnableSimilarity,
        EnableWhiteCount, TemperatureAlarm, MatchBrightness, AngleCorrection, SwitchCount
    };
    int currentCamera() const { return m_camera; }
    bool simpleDisplay() const { return m_simple; }
    EditBox *row(int which) const { return m_rows[which]; }
    CheckBox *checkBox(int which) const { return m_switches[which]; }
    CheckBox *mirrorBox(bool horizontal) const { return horizontal ? m_mirrorH : m_mirrorV; }
    QPushButton *button(const QString &objectName) const;
    QPushButton *orderButton() const { return m_orderButton; }

signals:
    void showModeChange(int mode);

public slots:
    void SlotChangeShowMode();
    void SwitchCamera();
    void RestoreDefaults();
    void AutoExposeOnce();
    void OpenCameraOrder();

private:
    void setRowsForCameraKind();
    void loadCameraRows();
    void loadCameraSwitches();

    SystemParamDialog *m_dialog;
    int m_camera = 0;
    bool m_simple = true;
    QLabel *m_heading = nullptr;
    QLabel *m_switchHeading = nullptr;
    QLabel *m_orderLabel = nullptr;
    QPushButton *m_orderButton = nullptr;
    QPushButton *m_showModeButton = nullptr;
    EditBox *m_rows[RowCount] = {};
    CheckBox *m_switches[SwitchCount] = {};
    CheckBox *m_mirrorH = nullptr;
    CheckBox *m_mirrorV = nullptr;
};
