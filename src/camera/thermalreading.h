#pragma once
// What a thermal camera's temperature may be. A number outside this span
// (or not finite) is garbage from the camera or the line, never a reading:
// through an integer conversion it could land inside a band and pass.
#include <cmath>

// Below absolute zero nothing is; above this no thermographic sensor
// measures.
constexpr double kLowestTemperature = -273.0;
constexpr double kHighestTemperature = 2000.0;

inline bool plausibleTemperature(double celsius)
{
    return std::isfinite(celsius) && celsius >= kLowestTemperature && celsius <= kHighestTemperature;
}
