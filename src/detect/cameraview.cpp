#include "cameraview.h"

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
