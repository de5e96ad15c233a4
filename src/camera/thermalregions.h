#pragma once
// The regions a thermal driver builds its measurement objects from, in a form
// the camera library can read. The camera view hands its region set over as
// a "CammerSingleton *" variant; the detection library, which owns that type,
// installs the reader that turns it into this list (installThermalRegionReader).
#include <QMetaType>
#include <QRect>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>

struct ThermalRegion
{
    int position = 0; // detection position 0..7
    int index = 0;    // region index 0..49
    int32_t func = 0;
    int32_t shapeType = 0;
    QRect rect; // the shape's rectangle as QRect reports it
    int32_t para1 = 0;
    int32_t para2 = 0;
    int32_t para3 = 0;
    int camera = -1; // the camera index of the region set, -1 when unknown
};
using ThermalRegionList = QVector<ThermalRegion>;
Q_DECLARE_METATYPE(ThermalRegionList)

constexpr int kThermalTemperatureFunc = 9;
constexpr int kThermalRectangleShape = 1;
// Only these positions get measurement objects (0 points, 1 regions);
// positions 2 and 3 are read through them where they copy them.
constexpr int kThermalMeasuredPositions = 2;

using ThermalRegionReader = std::function<bool(const QVariant &config, ThermalRegionList &regions)>;
// GUI thread, before the cameras are opened.
void setThermalRegionReader(ThermalRegionReader reader);

// The regions config carries: a ThermalRegionList as it is, else what the
// installed reader makes of it. False (regions emptied) when neither
// applies, e.g. a null region-set pointer.
bool readThermalRegions(const QVariant &config, ThermalRegionList &regions);

// The two 16-bit halves of a region parameter.
inline int16_t highHalf(int32_t value) { return int16_t(uint32_t(value) >> 16); }
inline uint16_t highHalfUnsigned(int32_t value) { return uint16_t(uint32_t(value) >> 16); }
inline uint16_t lowHalfUnsigned(int32_t value) { return uint16_t(uint32_t(value) & 0xffff); }
