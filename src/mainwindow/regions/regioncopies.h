#pragma once
// The region-set copies of saving and of the settings commit, without a
// widget: cavity positions taking the product positions' regions, and the
// region masks between the detection copy and the editor copy of a view.
#include "detect/detectparam.h"

class CameraViewState;
class SysParam;

namespace RegionCopies {

// Region set a into b: the shapes rebuilt through their JSON form, masks
// shared, para1..para3, function and shape type; output lines and the
// reserved values stay. Nothing for positions out of range or a == b.
void copyPosition(DetectParam &set, CameraViewState &view, int from, int to);
// Standard mode: position 1 := 0; two-colour and turntable: 3 := 1, then
// 2 := 0; other modes nothing.
void copyPara(DetectParam &set, CameraViewState &view, int machineMode);
// editRegionMasks := regionMasks for every position below gDetectCount (shared images).
void masksToEditor(CameraViewState &view);
// regionMasks := editRegionMasks, except the positions whose regions follow
// another position while cavity parameters follow product parameters.
void masksFromEditor(CameraViewState &view, const SysParam &param);
// True when position d takes its regions from another position.
bool followsAnotherPosition(const SysParam &param, int detect);
// True when some position does: saving then copies the leading positions'
// regions onto the following ones (copyPara).
bool cavityFollowsProduct(const SysParam &param);

} // namespace RegionCopies
