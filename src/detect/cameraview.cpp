#include "detect/cameraview.h"

void CameraViewState::allocateBuffers(int width, int height, bool color)
{
    imageWidth = width;
    imageHeight = height;
    pixelCount = width * height;
    isColor = color ? 1 : 0;
    frameBytes = pixelCount * (color ? 4 : 1);
    frame.assign(frameBytes, 0);
    alignedFrame.assign(frameBytes, 0);
    correctedFrame.assign(frameBytes, 0);
    channelFrame.assign(color ? pixelCount : 0, 0);
    defectImage.assign(pixelCount, 0);
    regionOk.fill(1);
    regionValue.fill(0);
    for (DefectBoxes &b : defectBoxes)
        b.count = 0;
}

cv::Mat CameraViewState::templateImage(int position, int slot)
{
    if (position < 0 || position >= int(templates.size()) || slot < 0 ||
        slot >= int(templates[position].size()))
        return cv::Mat();
    if (position >= int(templatePresent.size()) || slot >= int(templatePresent[position].size()) ||
        templatePresent[position][slot] == 0)
        return cv::Mat();
    std::vector<uint8_t> &buffer = templates[position][slot];
    if (frameBytes <= 0 || int(buffer.size()) != frameBytes)
        return cv::Mat();
    return cv::Mat(imageHeight, imageWidth, isColor ? CV_8UC4 : CV_8UC1, buffer.data());
}
