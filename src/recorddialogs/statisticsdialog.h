#pragma once
// The production statistics dialog: for a camera, detection position and
// region (or all) and a period, the number of machine cycles, NG cycles,
// the NG rate and the histogram of OK and NG cycles per time bucket; live on
// today's results, or for a searched period read by the reader thread. It
// computes nothing itself: the figures come from the result database
// (TemperatureChartData and its HistoryReads). GUI thread.
#include "records/resultdatabase.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class ComboBox;
class FromTimeToTime;
class Histogram;
class QLabel;
class QStackedWidget;
class QTimer;
class TemperatureChartData;
class tipbox;

class CameraStatisticsWidget : public QWidget
{
    Q_OBJECT
public:
    CameraStatisticsWidget(TemperatureChartData *data, QWidget *parent = nullptr);

    Histogram *histogram() const { return m_histogram; }
    QLabel *totalCount() const { return m_totalCount; }
    QLabel *totalNGCount() const { return m_totalNGCount; }
    QLabel *totalNGRate() const { return m_totalNGRate; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Histogram *m_histogram;
    QLabel *m_totalCount;
    QLabel *m_totalNGCount;
    QLabel *m_totalNGRate;
};

class StatisticsWidget : public QDialog
{
    Q_OBJECT
public:
    // cameraCount: camera entries of the camera filter (the cameras opened).
    explicit StatisticsWidget(QWidget *parent = nullptr, TemperatureChartData *data = nullptr, int cameraCount = 1);

    // Live mode on today's results, all filters on "全部", the period
    // field's texts empty. Called before every exec().
    void resetToToday();

    ComboBox *cameraCombo() const { return m_camera; }
    ComboBox *detectCombo() const { return m_detect; }
    ComboBox *regionCombo() const { return m_region; }
    FromTimeToTime *periodField() const { return m_period; }
    CameraStatisticsWidget *page() const { return m_page; }
    tipbox *loadingBox() const { return m_loading; }
    QWidget *searchButton() const { return m_searchButton; }
    QWidget *exportButton() const { return m_exportButton; }
    QWidget *closeButton() const { return m_closeButton; }

    // Live mode: counts again with the current filters, so cycles run while
    // the dialog is open show up (shortly after each stored run).
    void refreshLive();

public slots:
    void changeLeftInfo();
    void comboxChange(int index);
    void finishSearch();
    void startSearch();
    void startExport();
    void closeDialog();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *buildFilterBar();
    ResultQuery filters() const;
    void exportFailed(const QString &why);

    TemperatureChartData *m_data;
    QStackedWidget *m_stack;
    ComboBox *m_camera;
    ComboBox *m_detect;
    ComboBox *m_region;
    FromTimeToTime *m_period;
    CameraStatisticsWidget *m_page;
    tipbox *m_loading;
    QWidget *m_searchButton = nullptr;
    QWidget *m_exportButton = nullptr;
    QWidget *m_closeButton = nullptr;
    // An export started here has not ended yet.
    bool m_exportPending = false;
    QTimer *m_liveTimer = nullptr;
};

// The dialog of the main window, made on first use.
extern StatisticsWidget *gStatisticsWidget;

// Registers the records pictures (":/Statistics.png", ":/TemperatureChart").
// Safe to call more than once.
void initRecordsResources();

// The side menu's checks before the statistics or the temperature dialog
// opens: the feature switch (else disabledText), then today's first read
// (else "数据还未加载完成.."). Shows the refusal; true when the dialog may open.
bool recordsDialogMayOpen(bool enabled, const QString &disabledText, const TemperatureChartData &data,
                          QWidget *parent);
