#pragma once
// The board's outputs by role. Clamp and ejector are permissions: logical
// level 1 means "mould closing not allowed" / "ejection not allowed" (the
// notAllowClose and notAllowThimble pulses end them). The per-region NG lines
// of the product-NG-ejector-pulse mode lie on outputs 3 to 9.
namespace ioout {
constexpr int Clamp = 0;
constexpr int Ejector = 1;
constexpr int Alarm = 2;         // the NG alarm
constexpr int Spare = 3;         // may follow another output (SysParam::spareOutputUse)
constexpr int ProductSignal = 4; // set after SysParam::productSignalPulse
constexpr int Count = 10;
}  // namespace ioout
