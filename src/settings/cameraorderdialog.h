#pragma once
// The camera-order dialog: for every screen position, the position the
// camera shown there shall take at the next start. Confirming checks for a
// target chosen twice, stores the serials in the new order and runs the
// settings dialog's power-off sequence (the order takes effect at the next
// start). The order lives in a CameraOrderModel until it is confirmed.
#include "settings/cameraorder.h"
#include "widgets/ccompdialogframe.h"

#include <QList>

class ColorButton;
class ComboBox;
class QLabel;
class SettingsHost;
class SystemParamDialog;

class WidgetChangeCamera : public CComp_DialogFrame
{
    Q_OBJECT
public:
    // parent: the settings dialog, whose power-off sequence follows a
    // confirmation (none without it).
    WidgetChangeCamera(SettingsHost &host, SystemParamDialog *parent);

    CameraOrderModel &orderModel() { return m_order; }
    ComboBox *rowCombo(int row) const { return m_combos.value(row); }
    QLabel *rowLabel(int row) const { return m_labels.value(row); }
    ColorButton *confirmButton() const { return m_confirm; }

public slots:
    void ConfirmOrder();

private:
    SettingsHost &m_host;
    SystemParamDialog *m_settingsDialog;
    CameraOrderModel m_order;
    QList<ComboBox *> m_combos;
    QList<QLabel *> m_labels;
    ColorButton *m_confirm = nullptr;
};
