#pragma once
// The region set-up of one camera: per detection position up to 50 regions,
// each a function, three parameters and a shape, stored in table cammer<c> of
// "PARAM.db" (connection "dbIn").
#include "detect/cameraview.h"
#include "detect/roi.h"

#include <QList>
#include <QString>
#include <cstdint>

// The value of DetectParam::func; compare with int(RegionFunction::Defect).
enum class RegionFunction : int32_t {
    Defect = 0,
    Spot = 1,
    Ignore = 2,
    Position = 3,
    BlackArea = 4,
    WhiteArea = 5,
    Similarity = 6,
    WhiteCount = 7,
    Temperature = 9,
    AngleCorrection = 10,
};

constexpr int kReservedPerPosition = 8;
constexpr int kOutputLines = 8;
constexpr const char *kDetectParamConnection = "dbIn";

using RegionList = QList<ROIInterface *>;

// Deletes every shape of the list, last first, and empties it.
void clearRegionList(RegionList &list);

class DetectParam
{
public:
    explicit DetectParam(int camera = 0);
    ~DetectParam();
    DetectParam(const DetectParam &) = delete;
    DetectParam &operator=(const DetectParam &) = delete;

    // Fills the set from the table and the view's regionMasks. False when a
    // statement failed for another reason than a missing row (the positions
    // concerned have no regions).
    bool load(CameraViewState &view);
    // Writes the set in one transaction; false (and nothing written) when
    // any statement fails.
    bool save() const;
    // Deep copy; the view's masks are not touched.
    void assign(const DetectParam &other);
    bool equals(const DetectParam &other) const;

    QString tableName() const;

    int32_t cameraIndex = 0;
    int32_t regionCount[kDetectPositions] = {};
    int32_t para1[kDetectPositions][kRegionsPerPosition] = {};
    int32_t para2[kDetectPositions][kRegionsPerPosition] = {};
    int32_t para3[kDetectPositions][kRegionsPerPosition] = {};
    int32_t func[kDetectPositions][kRegionsPerPosition] = {};
    int32_t shapeType[kDetectPositions][kRegionsPerPosition] = {};
    int32_t output[kRegionsPerPosition] = {};
    int32_t reserved[kDetectPositions][kReservedPerPosition] = {};
    QList<RegionList> regions;

private:
    void clearAllRegions();
};
