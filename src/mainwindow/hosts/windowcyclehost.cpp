#include "mainwindow/hosts/windowcyclehost.h"

#include "foundation/dialogseam.h"
#include "foundation/systemhelpers.h"
#include "machine/modbusserver.h"
#include "mainwindow/cameras/cameraserials.h"
#include "mainwindow/cameras/camerawgtbox.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/imagepickform.h"
#include "mainwindow/mojuwizard.h"
#include "mainwindow/operator/operatoractions.h"
#include "mainwindow/windowglobals.h"
#include "records/imagehandover.h"
#include "records/modbuslink.h"
#include "records/productionday.h"
#include "records/temperaturechartdata.h"
#include "widgets/warnbox.h"

void WindowCycleHost::insertRecord(const QString &text)
{
    w.InsertRecord(text);
}

void WindowCycleHost::checkProductionDay()
{
    if (gStatisticsData)
        gStatisticsData->checkDayChange();
}

void WindowCycleHost::setRecordCycleStart(const QDateTime &start)
{
    TemperatureChartData::instance()->currentRecord.roundstart = start;
}

void WindowCycleHost::setRecordCamera(int camera)
{
    TemperatureChartData::instance()->currentRecord.cameraIndex = camera;
}

DetectHost *WindowCycleHost::detectHost()
{
    return &w;
}

void WindowCycleHost::addStatistics(int hour, bool ok, int camera, int position)
{
    if (gStatisticsData)
        gStatisticsData->addResult(hour, ok, camera, position);
}

void WindowCycleHost::countWrite()
{
    w.CountWrite();
}

void WindowCycleHost::publishCounters()
{
    w.PublishCounters();
}

void WindowCycleHost::clearModbusValues()
{
    if (w.modbusLink())
        w.modbusLink()->clearModbusValues();
}

void WindowCycleHost::publishModbusValues()
{
    w.PublishModbusValues();
}

void WindowCycleHost::setRegister(int index, quint16 value)
{
    if (w.modbus())
        w.modbus()->setReadData(index, value);
}

void WindowCycleHost::handOverPictures(int camera, int position, bool ng, bool ok)
{
    ImageHandover::markPending(camera, position, ng, ok);
}

int WindowCycleHost::checkOperatorLevel()
{
    return w.CheckOperatorLevel();
}

bool WindowCycleHost::askPassword()
{
    const int before = w.accessLevel();
    w.setAccessLevel(0);
    OperatorActions::runPasswordPrompt();
    const bool accepted = w.accessLevel() > 0;
    if (!accepted)
        w.setAccessLevel(before);
    return accepted;
}

int WindowCycleHost::ask(const QString &text)
{
    return DialogSeam::ask(text, &w);
}

void WindowCycleHost::setBacklight(bool on)
{
    ::setBacklight(on);
}

void WindowCycleHost::saveCameraSerials()
{
    const QList<QByteArray> serials = w.cameraBox() ? w.cameraBox()->serialTexts() : QList<QByteArray>();
    ::saveCameraSerials(false, serials, [this](const QString &text) { w.InsertRecord(text); });
}

void WindowCycleHost::showWarning(const QString &text)
{
    DialogSeam::warn(text, &w);
}

void WindowCycleHost::showNotice(const QString &text)
{
    if (!gInitBox)
        return;
    if (gInitBox->text() != text) {
        gInitBox->setText(text);
        gInitBox->update();
        m_noticeRaised = false;
    }
    if (!gInitBox->isVisible()) {
        gInitBox->show();
        m_noticeRaised = false;
    }
    // Once above the full-screen window (which may be shown after the
    // notice), not at every tick over the dialogs the operator opens.
    if (!m_noticeRaised && w.isVisible()) {
        gInitBox->raise();
        m_noticeRaised = true;
    }
}

void WindowCycleHost::hideNotice()
{
    if (gInitBox)
        gInitBox->hide();
}

void WindowCycleHost::setViewMode(int mode)
{
    w.SetViewMode(mode);
}

void WindowCycleHost::showAlarmView(int shownCamera)
{
    if (ImagePickForm *picker = w.imagePicker()) {
        picker->clickSource(kImageSourceLive);
        picker->clickCamera(shownCamera);
    }
    if (w.roiEditor())
        w.roiEditor()->refreshEditing();
    w.SetViewMode(ViewNgAlarm);
}

void WindowCycleHost::leaveAlarmView(int)
{
    if (w.roiEditor())
        w.roiEditor()->leaveEditing();
    w.SetViewMode(ViewNormal);
}

void WindowCycleHost::saveEditedRegions()
{
    if (w.roiEditor())
        w.roiEditor()->prepareReCheck();
}

void WindowCycleHost::afterReCheck()
{
    if (w.roiEditor())
        w.roiEditor()->finishReCheck();
}

bool WindowCycleHost::editorVisible() const
{
    return w.editorVisible();
}

void WindowCycleHost::openEditorAfterSampling()
{
    if (w.roiEditor())
        w.roiEditor()->refreshEditing();
}

void WindowCycleHost::removeTemplates()
{
    if (w.roiEditor())
        w.roiEditor()->SlotTempDeleteAll();
}

void WindowCycleHost::repaintWindow()
{
    w.update();
}
