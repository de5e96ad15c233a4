#pragma once
// Saving the camera serial numbers that fix the camera order: rows
// serialNB0 .. serialNB7 of table sysparam in "SN.db" (connection "dbT").
// GUI thread only.
#include "foundation/sysparam.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>

// The order a serial save files the cameras in: entry k is the slot of the
// camera shown at screen position k. The first cameraCount entries of order
// are used when they are a permutation of 0 .. cameraCount - 1; otherwise
// (or when order is null) the identity, with a warning in the log. Entries
// from cameraCount on are the identity.
std::array<int, kCameraOrderSlots> effectiveCameraOrder(const int *order, int cameraCount);

using OperationLogLine = std::function<void(const QString &text)>;

// Sets the eight saved serials to "0"; unless clear, files the serial of
// the opened camera k (openedSerials in screen order, at most 8) under slot
// effectiveCameraOrder(order)[k]; then writes the eight rows in order with
// bound values. For every slot below the number of opened cameras whose row
// was written, one operation-log line "Save SN %1: %2" (slot + 1, serial);
// a row that fails is logged at error level instead. False when any row
// failed. gCameraSerials holds the new texts afterwards.
bool saveCameraSerials(bool clear, const QList<QByteArray> &openedSerials, const int *order,
                       const OperationLogLine &log);

// The same in the order of gCameraOrder (the camera-order dialog's result).
bool saveCameraSerials(bool clear, const QList<QByteArray> &openedSerials, const OperationLogLine &log);
