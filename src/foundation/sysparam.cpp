#include "foundation/sysparam.h"

#include <QByteArray>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

// The record is addressed by number through its first member; these checks
// keep the member list and the numbering in step.
static_assert(std::is_standard_layout<SysParam>::value, "SysParam must stay standard layout");
static_assert(sizeof(SysParam) == SysParam::kValueCount * sizeof(int32_t), "SysParam must be 356 values");
static_assert(SYSPARAM_INDEX(exposeTime) == 0, "");
static_assert(SYSPARAM_INDEX(adjustPlus) == 8, "");
static_assert(SYSPARAM_INDEX(tempRange) == 64, "");
static_assert(SYSPARAM_INDEX(trigInDelay) == 72, "");
static_assert(SYSPARAM_INDEX(detectInput) == 81, "");
static_assert(SYSPARAM_INDEX(inputInvert) == 99, "");
static_assert(SYSPARAM_INDEX(outputInitial) == 108, "");
static_assert(SYSPARAM_INDEX(semiAuto) == 118, "");
static_assert(SYSPARAM_INDEX(detectEnable) == 119, "");
static_assert(SYSPARAM_INDEX(syncCavityToProduct) == 127, "");
static_assert(SYSPARAM_INDEX(reserved142) == 142, "");
static_assert(SYSPARAM_INDEX(spareInputUse) == 153, "");
static_assert(SYSPARAM_INDEX(enableDefect) == 165, "");
static_assert(SYSPARAM_INDEX(spareOutputUse) == 173, "");
static_assert(SYSPARAM_INDEX(ioComPort) == 181, "");
static_assert(SYSPARAM_INDEX(colorCamera) == 182, "");
static_assert(SYSPARAM_INDEX(grayChannel) == 190, "");
static_assert(SYSPARAM_INDEX(machineMode) == 196, "");
static_assert(SYSPARAM_INDEX(enableSimilarity) == 206, "");
static_assert(SYSPARAM_INDEX(scratch) == 208, "");
static_assert(SYSPARAM_INDEX(password) == 209, "");
static_assert(SYSPARAM_INDEX(reserved234) == 234, "");
static_assert(SYSPARAM_INDEX(ioRowCount) == 235, "");
static_assert(SYSPARAM_INDEX(ioCheckRow) == 236, "");
static_assert(SYSPARAM_INDEX(ioRowInput) == 246, "");
static_assert(SYSPARAM_INDEX(ioRowCutMode) == 256, "");
static_assert(SYSPARAM_INDEX(inputNameChoice) == 277, "");
static_assert(SYSPARAM_INDEX(outputNameChoice) == 287, "");
static_assert(SYSPARAM_INDEX(externalTrigger) == 312, "");
static_assert(SYSPARAM_INDEX(regularTime) == 313, "");
static_assert(SYSPARAM_INDEX(reserved314) == 314, "");
static_assert(SYSPARAM_INDEX(paramGroupIndex) == 346, "");
static_assert(SYSPARAM_INDEX(productSignalPulse) == 347, "");
static_assert(SYSPARAM_INDEX(reserved349) == 349, "");
static_assert(SYSPARAM_INDEX(languageNext) == 355, "");

SysParam *gSysParam = nullptr;
SysParam *gSysParamEdit = nullptr;
int gDetectCount = 2;
char gCameraSerials[kCameraSerialSlots][kCameraSerialBytes] = {};
int gCameraOrder[kCameraOrderSlots] = {};
QString gInputNames[kIoSignalNames];
QString gOutputNames[kIoSignalNames];

const SysParam &currentSettings()
{
    static const SysParam defaults;
    return gSysParam ? *gSysParam : defaults;
}

SysParam::SysParam()
{
    std::memset(static_cast<void *>(this), 0, sizeof(*this));
    std::fill(std::begin(outputInitial), std::end(outputInitial), 1);
    detectEnable[1] = 1;
    ioRowCount = 2;
    regularTime = 30;
}

namespace {
int32_t &outOfRangeValue()
{
    static int32_t sink;
    sink = 0;
    return sink;
}
} // namespace

int32_t SysParam::value(int n) const
{
    assert(validIndex(n));
    if (!validIndex(n))
        return 0;
    int32_t v;
    std::memcpy(&v, reinterpret_cast<const char *>(this) + n * sizeof(int32_t), sizeof v);
    return v;
}

int32_t &SysParam::value(int n)
{
    assert(validIndex(n));
    if (!validIndex(n))
        return outOfRangeValue();
    return reinterpret_cast<int32_t *>(this)[n];
}

QByteArray SysParam::passwordBytes() const
{
    return QByteArray(password, static_cast<int>(strnlen(password, kPasswordBytes - 1)));
}

bool SysParam::setPasswordBytes(const QByteArray &bytes)
{
    const int length = static_cast<int>(strnlen(bytes.constData(), bytes.size()));
    if (length >= kPasswordBytes)
        return false;
    std::memset(password, 0, sizeof password);
    std::memcpy(password, bytes.constData(), length);
    return true;
}

QString SysParam::passwordText() const
{
    return QString::fromLatin1(passwordBytes());
}

bool SysParam::setPasswordText(const QString &text)
{
    if (text.size() > kPasswordMaxLength)
        return false;
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff || ch.unicode() == 0)
            return false;
    }
    return setPasswordBytes(text.toLatin1());
}

bool SysParam::sameAs(const SysParam &other) const
{
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}
