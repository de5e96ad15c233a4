#pragma once
// The per-camera state that the detection engine reads and writes. The camera
// view of the main window owns it (CammerWidget derives from it); tests use a
// plain instance. Every per-region array has 400 entries at d * 50 + i.
#include <opencv2/core.hpp>

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

constexpr int kDetectPositions = 8;
constexpr int kRegionsPerPosition = 50;
constexpr int kRegionSlots = kDetectPositions * kRegionsPerPosition;
constexpr int kMaxDefectBoxes = 99;

inline int regionSlot(int position, int region) { return position * kRegionsPerPosition + region; }

// Count, then up to 99 boxes (left, top, right, bottom in image pixels) of the
// defect contours of the last run.
struct DefectBoxes
{
    int count = 0;
    std::array<std::array<int, 4>, kMaxDefectBoxes> boxes{};
};

class CameraViewState
{
public:
    virtual ~CameraViewState() = default;

    // Sizes every frame buffer for width x height pixels, 4 bytes each in
    // colour mode; clears results.
    void allocateBuffers(int width, int height, bool color);

    // Thermal reading of a Temperature region of the given position. False
    // when the camera cannot measure temperature or the read gave no number;
    // the run then judges the region NG instead of passing a made-up 0.
    virtual bool readTemperature(int position, int region, int *value)
    {
        Q_UNUSED(position);
        Q_UNUSED(region);
        *value = 0;
        return false;
    }
    // The plain reading: 0 when the camera gives no number.
    int QueryCamera(int position, int region)
    {
        int value = 0;
        return readTemperature(position, region, &value) ? value : 0;
    }
    // Asks the view to draw the latest results; the plain state has nothing to draw.
    virtual void repaintView() {}

    int cameraIndex = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int pixelCount = 0;
    uint8_t isColor = 0;
    int frameBytes = 0;

    std::vector<uint8_t> frame;          // filled by frame polling
    std::vector<uint8_t> alignedFrame;   // detection run
    std::vector<uint8_t> correctedFrame; // detection run
    std::vector<uint8_t> channelFrame;   // colour cameras only: one-channel conversion
    std::vector<uint8_t> defectImage;    // 255 where a defect pixel was found

    std::array<cv::Mat, kRegionSlots> regionMasks;     // detection copy
    std::array<cv::Mat, kRegionSlots> editRegionMasks; // editor copy

    std::array<uint8_t, kRegionSlots> regionOk{};
    std::array<int32_t, kRegionSlots> regionValue{};
    std::vector<DefectBoxes> defectBoxes = std::vector<DefectBoxes>(kRegionSlots);
    uint8_t cameraOk = 1;
    uint8_t areaOk = 1;
    uint8_t temperatureOk = 1;
    uint8_t previewShown = 0;

    // templates[d][slot]: one frame's size and format each; slot 0 is the
    // reference of alignment and location.
    std::vector<std::vector<std::vector<uint8_t>>> templates;
    std::vector<std::vector<int32_t>> templatePresent;
    std::array<int32_t, kDetectPositions> templateCount{};
    int32_t shownTemplate = 0;
    // Per position, pixelCount bytes, 255 = ignore.
    std::array<std::vector<uint8_t>, kDetectPositions> ignoreMask;

    // Template slot of position d as an image over its buffer (grey, or
    // 32-bit on a colour camera); empty when the slot is missing or absent
    // or its buffer does not hold one frame.
    cv::Mat templateImage(int position, int slot);
};
