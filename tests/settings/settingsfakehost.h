#pragma once
// A settings host for tests: records every call as one line of text and,
// for cameras given a driver, hands the camera values to it the way a
// camera view does (from the working copy or the current settings).
#include "camera/camerainterface.h"
#include "foundation/dialogseam.h"
#include "settings/settingshost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <map>

class FakeSettingsHost : public SettingsHost
{
public:
    FakeSettingsHost(const SysParam &current, const SysParam &working) : m_current(current), m_working(working) {}

    int cameraCount() const override { return cameras; }
    void insertRecord(const QString &text) override { records.append(text); }
    void applyCameraSetting(int camera, CameraSetting setting, bool working) override
    {
        static const char *const names[] = {"exposure", "gain", "sharpness", "contrast", "gamma", "mirror", "hdr"};
        calls.append(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(names[static_cast<int>(setting)]))
                         .arg(camera)
                         .arg(working ? "work" : "cur"));
        auto it = drivers.find(camera);
        if (it == drivers.end())
            return;
        const SysParam &p = working ? m_working : m_current;
        CameraInterface *driver = it->second;
        switch (setting) {
        case CameraSetting::Exposure: driver->setExposure(p.exposeTime[camera]); break;
        case CameraSetting::Gain: driver->setGain(p.adjustPlus[camera]); break;
        case CameraSetting::Sharpness: driver->setSharpness(p.sharp[camera]); break;
        case CameraSetting::Contrast: driver->setContrast(p.contrast[camera]); break;
        case CameraSetting::Gamma: driver->setGamma(p.gamma[camera]); break;
        case CameraSetting::Mirror: driver->setMirror(p.mirrorH[camera], p.mirrorV[camera]); break;
        case CameraSetting::Hdr: driver->setHDR(p.autoShading != 0); break;
        }
    }
    void setTriggerMode(int camera, bool on) override { calls.append(QStringLiteral("trigger %1 %2").arg(camera).arg(on)); }
    void restartCameras() override { calls.append(QStringLiteral("restart")); }
    bool copyParaAndSave(int camera) override
    {
        calls.append(QStringLiteral("copy %1").arg(camera));
        return true;
    }
    void setupLocator(int camera, int d) override { calls.append(QStringLiteral("locator %1 %2").arg(camera).arg(d)); }
    void setupAligner(int camera, int d) override { calls.append(QStringLiteral("aligner %1 %2").arg(camera).arg(d)); }
    void trainPosition(int camera, int d) override { calls.append(QStringLiteral("train %1 %2").arg(camera).arg(d)); }
    void repaintCamera(int) override { ++repaints; }
    void setFirstSideActive(int active) override { firstSide = active; }
    bool saveSettings(const SysParam &) override
    {
        ++saves;
        return saveOk;
    }

    bool isThermalCamera(int camera) const override { return thermal.contains(camera); }
    int shownCamera() const override { return shown; }
    void showCamera(int camera) override
    {
        shown = camera;
        shownHistory.append(camera);
    }
    void loadCameraDefaults(int camera) override
    {
        calls.append(QStringLiteral("defaults %1").arg(camera));
        if (onLoadDefaults)
            onLoadDefaults(camera);
    }
    void autoAdjustCamera(int camera) override { calls.append(QStringLiteral("autoadjust %1").arg(camera)); }
    bool saveRawFrames() const override { return rawFrames; }
    void setSaveRawFrames(bool on) override { rawFrames = on; }
    void publishCounters() override { calls.append(QStringLiteral("publish")); }
    bool saveCameraSerials(const int *order) override
    {
        QStringList entries;
        for (int k = 0; k < cameras; ++k)
            entries << QString::number(order[k]);
        serialSaves.append(entries.join(' '));
        return serialSaveOk;
    }
    void flushAll() override { calls.append(QStringLiteral("flush")); }

    // Only camera-value calls, in order.
    QStringList cameraCalls() const
    {
        QStringList out;
        for (const QString &c : calls) {
            if (c.endsWith(QLatin1String(" work")) || c.endsWith(QLatin1String(" cur")))
                out << c;
        }
        return out;
    }

    int cameras = 2;
    int shown = 0;
    QList<int> thermal;
    QList<int> shownHistory;
    bool rawFrames = false;
    bool saveOk = true;
    bool serialSaveOk = true;
    int saves = 0;
    int repaints = 0;
    int firstSide = -1;
    QStringList records;
    QStringList calls;
    QStringList serialSaves;
    std::map<int, CameraInterface *> drivers;
    std::function<void(int)> onLoadDefaults;

private:
    const SysParam &m_current;
    const SysParam &m_working;
};

// Answers every question with `answer` and records questions and messages
// while it lives.
class ScopedDialogAnswers
{
public:
    explicit ScopedDialogAnswers(int answer = 1) : answer(answer)
    {
        m_warn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { messages.append(text); });
        m_ask = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            questions.append(text);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return this->answer;
        });
    }
    ~ScopedDialogAnswers()
    {
        DialogSeam::setWarnHandler(m_warn);
        DialogSeam::setAskHandler(m_ask);
    }

    int answer;
    QList<int> answers; // taken first, then `answer`
    QStringList messages;
    QStringList questions;

private:
    DialogSeam::WarnHandler m_warn;
    DialogSeam::AskHandler m_ask;
};
