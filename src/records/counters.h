#pragma once
// Production counters: per camera detections and NG detections, machine
// cycles and NG cycles. They live in globals (GUI thread only), advance in
// the result evaluation, survive restarts through "count.txt" and are
// published in Modbus read registers 50 to 55 and 56 + 6c to 61 + 6c.
#include <QByteArray>
#include <QPair>
#include <QVector>

constexpr int kCounterCameras = 8;
// A per-camera value read from "count.txt" above this (compared unsigned)
// loads as 0.
constexpr quint32 kMaxLoadedCameraCount = 100000000u;

extern int gTotalCount[kCounterCameras];
extern int gNgCount[kCounterCameras];
extern int gCycleCount;
extern int gNgCycleCount;

namespace Counters {
constexpr const char *kCountFile = "count.txt";

// All four counters := 0 (the globals only; the caller writes the file).
void clearCounters();

// "count.txt" content: for cameras 0 to 7 the total then the NG count, then
// the cycle and the NG-cycle count, each number followed by one blank, no
// line end.
QByteArray formatCounts();
// Reads that format into the globals: per-camera values above
// kMaxLoadedCameraCount (compared unsigned, so negative ones too) become 0;
// the cycle counts load unchecked; numbers missing or unreadable are 0.
void parseCounts(const QByteArray &content);

// Start-up: parseCounts of "count.txt", or all 0 when it cannot be opened.
// True when the file was read.
bool loadCountFile();
// Writes formatCounts() to "count.txt" atomically (a power cut leaves the
// old or the new content, never a half-written file). False, logged, when
// it could not be written.
bool CountWrite();

// One 32-bit value as the two registers Modbus carries it in, high word first.
QVector<quint16> registerPair(quint32 value);
// The register blocks PublishCounters writes, each (start register, pair):
// for every camera c < cameraCount the pairs at 56 + 6c (counted), 58 + 6c
// (NG) and 60 + 6c (OK), then 50 (cycles), 52 (NG cycles) and 54 (good
// cycles). Cameras not present get no block.
QVector<QPair<int, QVector<quint16>>> counterRegisterBlocks(int cameraCount);
} // namespace Counters
