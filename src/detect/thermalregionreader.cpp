#include "detect/thermalregionreader.h"

#include "detect/detectparam.h"

#include <QMetaType>

ThermalRegionList thermalRegionsOf(const DetectParam &params)
{
    ThermalRegionList list;
    for (int d = 0; d < kDetectPositions; ++d) {
        const int count = std::min<int>(params.regionCount[d], int(params.regions(d).size()));
        for (int i = 0; i < count && i < kRegionsPerPosition; ++i) {
            const ROIInterface *shape = params.region(d, i);
            if (!shape)
                continue;
            ThermalRegion r;
            r.position = d;
            r.index = i;
            r.func = params.func[d][i];
            r.shapeType = params.shapeType[d][i];
            r.rect = QRect(*shape);
            r.para1 = params.para1[d][i];
            r.para2 = params.para2[d][i];
            r.para3 = params.para3[d][i];
            r.camera = params.cameraIndex;
            list.append(r);
        }
    }
    return list;
}

void installThermalRegionReader()
{
    setThermalRegionReader([](const QVariant &config, ThermalRegionList &regions) {
        // The view registers the type; until it has, no variant can carry it.
        const int type = QMetaType::type("CammerSingleton *");
        if (type == QMetaType::UnknownType || config.userType() != type)
            return false;
        const DetectParam *params = *static_cast<DetectParam *const *>(config.constData());
        if (!params)
            return false;
        regions = thermalRegionsOf(*params);
        return true;
    });
}
