#pragma once
// The detection run reads its settings and sizes from globals; a test gets
// fresh ones for its lifetime and leaves the previous ones behind it.
#include "detect/detectalgorithm.h"
#include "foundation/sysparam.h"

#include <memory>

class ScopedDetectGlobals
{
public:
    ScopedDetectGlobals(int detectCount, int maxTemplates)
        : m_previousSettings(gSysParam), m_previousDetectCount(gDetectCount), m_previousMaxTemplates(gMaxTemplates)
    {
        gSysParam = settings.get();
        gDetectCount = detectCount;
        gMaxTemplates = maxTemplates;
    }
    ~ScopedDetectGlobals()
    {
        gSysParam = m_previousSettings;
        gDetectCount = m_previousDetectCount;
        gMaxTemplates = m_previousMaxTemplates;
    }
    ScopedDetectGlobals(const ScopedDetectGlobals &) = delete;
    ScopedDetectGlobals &operator=(const ScopedDetectGlobals &) = delete;

    // What gSysParam points at meanwhile.
    const std::unique_ptr<SysParam> settings = std::make_unique<SysParam>();

private:
    SysParam *m_previousSettings;
    int m_previousDetectCount;
    int m_previousMaxTemplates;
};
