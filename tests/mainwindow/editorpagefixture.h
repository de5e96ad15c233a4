#pragma once
// The region editor page on a fake main window: real camera views over
// recording drivers in the test's working directory, a host that records
// what the page asks of the window, and dialogs that answer at once.
#include "camerasdatabases.h"
#include "camerasfakecamera.h"

#include "detect/detectalgorithm.h"
#include "detect/detectparam.h"
#include "foundation/dialogseam.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/cammerwidget.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cameras/templatestore.h"
#include "mainwindow/cycle/cyclestate.h"
#include "mainwindow/cycle/mainglobals.h"
#include "mainwindow/editor/drawroiwidget.h"
#include "mainwindow/editor/editorhost.h"
#include "workdir.h"

#include <QDir>
#include <QPair>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class FakeEditorHost : public EditorHost, public CameraViewHost
{
public:
    // ---- EditorHost
    int cameraCount() const override { return int(views.size()); }
    CammerWidget *cameraView(int camera) const override
    {
        return camera >= 0 && camera < int(views.size()) ? views[size_t(camera)].get() : nullptr;
    }
    CycleState &editorState() override { return state; }
    int editedDetect() const override { return edit; }
    void setEditedDetect(int detect) override { edit = detect; }
    int checkOperatorLevel() override
    {
        ++levelChecks;
        return level;
    }
    bool passwordBoxAccepted() override
    {
        ++passwordBoxes;
        return passwordAccepted;
    }
    bool doorOpened() const override { return door; }
    void changeCammer() override { ++changeCammerCalls; }
    void setViewMode(int mode) override
    {
        state.viewMode = mode;
        viewModes << mode;
    }
    bool insertRecord(const QString &text) override
    {
        if (!recordsWork)
            return false;
        records << text;
        return true;
    }
    void hideImagePicker() override { ++pickerHides; }
    void pickerClickDetect(int detect) override { pickerDetects << detect; }
    void pickerShowSource(int source) override { pickerSources << source; }
    void setOutput(int output, bool level) override { outputs << qMakePair(output, level); }
    void commitOutputs() override { ++commits; }
    void reCheck() override
    {
        ++reCheckCalls;
        if (page)
            page->prepareReCheck();
        if (duringReCheck)
            duringReCheck();
        if (page)
            page->finishReCheck();
    }
    void resetRun() override { ++resetRunCalls; }
    void checkNG(bool isClearNG) override { checkNGCalls << isClearNG; }
    void backTrain() override { ++backTrainCalls; }

    // ---- CameraViewHost
    void InsertRecord(const QString &text) override { viewRecords << text; }
    DetectHost *detectHost() override { return nullptr; }
    int editedPosition() const override { return edit; }
    CycleState *screenCycleState() const override { return const_cast<CycleState *>(&state); }

    std::vector<std::unique_ptr<CammerWidget>> views;
    DrawROIWidget *page = nullptr;
    CycleState state;
    int edit = 0;
    int level = 2;
    bool passwordAccepted = true;
    bool door = true;
    bool recordsWork = true;
    std::function<void()> duringReCheck;

    QStringList records;
    QStringList viewRecords;
    QList<QPair<int, bool>> outputs;
    QList<int> viewModes;
    QList<int> pickerDetects;
    QList<int> pickerSources;
    QList<bool> checkNGCalls;
    int commits = 0;
    int levelChecks = 0;
    int passwordBoxes = 0;
    int changeCammerCalls = 0;
    int pickerHides = 0;
    int reCheckCalls = 0;
    int resetRunCalls = 0;
    int backTrainCalls = 0;
};

class EditorPageFixture : public ::testing::Test
{
protected:
    static constexpr int kWidth = 32;
    static constexpr int kHeight = 24;

    void SetUp() override
    {
        fillTextTable();
        previousDetectCount = gDetectCount;
        previousMaxTemplates = gMaxTemplates;
        previousCameraCount = gCameraCount;
        gDetectCount = 2;
        gMaxTemplates = 3;
        gImageSource = kImageSourceNormal;
        settings.machineMode = 0;
        settings.productCheck = 1;
        settings.detectEnable[0] = 1;
        settings.detectEnable[1] = 1;
        gSysParam = &settings;
        gSysParamEdit = &settings;
        previousWarn = DialogSeam::setWarnHandler([this](const QString &text, QWidget *) { warnings << text; });
        previousAsk = DialogSeam::setAskHandler([this](const QString &text, QWidget *) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override
    {
        page.reset();
        host.views.clear();
        DialogSeam::setWarnHandler(previousWarn);
        DialogSeam::setAskHandler(previousAsk);
        gSysParam = nullptr;
        gSysParamEdit = nullptr;
        gDetectCount = previousDetectCount;
        gMaxTemplates = previousMaxTemplates;
        gCameraCount = previousCameraCount;
        gImageSource = kImageSourceNormal;
    }

    // n grey cameras of kWidth x kHeight with their template folders, and
    // the page over them; every camera shown when there are several.
    void build(int n)
    {
        gCameraCount = n;
        for (int c = 0; c < n; ++c) {
            for (int d = 0; d < gDetectCount; ++d)
                QDir().mkpath(TemplateStore::folderPath(c, d));
            auto driver = std::make_unique<RecordingCamera>(kWidth, kHeight, false, CAMERA_VISIBLE,
                                                            QString("SER-%1").arg(c + 1));
            host.views.push_back(std::make_unique<CammerWidget>(nullptr, c, std::move(driver), &host));
        }
        host.state.shownCamera = n == 1 ? 0 : n;
        page = std::make_unique<DrawROIWidget>(host);
        host.page = page.get();
        QObject::connect(page.get(), &DrawROIWidget::recentNgImg, [this](const QString &text) { status << text; });
    }

    CammerWidget &view(int c) { return *host.views[size_t(c)]; }

    // A rectangle of function 0 appended to position d of a set.
    static int addRect(DetectParam &set, int d, QRect r)
    {
        auto shape = createROI(kShapeRectangle);
        static_cast<QRect &>(*shape) = r;
        return set.addRegion(d, std::move(shape));
    }

    ScopedWorkDir dir;
    CameraTestDatabases databases;
    SysParam settings;
    FakeEditorHost host;
    std::unique_ptr<DrawROIWidget> page;
    QStringList warnings;
    QStringList questions;
    QStringList status;
    int answer = 1;

private:
    int previousDetectCount = 0;
    int previousMaxTemplates = 0;
    int previousCameraCount = 0;
    DialogSeam::WarnHandler previousWarn;
    DialogSeam::AskHandler previousAsk;
};
