#pragma once
// What the camera-view and camera-screen tests share: a host that records
// the operation-log lines and shows a cycle state, and the settings and
// globals a view reads, put back after each test.
#include "detect/detectalgorithm.h"
#include "foundation/globals.h"
#include "foundation/sysparam.h"
#include "foundation/texttable.h"
#include "mainwindow/cameras/cameraviewhost.h"
#include "mainwindow/cameras/imagesource.h"
#include "mainwindow/cycle/cyclestate.h"

#include <QStringList>
#include <gtest/gtest.h>

class ViewTestHost : public CameraViewHost
{
public:
    void InsertRecord(const QString &text) override { lines << text; }
    DetectHost *detectHost() override { return nullptr; }
    // Null with withState false: a view outside the main window.
    CycleState *screenCycleState() const override { return withState ? &state : nullptr; }
    float runningCountdown() const override { return countdown; }

    QStringList lines;
    mutable CycleState state;
    bool withState = true;
    float countdown = 0.0f;
};

class ViewSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillTextTable();
        previousDetectCount = gDetectCount;
        previousLanguage = CurrentLanguage;
        gDetectCount = 2;
        gMaxTemplates = 2;
        gImageSource = kImageSourceNormal;
        gSysParam = &settings;
        gSysParamEdit = &settings;
    }
    void TearDown() override
    {
        gSysParam = nullptr;
        gSysParamEdit = nullptr;
        gDetectCount = previousDetectCount;
        CurrentLanguage = previousLanguage;
    }

    SysParam settings;
    ViewTestHost host;

private:
    int previousDetectCount = 0;
    int previousLanguage = 0;
};
