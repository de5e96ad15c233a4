#include "camera/thermalregions.h"

namespace {
ThermalRegionReader &installedReader()
{
    static ThermalRegionReader reader;
    return reader;
}
} // namespace

void setThermalRegionReader(ThermalRegionReader reader)
{
    installedReader() = std::move(reader);
}

bool readThermalRegions(const QVariant &config, ThermalRegionList &regions)
{
    regions.clear();
    if (config.userType() == qMetaTypeId<ThermalRegionList>()) {
        regions = config.value<ThermalRegionList>();
        return true;
    }
    const ThermalRegionReader &reader = installedReader();
    if (!reader || !reader(config, regions)) {
        regions.clear();
        return false;
    }
    return true;
}
