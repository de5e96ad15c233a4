#pragma once
// The region set-up of one camera: per detection position up to 50 regions,
// each a function, three parameters and a shape, stored in table cammer<c> of
// "PARAM.db" (connection "dbIn"). The set owns its shapes; regions are added,
// removed and replaced only through the set, which keeps regionCount[d] equal
// to the number of shapes of position d.
#include "detect/cameraview.h"
#include "detect/roi.h"
#include "foundation/settingsstore.h"

#include <opencv2/core.hpp>

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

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
    // Has no function: such a region measures nothing (value 0) and is judged
    // by the Defect rule. Kept so that stored rows holding 8 read as they did.
    Unused8 = 8,
    Temperature = 9,
    AngleCorrection = 10,
};

constexpr int kReservedPerPosition = 8;
constexpr int kOutputLines = 8;
constexpr const char *kDetectParamConnection = SettingsStore::kParamConnection;

using RegionList = std::vector<std::unique_ptr<ROIInterface>>;
using RegionMasks = std::array<cv::Mat, kRegionSlots>;

class DetectParam
{
public:
    explicit DetectParam(int camera = 0);
    DetectParam(const DetectParam &) = delete;
    DetectParam &operator=(const DetectParam &) = delete;

    // Fills the set from the table and the view's regionMasks. False when a
    // statement failed for another reason than a missing row (the positions
    // concerned have no regions).
    bool load(CameraViewState &view);
    // Writes the set in one transaction; false (and nothing written) when
    // any statement fails.
    bool save() const;
    // Deep copy through each shape's JSON form; the view's masks are not touched.
    void assign(const DetectParam &other);
    bool equals(const DetectParam &other) const;

    QString tableName() const;

    // The shapes of a position in region order; empty for a position out of range.
    const RegionList &regions(int detect) const;
    // Shape of one region; null when there is none. The geometry may be
    // changed through it; the set keeps owning it.
    ROIInterface *region(int detect, int index) const;

    // Appends the shape as the last region of the position; its shapeType
    // follows the shape. Returns the new index, or -1 (the shape is dropped)
    // when the position is full, out of range or the shape is null.
    int addRegion(int detect, std::unique_ptr<ROIInterface> shape);
    // Removes one region: the later regions move down by one with their
    // para1, para2, para3, func and shapeType (and their output lines on
    // position 0, the only position that owns them), and with their masks
    // when masks is given; the vacated last mask is released. False when
    // there is no such region.
    bool removeRegion(int detect, int index, RegionMasks *masks = nullptr);
    // Puts a new shape in place of region index (the old one is destroyed);
    // shapeType follows. False, and nothing changed, for a null shape or no
    // such region.
    bool replaceRegion(int detect, int index, std::unique_ptr<ROIInterface> shape);
    // Destroys every shape of the position; its count becomes 0.
    void clearRegionList(int detect);

    int32_t cameraIndex = 0;
    // Equal to the size of regions(d) after every change through the set.
    int32_t regionCount[kDetectPositions] = {};
    int32_t para1[kDetectPositions][kRegionsPerPosition] = {};
    int32_t para2[kDetectPositions][kRegionsPerPosition] = {};
    int32_t para3[kDetectPositions][kRegionsPerPosition] = {};
    int32_t func[kDetectPositions][kRegionsPerPosition] = {};
    int32_t shapeType[kDetectPositions][kRegionsPerPosition] = {};
    int32_t output[kRegionsPerPosition] = {};
    int32_t reserved[kDetectPositions][kReservedPerPosition] = {};

private:
    static bool validPosition(int detect) { return detect >= 0 && detect < kDetectPositions; }

    std::array<RegionList, kDetectPositions> regionLists;
};
