#pragma once
// A thermal camera simulator on loopback with short time-outs, and helpers
// shared by the thermal camera tests.
#include "eventually.h"
#include "camera/thermal/camerafotric.h"
#include "camera/thermalregions.h"
#include "platform/restc/restc.h"
#include "platform/streamsdk/streamsdk.h"
#include "thermalsim.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Once a source stops sending, what was on its way still arrives: true when
// no frame was stored over two consecutive 50 ms spells.
inline bool framesStopped(CameraInterface &camera)
{
    return eventually([&] {
        int before = 0, after = 0;
        camera.framesSinceLastCall(before);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        camera.framesSinceLastCall(after);
        return before == 0 && after == 0;
    });
}

// The driver's queued requests (settings, objects, calibration) are done.
inline bool requestsDone(const CameraFotric &camera)
{
    return eventually([&] { return camera.pendingRequests() == 0; });
}

inline QVariant temperatureRequest(int detect, int region)
{
    return QVariant(QJsonObject{{QStringLiteral("detect"), detect}, {QStringLiteral("funcNO"), region}});
}

// A temperature region: function 9, a rectangle unless shapeType says
// otherwise; mode 1 average, 2 maximum, else minimum (high half of para2);
// band low..high in the low halves of para2 and para3.
inline ThermalRegion temperatureRegion(int position, int index, QRect rect, int mode = 2, int low = 0, int high = 60,
                                       int shapeType = kThermalRectangleShape)
{
    ThermalRegion r;
    r.position = position;
    r.index = index;
    r.func = kThermalTemperatureFunc;
    r.shapeType = shapeType;
    r.rect = rect;
    r.para1 = 95; // emissivity 0.95, offset 0
    r.para2 = int32_t((uint32_t(mode) << 16) | uint16_t(low));
    r.para3 = int32_t(uint16_t(high));
    return r;
}

inline QVariant regionsVariant(const ThermalRegionList &regions)
{
    return QVariant::fromValue(regions);
}

class ThermalSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        restc_set_authroization("", "");
        restc_set_default_timeout(300);
        streamsdk_set_retry_interval(50);
        CameraFotric::setCloseDelay(0);
        thermalsim::Options options;
        options.width = 64;
        options.height = 48;
        options.framesPerSecond = 40;
        options.background = 25.0;
        sim = std::make_unique<thermalsim::Simulator>(options);
        ASSERT_TRUE(sim->start());
    }
    void TearDown() override
    {
        CameraFotric::clearProbeHosts();
        sim.reset();
    }

    CameraInfo infoFor(const std::string &address) const
    {
        CameraInfo info;
        info.iid = CameraIid::kFotric;
        info.setSerial(address.c_str());
        info.setAddress(address.c_str());
        return info;
    }
    std::unique_ptr<CameraFotric> openCamera(bool color)
    {
        auto camera = std::make_unique<CameraFotric>(infoFor(sim->address()));
        camera->setColorMode(color);
        if (!camera->open())
            return nullptr;
        return camera;
    }

    std::unique_ptr<thermalsim::Simulator> sim;
};
