#include "camera/camerainterface.h"

#include <algorithm>
#include <cstring>

int registerCameraTypeMetaType()
{
    static const int id = qRegisterMetaType<CAMERA_TYPE>("CAMERA_TYPE");
    return id;
}

namespace {
// The type must be known before any queued connection carries it.
const int gCameraTypeId = registerCameraTypeMetaType();
} // namespace

static void copyField(char *field, size_t fieldBytes, const char *text, size_t maxLength)
{
    std::memset(field, 0, fieldBytes);
    if (!text)
        return;
    const size_t limit = std::min(maxLength, fieldBytes - 1);
    const size_t length = strnlen(text, limit);
    std::memcpy(field, text, length);
}

void CameraInfo::setSerial(const char *text, size_t maxLength)
{
    copyField(serial, sizeof serial, text, maxLength);
}

void CameraInfo::setAddress(const char *text, size_t maxLength)
{
    copyField(address, sizeof address, text, maxLength);
}

CameraInterface::CameraInterface(QObject *parent) : QObject(parent)
{
    (void)gCameraTypeId;
}

CameraInterface::~CameraInterface() = default;
