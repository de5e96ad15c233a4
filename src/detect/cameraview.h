#pragma once
// The per-camera state that the detection engine reads and writes. The camera
// view of the main window owns it (CammerWidget derives from it); tests use a
// plain instance. Every per-region array has 400 entries at d * 50 + i.
#include "detect/temperaturesource.h"

#include <opencv2/core.hpp>

#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <optional>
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

class CameraViewState : public TemperatureSource
{
public:
    virtual ~CameraViewState() = default;

    // Sizes every frame buffer for width x height pixels, 4 bytes each in
    // colour mode; clears results.
    void allocateBuffers(int width, int height, bool color);

    // A plain view has no thermal camera: no reading. The camera view
    // overrides this with its driver's reading.
    std::optional<int> readTemperature(int position, int region) override
    {
        Q_UNUSED(position);
        Q_UNUSED(region);
        return std::nullopt;
    }
    // The plain reading: 0 when the camera gives no number. The run itself
    // uses readTemperature, which tells "no number" apart from 0.
    int QueryCamera(int position, int region) { return readTemperature(position, region).value_or(0); }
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
