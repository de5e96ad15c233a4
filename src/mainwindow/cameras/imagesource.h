#pragma once
// The picture source chosen in the region editor: -1 normal operation,
// 0 templates, 1 live picture, 2 recent NG frames, 3 OK picture records,
// 4 NG picture records. The live frame reaches the shown picture only in
// sources -1 and 1. GUI thread only.
extern int gImageSource;

constexpr int kImageSourceNormal = -1;
constexpr int kImageSourceTemplates = 0;
constexpr int kImageSourceLive = 1;
constexpr int kImageSourceRecentNg = 2;
constexpr int kImageSourceOkRecords = 3;
constexpr int kImageSourceNgRecords = 4;

// Whether the live frame is what the views show in this source.
inline bool imageSourceShowsLiveFrame(int source)
{
    return source == kImageSourceNormal || source == kImageSourceLive;
}
