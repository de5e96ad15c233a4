#pragma once
// Where the detection run gets the temperature of a Temperature region: the
// camera view asks its thermal camera driver. No reading is a distinct
// answer, never a made-up 0, so that the run can judge the region NG.
#include <optional>

class TemperatureSource
{
public:
    virtual ~TemperatureSource() = default;

    // Temperature of region `region` of detection position `position`, or
    // nothing when the camera cannot measure temperature or gave no number.
    virtual std::optional<int> readTemperature(int position, int region) = 0;
};
