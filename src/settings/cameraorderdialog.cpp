#include "settings/cameraorderdialog.h"

#include "foundation/texttable.h"
#include "settings/settingshost.h"
#include "settings/settingsresources.h"
#include "settings/systemparamdialog.h"
#include "widgets/framestyle.h"
#include "widgets/widgetkit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kHeight = 560;
} // namespace

WidgetChangeCamera::WidgetChangeCamera(SettingsHost &host, SystemParamDialog *parent)
    : CComp_DialogFrame(QString::fromUtf8(SettingsResources::kCameraOrderTitle), parent)
    , m_host(host)
    , m_settingsDialog(parent)
    , m_order(host.cameraCount())
{
    const int width = CurrentLanguage == 3 ? 750 : 550;
    QFont font(QStringLiteral("SimHei"));
    font.setPixelSize(32);
    font.setWeight(2);

    auto *rows = new QVBoxLayout(contentWidget());
    const int count = m_order.cameraCount();
    for (int k = 0; k < count; ++k) {
        auto *label = new QLabel(uiText(395).arg(k + 1), contentWidget());
        label->setStyleSheet(QStringLiteral("color:white; font-size:25px;"));
        auto *combo = new ComboBox(this);
        combo->setFixedSize(160, 50);
        for (int i = 0; i < count; ++i)
            combo->addItem(uiText(394).arg(i + 1), i);
        applyComboFont(combo, font);
        applyComboStyle(combo, 50);
        combo->setCurrentIndex(k);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, k](int index) { m_order.setTarget(k, index); });
        auto *row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(combo);
        rows->addLayout(row);
        m_labels.append(label);
        m_combos.append(combo);
    }
    rows->setSpacing(10);
    rows->addStretch();

    // Below the last row, never over a row or the title bar: with many
    // cameras the dialog grows instead.
    m_confirm = new ColorButton(uiText(121), contentWidget(), 0);
    m_confirm->setFixedSize(width - 60, 50);
    rows->addWidget(m_confirm, 0, Qt::AlignHCenter);
    rows->setContentsMargins(20, 10, 20, 10);
    connect(m_confirm, &QPushButton::clicked, this, &WidgetChangeCamera::ConfirmOrder);

    const int height = qMax(kHeight, 60 + 20 + count * 60 + 60);
    setFixedSize(width, height);
    if (parent)
        move(parent->width() / 2 - width / 2, parent->height() / 2 - height / 2);
    applyDialogStyle(this);
    // The frame clears its own area; the rows need the dark page under them.
    contentWidget()->setAttribute(Qt::WA_StyledBackground);
    contentWidget()->setStyleSheet(QStringLiteral("QWidget#contentWgt{background-color:#1E1E1E; border:1px solid #707070;}"));
}

void WidgetChangeCamera::ConfirmOrder()
{
    if (m_order.confirm(m_host, this) == CameraOrderModel::Confirm::Duplicate)
        return;
    if (m_settingsDialog)
        m_settingsDialog->powerOff();
}
