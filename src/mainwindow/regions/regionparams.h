#pragma once
// The parameters of a region as the editing panel shows them: which region
// functions the operator may choose, what a new region or a changed function
// starts with, and how the panel's three sliders read and write para1..para3
// (a Spot region keeps its grey window in two bytes of para1, a Temperature
// region two signed 16-bit halves in each parameter). No widgets: the panel
// calls these and only shows the result.
#include <QString>
#include <cstdint>

class SysParam;

// What this camera lets the operator choose, and the Defect defaults.
struct FunctionChoice
{
    bool defect = false;
    bool spot = false;
    bool ignore = false;
    bool position = false;
    bool blackArea = false;
    bool whiteArea = false;
    bool similarity = false;
    bool whiteCount = false;
    // The temperature alarm is on and the camera is thermal or simulated.
    bool temperature = false;
    bool angleCorrection = false;
    int32_t filterSize = 0;
    int32_t alarmArea = 0;

    static FunctionChoice fromSettings(const SysParam &param, bool thermalOrSimulated);
    bool selectable(int function) const;
    bool anySelectable() const;
};

struct RegionParams
{
    int32_t para1 = 0;
    int32_t para2 = 0;
    int32_t para3 = 0;
    int32_t function = 0;
    bool operator==(const RegionParams &o) const
    {
        return para1 == o.para1 && para2 == o.para2 && para3 == o.para3 && function == o.function;
    }
};

namespace RegionParamRules {

// The function and parameters of the first region of a position.
RegionParams firstRegion(const FunctionChoice &choice, const RegionParams &slot);
// The next selectable function after current in the cyclic order 0..7, 9,
// 10 (8 is never chosen); -1 when none is selectable, so the caller leaves
// the region as it is instead of searching for ever.
int nextFunction(const FunctionChoice &choice, int current);
// The region with its function changed to function and that function's
// starting parameters (parameters the function does not name are kept).
RegionParams withFunction(const FunctionChoice &choice, const RegionParams &region, int function);

// The three sliders of the panel, para1..para3.
enum Slider { SliderPara1 = 0, SliderPara2 = 1, SliderPara3 = 2 };

struct SliderSetup
{
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int textEntry = -1;
    // False: the slider keeps its range and value (the function does not use it).
    bool used = true;
};

// Range, value and caption of one slider for a region on a parameter page
// (page 1 exists for Spot and Temperature only).
SliderSetup sliderSetup(const RegionParams &region, Slider slider, bool secondPage);
// The parameter after the slider was moved to value: the Spot grey byte or
// the Temperature half of the page is replaced, the rest of the parameter
// kept; otherwise the parameter becomes the value.
int32_t applySlider(const RegionParams &region, Slider slider, bool secondPage, int value);

// Signed 16-bit halves and the grey bytes of a packed parameter.
inline int lowHalf(int32_t v) { return int16_t(uint32_t(v) & 0xffffu); }
inline int highHalf(int32_t v) { return int16_t((uint32_t(v) >> 16) & 0xffffu); }
inline int32_t withLowHalf(int32_t v, int half) { return int32_t((uint32_t(v) & 0xffff0000u) | (uint32_t(half) & 0xffffu)); }
inline int32_t withHighHalf(int32_t v, int half) { return int32_t((uint32_t(v) & 0xffffu) | ((uint32_t(half) & 0xffffu) << 16)); }
inline int minGrey(int32_t para1) { return int(uint32_t(para1) & 0xffu); }
inline int maxGrey(int32_t para1) { return int((uint32_t(para1) >> 8) & 0xffu); }

// The function's button text: its entry, or an empty text.
QString functionButtonText(int function);

} // namespace RegionParamRules
