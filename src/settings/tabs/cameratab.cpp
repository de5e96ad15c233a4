#include "settings/tabs/cameratab.h"

#include "foundation/dialogseam.h"
#include "foundation/texttable.h"
#include "settings/cameraorderdialog.h"
#include "settings/settingshost.h"
#include "settings/settingsmodel.h"
#include "settings/systemparamdialog.h"
#include "widgets/editbox.h"
#include "widgets/widgetkit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString zh(const char *text)
{
    return QString::fromUtf8(text);
}

struct RowLabels
{
    const char *visible;
    const char *thermal;
};
const RowLabels kRowLabels[] = {
    {"曝光时间", "发射率"}, {"增益调节", "反射温度"}, {"清晰度", "大气温度"}, {"真实度", "温度范围"}, {"Gamma", "目标距离"},
};

// Label entries of the switches, in layout order (CameraParamWidget::Switch).
const int kSwitchEntries[] = {388, 337, 270, 271, 519, 200, 196, 197, 198, 199, 390, 391, 397, 520, 570, 582, 583};

const CameraRow kCameraRows[] = {CameraRow::Exposure, CameraRow::Gain, CameraRow::Sharpness, CameraRow::Contrast,
                                 CameraRow::Gamma};

struct ButtonSpec
{
    int entry;
    const char *objectName;
    const char *icon;
};
const ButtonSpec kButtons[] = {
    {526, "pCButtonRestoreDefaultSettings", ":/Resume.png"},
    {500, "pCButtonOpenAutoExposeTime", ":/Exposure.png"},
    {300, "pCButtonShowMode", ":/Display.png"},
    {163, "pCButtonCamera", ":/CameraSwitch.png"},
};
} // namespace

CameraParamWidget::CameraParamWidget(SettingsModel &model, SystemParamDialog *dialog)
    : TabParamWidget(model, dialog), m_dialog(dialog)
{
    m_camera = m_model.startCamera();

    // Heading, buttons with the camera order at their right, the value rows
    // with the mirror flags beside them, then the switches across the page.
    auto *page = new QVBoxLayout(this);
    page->setSpacing(8);
    m_heading = makeSectionHeading(uiText(219), this);
    page->addWidget(m_heading);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(50, 0, 0, 0);
    buttons->setSpacing(20);
    QString style;
    for (const ButtonSpec &spec : kButtons) {
        auto *button = new QPushButton(entryText(spec.entry).simplified(), this);
        button->setObjectName(QLatin1String(spec.objectName));
        button->setFixedHeight(50);
        // Wide enough for either text of the display button.
        button->setText(entryText(299));
        fitButtonWidth(button, 190, 70);
        button->setText(entryText(spec.entry).simplified());
        buttons->addWidget(button);
        style += pageButtonStyle(QLatin1String(spec.objectName), QLatin1String(spec.icon), 40, 20);
    }
    buttons->addSpacing(40);
    m_orderLabel = makePageLabel(uiText(396), this);
    m_orderButton = new ColorButton(zh("排序"), this);
    m_orderButton->setFixedSize(170, 50);
    buttons->addWidget(m_orderLabel);
    buttons->addWidget(m_orderButton);
    buttons->addStretch();
    page->addLayout(buttons);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(40);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(6);
    for (int i = Exposure; i <= Gamma; ++i) {
        m_rows[i] = new EditBox(0, 250, this, zh(kRowLabels[i].visible));
        rows->addWidget(m_rows[i]);
    }
    m_rows[Exposure]->setRange(1, 100);
    m_rows[Gain]->setRange(0, 64);
    m_rows[Sharpness]->setRange(0, 100);
    m_rows[Contrast]->setRange(0, 200);
    m_rows[Speed] = new EditBox(0, 32, this, uiText(244));
    rows->addWidget(m_rows[Speed]);
    fitBoxLabels({m_rows, m_rows + RowCount});
    middle->addLayout(rows);
    auto *mirrors = new QVBoxLayout;
    mirrors->setSpacing(20);
    m_mirrorH = new CheckBox(this, zh("水平镜像"));
    m_mirrorV = new CheckBox(this, zh("垂直镜像"));
    mirrors->addWidget(m_mirrorH);
    mirrors->addWidget(m_mirrorV);
    mirrors->addStretch();
    middle->addLayout(mirrors);
    middle->addStretch();
    page->addLayout(middle);

    m_switchHeading = makeSectionHeading(zh("参数开关"), this);
    page->addWidget(m_switchHeading);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(40, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(8);
    constexpr int kGridRows = 5;
    for (int i = 0; i < SwitchCount; ++i) {
        m_switches[i] = new CheckBox(this, entryText(kSwitchEntries[i]));
        grid->addWidget(m_switches[i], i % kGridRows, i / kGridRows);
    }
    page->addLayout(grid);
    page->addStretch();

    setStyleSheet(style);
    m_showModeButton = button(QStringLiteral("pCButtonShowMode"));

    setRowsForCameraKind();
    for (int i = Exposure; i <= Gamma; ++i) {
        const CameraRow row = kCameraRows[i];
        connect(m_rows[i], &EditBox::valueChanged, this,
                [this, row](int value) { m_model.setCameraValue(m_camera, row, value); });
    }
    connect(m_switches[AutoShading], &QCheckBox::stateChanged, this,
            [this](int state) { m_model.setAutoShading(state == Qt::Checked); });
    connect(m_switches[ColorCamera], &QCheckBox::stateChanged, this,
            [this](int state) { m_model.setColorCamera(m_camera, state == Qt::Checked); });
    connect(m_mirrorH, &QCheckBox::stateChanged, this,
            [this](int state) { m_model.setMirror(m_camera, true, state == Qt::Checked); });
    connect(m_mirrorV, &QCheckBox::stateChanged, this,
            [this](int state) { m_model.setMirror(m_camera, false, state == Qt::Checked); });
    connect(button(QStringLiteral("pCButtonRestoreDefaultSettings")), &QPushButton::clicked, this,
            &CameraParamWidget::RestoreDefaults);
    connect(button(QStringLiteral("pCButtonOpenAutoExposeTime")), &QPushButton::clicked, this,
            &CameraParamWidget::AutoExposeOnce);
    connect(m_showModeButton, &QPushButton::clicked, this, &CameraParamWidget::SlotChangeShowMode);
    connect(button(QStringLiteral("pCButtonCamera")), &QPushButton::clicked, this, &CameraParamWidget::SwitchCamera);
    connect(m_orderButton, &QPushButton::clicked, this, &CameraParamWidget::OpenCameraOrder);

    // Starts from the simple state so that one toggle leaves the full display.
    SlotChangeShowMode();
}

QPushButton *CameraParamWidget::button(const QString &objectName) const
{
    return findChild<QPushButton *>(objectName);
}

void CameraParamWidget::setRowsForCameraKind()
{
    const bool thermal = m_model.host().isThermalCamera(m_camera);
    for (int i = Exposure; i <= Gamma; ++i)
        m_rows[i]->label()->setText(zh(thermal ? kRowLabels[i].thermal : kRowLabels[i].visible));
    m_rows[Contrast]->setRange(0, thermal ? 2 : 200);
    for (int i : {Exposure, Gain, Sharpness, Speed})
        m_rows[i]->setVisible(!thermal);
}

void CameraParamWidget::loadCameraRows()
{
    for (int i = Exposure; i <= Gamma; ++i)
        m_rows[i]->setValue(m_model.cameraValue(m_camera, kCameraRows[i]));
}

void CameraParamWidget::loadCameraSwitches()
{
    const SysParam &p = m_model.working();
    setCheckBoxState(m_mirrorH, p.mirrorH[m_camera]);
    setCheckBoxState(m_mirrorV, p.mirrorV[m_camera]);
    setCheckBoxState(m_switches[ColorCamera], p.colorCamera[m_camera]);
}

void CameraParamWidget::LoadParam()
{
    for (EditBox *row : m_rows)
        row->blockSignals(true);
    loadCameraRows();
    m_rows[Speed]->setValue(m_model.working().grabSpeed);
    for (EditBox *row : m_rows)
        row->blockSignals(false);

    const SysParam &p = m_model.working();
    const int values[SwitchCount] = {p.autoShading,     p.noLensOptimization, 0,
                                     p.grayChannel,     p.externalTrigger,    p.showAllParams,
                                     p.enableDefect,    p.enableSpot,         p.enableIgnore,
                                     p.enablePosition,  p.enableBlackArea,    p.enableWhiteArea,
                                     p.enableSimilarity, p.enableWhiteCount,  p.temperatureAlarm,
                                     p.matchBrightness, p.angleCorrection};
    for (int i = 0; i < SwitchCount; ++i) {
        if (i != ColorCamera)
            setCheckBoxState(m_switches[i], values[i]);
    }
    loadCameraSwitches();
}

void CameraParamWidget::StoreParam()
{
    SysParam &p = m_model.working();
    auto on = [this](int which) { return isCheckBoxChecked(m_switches[which]) ? 1 : 0; };
    p.grabSpeed = m_rows[Speed]->value();
    p.grayChannel = on(GrayChannel);
    p.externalTrigger = on(ExternalTrigger);
    p.autoShading = on(AutoShading);
    p.noLensOptimization = on(NoLensOptimization);
    p.enableDefect = on(EnableDefect);
    p.enableSpot = on(EnableSpot);
    p.enableIgnore = on(EnableIgnore);
    p.enablePosition = on(EnablePosition);
    p.enableWhiteArea = on(EnableWhiteArea);
    p.enableBlackArea = on(EnableBlackArea);
    p.enableWhiteCount = on(EnableWhiteCount);
    p.temperatureAlarm = on(TemperatureAlarm);
    p.enableSimilarity = on(EnableSimilarity);
    p.matchBrightness = on(MatchBrightness);
    p.angleCorrection = on(AngleCorrection);
    if (SettingsModel::detailedParamsForced(p))
        setCheckBoxState(m_switches[ShowAllParams], true);
    p.showAllParams = on(ShowAllParams);
}

void CameraParamWidget::SlotChangeShowMode()
{
    m_simple = !m_simple;
    m_showModeButton->setText(uiText(m_simple ? 299 : 300));
    const bool full = !m_simple;
    m_orderLabel->setVisible(full);
    m_orderButton->setVisible(full);
    m_switchHeading->setVisible(full);
    for (CheckBox *box : m_switches)
        box->setVisible(full);
    m_mirrorH->setVisible(full);
    m_mirrorV->setVisible(full);
    m_heading->setStyleSheet(full ? QStringLiteral("color:#2687F2; font-family:SimHei; font-size:28px;")
                                  : QStringLiteral("color:transparent; font-family:SimHei; font-size:28px;"));
    emit showModeChange(m_simple ? 1 : 0);
}

void CameraParamWidget::SwitchCamera()
{
    m_camera = m_model.nextCamera(m_camera);
    setRowsForCameraKind();
    loadCameraRows();
    loadCameraSwitches();
    update();
}

void CameraParamWidget::RestoreDefaults()
{
    if (DialogSeam::ask(uiText(527), nullptr) != 1)
        return;
    m_model.host().loadCameraDefaults(m_camera);
    loadCameraRows();
    m_rows[Speed]->setValue(m_model.working().grabSpeed);
}

void CameraParamWidget::AutoExposeOnce()
{
    m_model.host().autoAdjustCamera(m_camera);
}

void CameraParamWidget::OpenCameraOrder()
{
    WidgetChangeCamera order(m_model.host(), m_dialog);
    order.exec();
}
