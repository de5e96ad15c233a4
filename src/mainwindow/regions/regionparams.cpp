#include "mainwindow/regions/regionparams.h"

#include "foundation/sysparam.h"
#include "foundation/texttable.h"

#include <algorithm>

namespace {

// Cyclic order of the function button; 8 has no function and is skipped.
constexpr int kFunctionOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10};
constexpr int kFunctionOrderSize = int(sizeof(kFunctionOrder) / sizeof(kFunctionOrder[0]));

// Temperature starting values: emissivity 90 / compensation 0, low alarm 80 /
// type 1, high alarm 120 / reflection 20.
constexpr int32_t kTemperaturePara1 = 90;
constexpr int32_t kTemperaturePara2 = 65616;
constexpr int32_t kTemperaturePara3 = 1310840;
// Grey window 0..50 packed as min in byte 0, max in byte 1.
constexpr int32_t kSpotGreyWindow = 12800;

} // namespace

FunctionChoice FunctionChoice::fromSettings(const SysParam &param, bool thermalOrSimulated)
{
    FunctionChoice c;
    c.defect = param.enableDefect != 0;
    c.spot = param.enableSpot != 0;
    c.ignore = param.enableIgnore != 0;
    c.position = param.enablePosition != 0;
    c.blackArea = param.enableBlackArea != 0;
    c.whiteArea = param.enableWhiteArea != 0;
    c.similarity = param.enableSimilarity != 0;
    c.whiteCount = param.enableWhiteCount != 0;
    c.temperature = param.temperatureAlarm != 0 && thermalOrSimulated;
    c.angleCorrection = param.angleCorrection != 0;
    c.filterSize = param.filterSize;
    c.alarmArea = param.alarmArea;
    return c;
}

bool FunctionChoice::selectable(int function) const
{
    switch (function) {
    case 0: return defect;
    case 1: return spot;
    case 2: return ignore;
    case 3: return position;
    case 4: return blackArea;
    case 5: return whiteArea;
    case 6: return similarity;
    case 7: return whiteCount;
    case 9: return temperature;
    case 10: return angleCorrection;
    default: return false;
    }
}

bool FunctionChoice::anySelectable() const
{
    return std::any_of(std::begin(kFunctionOrder), std::end(kFunctionOrder),
                       [this](int f) { return selectable(f); });
}

namespace RegionParamRules {

RegionParams firstRegion(const FunctionChoice &choice, const RegionParams &slot)
{
    RegionParams r = slot;
    if (choice.spot) {
        r = {kSpotGreyWindow, 80, 500, 1};
    } else if (choice.blackArea) {
        r.function = 4;
        r.para2 = 50;
        r.para3 = 100;
    } else if (choice.whiteArea) {
        r.function = 5;
        r.para2 = 200;
        r.para3 = 100;
    } else if (choice.similarity) {
        r.function = 6;
        r.para2 = 80;
    } else if (choice.whiteCount) {
        r = {5, 128, 1, 7};
    } else if (choice.temperature) {
        r = {kTemperaturePara1, kTemperaturePara2, kTemperaturePara3, 9};
    } else {
        r = {choice.filterSize, 25, choice.alarmArea, 0};
    }
    return r;
}

int nextFunction(const FunctionChoice &choice, int current)
{
    int start = 0;
    for (int i = 0; i < kFunctionOrderSize; ++i) {
        if (kFunctionOrder[i] == current)
            start = i + 1;
    }
    // One full turn at most: with nothing selectable there is no next function.
    for (int step = 0; step < kFunctionOrderSize; ++step) {
        const int f = kFunctionOrder[(start + step) % kFunctionOrderSize];
        if (choice.selectable(f))
            return f;
    }
    return -1;
}

RegionParams withFunction(const FunctionChoice &choice, const RegionParams &region, int function)
{
    RegionParams r = region;
    r.function = function;
    switch (function) {
    case 1: r.para1 = kSpotGreyWindow; r.para2 = 80; r.para3 = 500; break;
    case 3: r.para1 = 10; r.para2 = 10; r.para3 = 10; break;
    case 4: r.para2 = 50; r.para3 = 100; break;
    case 5: r.para2 = 200; r.para3 = 100; break;
    case 6: r.para2 = 80; break;
    case 7: r.para1 = 1; r.para2 = 128; r.para3 = 100; break;
    case 9: r.para1 = kTemperaturePara1; r.para2 = kTemperaturePara2; r.para3 = kTemperaturePara3; break;
    case 10: r.para1 = 1; r.para2 = 1; r.para3 = 1; break;
    default: r.para1 = choice.filterSize; r.para2 = 25; r.para3 = choice.alarmArea; break;
    }
    return r;
}

namespace {

int32_t paramOf(const RegionParams &r, Slider s)
{
    return s == SliderPara1 ? r.para1 : (s == SliderPara2 ? r.para2 : r.para3);
}

SliderSetup make(int lo, int hi, int value, int entry)
{
    SliderSetup s;
    s.minimum = lo;
    s.maximum = hi;
    s.value = std::clamp(value, lo, hi);
    s.textEntry = entry;
    return s;
}

SliderSetup unused()
{
    SliderSetup s;
    s.used = false;
    return s;
}

} // namespace

SliderSetup sliderSetup(const RegionParams &region, Slider slider, bool secondPage)
{
    const int32_t v = paramOf(region, slider);
    switch (region.function) {
    case 1:
        if (slider == SliderPara1)
            return secondPage ? make(0, 255, maxGrey(v), 11) : make(0, 255, minGrey(v), 10);
        return slider == SliderPara2 ? make(0, 99999, v, 13) : make(0, 99999, v, 14);
    case 2:
        return make(0, 255, v, 16);
    case 3:
        if (slider == SliderPara1)
            return make(1, 100, v, 20);
        return slider == SliderPara2 ? make(1, 32, v, 16) : make(1, 100, v, 16);
    case 4:
        if (slider == SliderPara1)
            return unused();
        return slider == SliderPara2 ? make(0, 255, v, 11) : make(0, 50000, v, 24);
    case 5:
        if (slider == SliderPara1)
            return unused();
        return slider == SliderPara2 ? make(0, 255, v, 10) : make(0, 50000, v, 24);
    case 6:
        return slider == SliderPara2 ? make(0, 100, v, 362) : unused();
    case 7:
        if (slider == SliderPara1)
            return make(1, 100, v, 22);
        return slider == SliderPara2 ? make(0, 255, v, 10) : make(0, 100, v, 522);
    case 9:
        if (!secondPage) {
            if (slider == SliderPara1)
                return make(0, 100, lowHalf(v), 571);
            return slider == SliderPara2 ? make(-40, 600, lowHalf(v), 569) : make(-40, 600, lowHalf(v), 568);
        }
        if (slider == SliderPara1)
            return make(-100, 100, highHalf(v), 573);
        return slider == SliderPara2 ? make(1, 3, highHalf(v), 617) : make(-100, 100, highHalf(v), 574);
    case 10:
        return make(1, 2, v, slider == SliderPara1 ? 20 : 16);
    default:
        if (slider == SliderPara1)
            return make(1, 10, v, 22);
        return slider == SliderPara2 ? make(0, 255, v, 23) : make(0, 1000, v, 24);
    }
}

int32_t applySlider(const RegionParams &region, Slider slider, bool secondPage, int value)
{
    const int32_t v = paramOf(region, slider);
    if (region.function == 9)
        return secondPage ? withHighHalf(v, value) : withLowHalf(v, value);
    if (region.function == 1 && slider == SliderPara1) {
        const uint32_t grey = uint32_t(value) & 0xffu;
        return secondPage ? int32_t((uint32_t(v) & ~0xff00u) | (grey << 8))
                          : int32_t((uint32_t(v) & ~0xffu) | grey);
    }
    return value;
}

QString functionButtonText(int function)
{
    switch (function) {
    case 0: return uiText(25);
    case 1: return uiText(15);
    case 2: return uiText(17);
    case 3: return uiText(21);
    case 4: return uiText(392);
    case 5: return uiText(393);
    case 6: return uiText(398);
    case 7: return uiText(521);
    case 9: return uiText(570);
    case 10: return uiText(583);
    default: return QString();
    }
}

} // namespace RegionParamRules
