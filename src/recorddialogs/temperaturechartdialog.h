#pragma once
// The temperature chart dialog: the trend plot of the temperature regions
// live (a 15-minute window moving with the clock), paused, or for a searched
// period; the camera, position and region filter; the periodic-recording
// interval; the export. Non-modal, made once and kept. GUI thread.
#include "records/resultdatabase.h"

#include <QDialog>

class ComboBox;
class Edit;
class FromTimeToTime;
class mCustomPlot;
class QCheckBox;
class QPushButton;
class TemperatureChartData;
class tipbox;

class TemperatureChartWidget : public QDialog
{
    Q_OBJECT
public:
    explicit TemperatureChartWidget(QWidget *parent = nullptr, TemperatureChartData *data = nullptr,
                                    int cameraCount = 1);

    // Live view from the last 15 minutes; called before every show.
    void startRealTime();

    ComboBox *cameraCombo() const { return m_camera; }
    ComboBox *detectCombo() const { return m_detect; }
    ComboBox *regionCombo() const { return m_region; }
    FromTimeToTime *periodField() const { return m_period; }
    mCustomPlot *trendPlot() const { return m_plot; }
    tipbox *loadingBox() const { return m_loading; }
    Edit *minutesEdit() const { return m_minutes; }
    QCheckBox *periodicCheck() const { return m_periodic; }
    QPushButton *searchButton() const { return m_searchButton; }
    QPushButton *exportButton() const { return m_exportButton; }
    QPushButton *closeButton() const { return m_closeButton; }

public slots:
    void comboxChange(int index);
    void finishSearch();
    void finishExport();
    void startSearch();
    void startExport();
    void closeDialog();
    void minutesChanged();

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildFilterBar(int cameraCount);
    ResultQuery filters() const;
    void exportFailed(const QString &why);

    TemperatureChartData *m_data;
    ComboBox *m_camera = nullptr;
    ComboBox *m_detect = nullptr;
    ComboBox *m_region = nullptr;
    FromTimeToTime *m_period = nullptr;
    mCustomPlot *m_plot = nullptr;
    tipbox *m_loading = nullptr;
    Edit *m_minutes = nullptr;
    QCheckBox *m_periodic = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QDateTime m_searchFrom;
    QDateTime m_searchTo;
    bool m_exportPending = false;
};

// The dialog of the main window, made on first use.
extern TemperatureChartWidget *gTemperatureChartWidget;
