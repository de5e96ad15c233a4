#pragma once
// The settings record of the whole system: every machine, camera, detection,
// input/output and operator setting that is not kept per region. It is a flat
// run of 356 signed 32-bit values; each is reachable by its member name and,
// for the store and the change log, by its number (value(n)).
//
// Runs of values are arrays: b + c per camera c, b + d per detection position
// d, b + i per input or output i. The user password lives inside the record as
// 100 Latin-1 bytes (values 209 to 233), NUL-terminated.
#include <QString>
#include <cstddef>
#include <cstdint>

class SysParam
{
public:
    static constexpr int kValueCount = 356;
    static constexpr int kCameras = 8;
    static constexpr int kPositions = 8;
    static constexpr int kPasswordBytes = 100;
    static constexpr int kPasswordMaxLength = kPasswordBytes - 1;

    // Clears the whole record, then sets the constructor defaults (1 for the
    // idle levels of the outputs and for detection position 1, 2 IO binding
    // rows, 30 minutes of periodic recording). Everything else reads 0 until
    // the store loads it.
    SysParam();

    // Value n (0..355) as a signed 32-bit number; the password bytes read as
    // the four-byte groups they occupy. n outside the record is a programming
    // error: it asserts and reads / writes a scratch value instead of memory
    // beyond the record.
    int32_t value(int n) const;
    int32_t &value(int n);
    static bool validIndex(int n) { return n >= 0 && n < kValueCount; }

    // The password as text (Latin-1 bytes up to the NUL).
    QString passwordText() const;
    // Stores text of at most 99 Latin-1 characters; anything longer or not
    // representable in Latin-1 is refused and the old password kept.
    bool setPasswordText(const QString &text);
    // Raw bytes up to the NUL, as the store writes them.
    QByteArray passwordBytes() const;
    // Takes bytes shorter than 100 (the store's load rule); false otherwise.
    bool setPasswordBytes(const QByteArray &bytes);

    // Byte-for-byte comparison over the whole record, password included; the
    // settings commit decides with it whether anything changed.
    bool sameAs(const SysParam &other) const;
    bool operator==(const SysParam &other) const { return sameAs(other); }
    bool operator!=(const SysParam &other) const { return !sameAs(other); }

    // ---- values 0..355 in order; nothing may be added, removed or reordered.
    int32_t exposeTime[kCameras];        // 0   exposure ms; thermal: emissivity x100
    int32_t adjustPlus[kCameras];        // 8   gain; thermal: reflected temperature
    int32_t sharp[kCameras];             // 16  sharpness; thermal: ambient temperature
    int32_t contrast[kCameras];          // 24  contrast; network thermal: range
    int32_t gamma[kCameras];             // 32  gamma; thermal: target distance x100
    int32_t mirrorH[kCameras];           // 40
    int32_t mirrorV[kCameras];           // 48
    int32_t distance[kCameras];          // 56  thermal measurement distance
    int32_t tempRange[kCameras];         // 64  0..2
    int32_t trigInDelay[kPositions];     // 72  tenths of a second
    int32_t reserved80;                  // 80
    int32_t detectInput[kPositions];     // 81  derived; 255 = either side
    int32_t reserved89[10];              // 89
    int32_t inputInvert[8];              // 99
    int32_t reserved107;                 // 107
    int32_t outputInitial[10];           // 108 idle level per output
    int32_t semiAuto;                    // 118
    int32_t detectEnable[kPositions];    // 119 derived for [0..3]
    int32_t syncCavityToProduct;         // 127
    int32_t noClampWhenStopped;          // 128
    int32_t motionCorrection;            // 129 0 = on, -1 = off
    int32_t cutEjectorOnClamp;           // 130
    int32_t passwordEnabled;             // 131
    int32_t templateAutoUpdate;          // 132
    int32_t productCheck;                // 133
    int32_t cameraSerialCount;           // 134 derived
    int32_t maxTemplateCount;            // 135
    int32_t ngImageKeep;                 // 136
    int32_t okImageKeep;                 // 137
    int32_t screenOffTime;               // 138 seconds, 0 = never
    int32_t grabSpeed;                   // 139
    int32_t diffMultiple;                // 140
    int32_t autoLogoutTime;              // 141 seconds
    int32_t reserved142;                 // 142
    int32_t reDetectCount;               // 143
    int32_t ejectorPulse;                // 144 tenths of a second
    int32_t clampPulse;                  // 145 tenths of a second
    int32_t inputTimeout;                // 146 seconds
    int32_t inputFilter;                 // 147 tenths of a second
    int32_t ngPulseTime;                 // 148 tenths of a second
    int32_t filterSize;                  // 149 pixels
    int32_t alarmArea;                   // 150 pixels
    int32_t productNoEjector;            // 151
    int32_t productNgEjectorPulse;       // 152
    int32_t spareInputUse;               // 153
    int32_t timedClampCut;               // 154
    int32_t timedEjectorCut;             // 155
    int32_t okNgPulse;                   // 156
    int32_t productAlarmCutsEjector;     // 157
    int32_t cavityAlarmCutsClamp;        // 158
    int32_t separateDetectSignals;       // 159
    int32_t tempAlarmNoStop;             // 160
    int32_t noDetectPassword;            // 161
    int32_t addTemplatePassword;         // 162
    int32_t stopDetectPassword;          // 163
    int32_t doorClearsAlarm;             // 164
    int32_t enableDefect;                // 165
    int32_t enableSpot;                  // 166
    int32_t enableIgnore;                // 167
    int32_t enablePosition;              // 168
    int32_t showAllParams;               // 169
    int32_t doorTriggersDetect;          // 170
    int32_t reserved171;                 // 171
    int32_t statisticsEnabled;           // 172
    int32_t spareOutputUse;              // 173
    int32_t maxOffset;                   // 174 pixels
    int32_t templateIsNg;                // 175
    int32_t liveRoiDisplay;              // 176
    int32_t logEnabled;                  // 177
    int32_t reserved178;                 // 178
    int32_t matchBrightness;             // 179
    int32_t angleCorrection;             // 180
    int32_t ioComPort;                   // 181 0 = COM1
    int32_t colorCamera[kCameras];       // 182
    int32_t grayChannel;                 // 190
    int32_t noLensOptimization;          // 191
    int32_t minSpot;                     // 192 pixels
    int32_t showManualCapture;           // 193
    int32_t temperatureChartEnabled;     // 194
    int32_t showFactoryParams;           // 195
    int32_t machineMode;                 // 196 0 standard, 1 two-colour, 2 turntable
    int32_t machineModeNext;             // 197 saved in the place of 196
    int32_t sideMode;                    // 198 0 first, 1 second, 2 (3) both
    int32_t preCutTime;                  // 199 tenths of a second
    int32_t autoExposure;                // 200
    int32_t autoShading;                 // 201
    int32_t enableBlackArea;             // 202
    int32_t enableWhiteArea;             // 203
    int32_t enableWhiteCount;            // 204
    int32_t temperatureAlarm;            // 205
    int32_t enableSimilarity;            // 206
    int32_t rotationCorrection;          // 207 degrees
    int32_t scratch;                     // 208 reserved positions of the stored rows
    char password[kPasswordBytes];       // 209..233 Latin-1, NUL-terminated
    int32_t reserved234;                 // 234
    int32_t ioRowCount;                  // 235 2..8
    int32_t ioCheckRow[10];              // 236
    int32_t ioRowInput[10];              // 246
    int32_t ioRowCutMode[10];            // 256
    int32_t reserved266[11];             // 266
    int32_t inputNameChoice[10];         // 277
    int32_t outputNameChoice[10];        // 287
    int32_t reserved297[15];             // 297
    int32_t externalTrigger;             // 312
    int32_t regularTime;                 // 313 minutes
    int32_t reserved314[32];             // 314
    int32_t paramGroupIndex;             // 346 kept in "sysadd.txt"
    int32_t productSignalPulse[2];       // 347 tenths of a second
    int32_t reserved349[6];              // 349
    int32_t languageNext;                // 355 language for the next start + 1, 0 none; saved in the place of CurrentLanguage
};

// What SysParam::machineMode (and machineModeNext) holds. The record keeps
// the plain stored number, so a value outside 0..2 read from an old or
// damaged file stays what it is until the loader's range check.
enum class MachineMode : int32_t { Standard = 0, TwoColour = 1, Turntable = 2 };

// A stored mode is exactly one of the named ones; a value outside 0..2 is
// none of them.
constexpr bool operator==(int32_t stored, MachineMode mode) { return stored == static_cast<int32_t>(mode); }
constexpr bool operator!=(int32_t stored, MachineMode mode) { return !(stored == mode); }

// Two-colour and turntable machines mould on two sides and use four
// detection positions (two per side); every other stored value, out-of-range
// ones included, is handled as a one-sided machine.
constexpr bool isTwoSided(int32_t machineMode)
{
    return machineMode == MachineMode::TwoColour || machineMode == MachineMode::Turntable;
}

// The mode a stored value stands for where one must be picked: a value
// outside 0..2 counts as the standard machine, as the loader makes it.
constexpr MachineMode machineModeOf(int32_t stored)
{
    return (stored == MachineMode::TwoColour || stored == MachineMode::Turntable) ? static_cast<MachineMode>(stored)
                                                                                   : MachineMode::Standard;
}

// Number of a member within the record, for code that must name values by
// number (store layout, change log): SYSPARAM_INDEX(exposeTime) == 0.
#define SYSPARAM_INDEX(member) static_cast<int>(offsetof(SysParam, member) / sizeof(int32_t))

// The current settings, read by every part of the system, and the working
// copy the settings dialogs edit. Created by the main window's start-up and
// kept until exit; GUI thread only.
extern SysParam *gSysParam;
extern SysParam *gSysParamEdit;

// The current settings; a record of constructor defaults while none is
// loaded (start-up, tests), so no reader goes through a null pointer.
const SysParam &currentSettings();

// Detection positions in use per camera: 2 in machine mode 0, 4 in modes 1
// and 2. Set once by loadSysParam.
extern int gDetectCount;

// The saved camera serials in camera order, 8 slots of NUL-terminated Latin-1
// text (at most 99 characters); empty at process start.
constexpr int kCameraSerialSlots = 8;
constexpr int kCameraSerialBytes = 100;
extern char gCameraSerials[kCameraSerialSlots][kCameraSerialBytes];

// Camera order (the camera-order dialog's result): entry k is the serial slot
// of the camera at screen position k. All 0 until the settings prepare it.
constexpr int kCameraOrderSlots = 8;
extern int gCameraOrder[kCameraOrderSlots];

// Names of IO board inputs and outputs 0..9 for the IO lamp row; the loader
// fills the first five of each by machine mode.
constexpr int kIoSignalNames = 10;
extern QString gInputNames[kIoSignalNames];
extern QString gOutputNames[kIoSignalNames];
