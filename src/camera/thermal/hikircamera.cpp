#include "camera/thermal/hikircamera.h"

#include "camera/thermal/yv12convert.h"
#include "camera/thermalreading.h"
#include "foundation/sysparam.h"
#include "platform/hcnetsdk/hcnetsdk.h"
#include "platform/hcnetsdk/playm4.h"

#include <QDebug>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <cstring>

std::map<int, HikIRCamera *> gPlayPortCameras;
std::mutex gPlayPortMutex;

namespace {
constexpr const char *kPassword = "qmvt2468";
constexpr uint16_t kLoginPort = 8000;
constexpr uint32_t kStatusBytes = 8192;
constexpr uint32_t kRuleBytes = 8168;
constexpr uint32_t kRuleRecordBytes = 204;
constexpr int kRuleRecords = 40;
constexpr uint32_t kParameterBytes = 136;
constexpr uint32_t kPlayerBufferBytes = 46086480;
std::atomic<int> gStartDelayMs{300};
constexpr int kPollIntervalMs = 30;

std::map<int, std::pair<int, int>> gResolutionSizes;
char gLocalAddresses[NET_DVR_LOCAL_ADDRESSES][NET_DVR_LOCAL_ADDRESS_BYTES];

void put16(uint8_t *p, uint16_t v) { std::memcpy(p, &v, 2); }
void put32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }
void putFloat(uint8_t *p, float v) { std::memcpy(p, &v, 4); }
uint32_t get32(const uint8_t *p)
{
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}
float getFloat(const uint8_t *p)
{
    float v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

void fillResolutionSizes()
{
    gResolutionSizes = {{1, {352, 288}}, {3, {704, 576}}, {12, {384, 288}}, {16, {640, 480}}, {17, {1600, 1200}},
                        {18, {800, 600}}, {19, {1280, 720}}, {20, {1280, 960}}, {76, {640, 512}}, {98, {2688, 1520}}};
}

// The 72-byte condition of the thermometry rules: size, channel, preset 1.
std::vector<uint8_t> ruleCondition(int32_t channel)
{
    std::vector<uint8_t> condition(72, 0);
    put32(condition.data(), 72);
    put32(condition.data() + 4, uint32_t(channel));
    put16(condition.data() + 8, 1);
    return condition;
}

// Standard-config requests on the condition bytes; the SDK writes its status
// into status when given.
NET_DVR_STD_CONFIG stdRequest(void *condition, uint32_t conditionSize, std::vector<uint8_t> *status)
{
    NET_DVR_STD_CONFIG config{};
    config.lpCondBuffer = condition;
    config.dwCondSize = conditionSize;
    if (status) {
        config.lpStatusBuffer = status->data();
        config.dwStatusSize = kStatusBytes;
    }
    return config;
}
// A get that fills out.
NET_DVR_STD_CONFIG getRequest(void *condition, uint32_t conditionSize, void *out, uint32_t outSize,
                              std::vector<uint8_t> *status)
{
    NET_DVR_STD_CONFIG config = stdRequest(condition, conditionSize, status);
    config.lpOutBuffer = out;
    config.dwOutSize = outSize;
    return config;
}
// A set that sends in.
NET_DVR_STD_CONFIG setRequest(void *condition, uint32_t conditionSize, void *in, uint32_t inSize,
                              std::vector<uint8_t> *status)
{
    NET_DVR_STD_CONFIG config = stdRequest(condition, conditionSize, status);
    config.lpInBuffer = in;
    config.dwInSize = inSize;
    return config;
}
} // namespace

HKHotCameraThread::HKHotCameraThread(HikIRCamera *owner, QObject *parent) : QThread(parent), camera(owner) {}

void HKHotCameraThread::setStartDelay(int milliseconds)
{
    gStartDelayMs = std::max(0, milliseconds);
}

void HKHotCameraThread::run()
{
    for (int waited = 0; waited < gStartDelayMs && running; waited += 10)
        msleep(10);
    while (running) {
        camera->convertWaitingFrame();
        msleep(kPollIntervalMs);
    }
}

HikIRCamera::HikIRCamera() : ThermalCamera(CameraInfo(), false) {}

HikIRCamera::HikIRCamera(const CameraInfo &info) : ThermalCamera(info, true) {}

HikIRCamera::~HikIRCamera()
{
    close();
}

QString HikIRCamera::factoryAddressFor(const QString &localAddress)
{
    const QStringList parts = localAddress.split(QLatin1Char('.'));
    bool ok = false;
    const int n = parts.size() > 2 ? parts[2].toInt(&ok) : 0;
    return QStringLiteral("192.168.%1.64").arg(ok && n >= 0 && n <= 255 ? n : 0);
}

int32_t HikIRCamera::login(const char *address, uint8_t *deviceInfo)
{
    NET_DVR_USER_LOGIN_INFO request{};
    std::strncpy(request.sDeviceAddress, address, sizeof request.sDeviceAddress - 1);
    request.wPort = kLoginPort;
    std::strncpy(request.sUserName, "admin", sizeof request.sUserName - 1);
    std::strncpy(request.sPassword, kPassword, sizeof request.sPassword - 1);
    return NET_DVR_Login_V40(&request, deviceInfo);
}

QList<CameraInfo> HikIRCamera::enumerate()
{
    {
        std::lock_guard<std::mutex> lock(gPlayPortMutex);
        gPlayPortCameras.clear();
    }
    NET_DVR_Init();
    std::memset(gLocalAddresses, 0, sizeof gLocalAddresses);
    uint32_t count = 1;
    int bind = 0;
    QList<CameraInfo> found;
    if (!NET_DVR_GetLocalIP(gLocalAddresses, &count, &bind)) {
        qInfo() << "NET_DVR_GetLocalIP failed, error code:" << NET_DVR_GetLastError();
    } else {
        int number = 0;
        for (uint32_t i = 0; i < std::min<uint32_t>(count, NET_DVR_LOCAL_ADDRESSES); ++i) {
            NET_DVR_SetValidIP(i, 0);
            const QString local = QString::fromLatin1(gLocalAddresses[i], int(strnlen(gLocalAddresses[i], NET_DVR_LOCAL_ADDRESS_BYTES)));
            const QByteArray host = factoryAddressFor(local).toLatin1();
            uint8_t deviceInfo[NET_DVR_DEVICEINFO_BYTES] = {};
            const int32_t user = login(host.constData(), deviceInfo);
            if (user < 0) {
                qInfo().noquote() << "Login DVR failed ..., error code:" << NET_DVR_GetLastError();
                continue;
            }
            CameraInfo info;
            info.iid = CameraIid::kHikIR;
            info.setSerial(reinterpret_cast<const char *>(deviceInfo), 48);
            info.setAddress(host.constData());
            info.name = QStringLiteral("IRCamera");
            info.subIndex = number++;
            found.append(info);
            uint8_t device[132] = {};
            uint32_t returned = 0;
            if (NET_DVR_GetDVRConfig(user, NET_DVR_GET_DEVICECFG, 1, device, sizeof device, &returned) && device[124] == 2) {
                info.name = QStringLiteral("RGBCamera");
                info.subIndex = number++;
                found.append(info);
            }
            NET_DVR_Logout(user);
        }
        if (found.isEmpty())
            NET_DVR_Cleanup();
        fillResolutionSizes();
    }
    NET_DVR_SetLogToFile(0, "./sdkLog1", 0);
    NET_DVR_SetLogPrint(0);
    return found;
}

std::unique_ptr<CameraInterface> HikIRCamera::create(const CameraInfo &info)
{
    return std::make_unique<HikIRCamera>(info);
}

bool HikIRCamera::open()
{
    if (isPrototype())
        return false;
    if (gResolutionSizes.empty())
        fillResolutionSizes();
    NET_DVR_SetConnectTime(2000, 1);
    NET_DVR_SetReconnect(10000, 1);
    uint8_t deviceInfo[NET_DVR_DEVICEINFO_BYTES] = {};
    loginId = login(cameraInfo.address, deviceInfo);
    if (loginId < 0) {
        qInfo().noquote() << QStringLiteral("Login DVR failed ... LastError[%1]").arg(NET_DVR_GetLastError());
        return false;
    }
    uint8_t device[132] = {};
    uint32_t returned = 0;
    if (NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_DEVICECFG, 1, device, sizeof device, &returned) && device[124] == 2) {
        const bool visible = cameraInfo.name == QLatin1String("RGBCamera");
        channel = visible ? 1 : 2;
        channelKind = visible ? CAMERA_VISIBLE : CAMERA_THERMAL;
    }
    std::vector<uint8_t> ccd(492, 0);
    NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_CCDPARAMCFG, channel, ccd.data(), uint32_t(ccd.size()), &returned);
    ccd[28] = 0;
    NET_DVR_SetDVRConfig(loginId, NET_DVR_SET_CCDPARAMCFG, channel, ccd.data(), uint32_t(ccd.size()));

    uint8_t condition[112] = {};
    put32(condition, 112);
    put32(condition + 4, 72);
    put32(condition + 40, uint32_t(channel));
    uint8_t output[116] = {};
    uint32_t status = 0;
    NET_DVR_GetDeviceConfig(loginId, NET_DVR_GET_STREAM_INFO, 1, condition, sizeof condition, &status, output,
                            sizeof output);
    uint32_t code = get32(output + 36);
    if (code < 255)
        code = output[9];

    if (!pollThread)
        pollThread = new HKHotCameraThread(this, this);
    int width = frameWidth;
    int height = frameHeight;
    auto size = gResolutionSizes.find(int(code));
    if (size != gResolutionSizes.end()) {
        width = size->second.first;
        height = size->second.second;
    }
    sizeBuffers(width, height);
    {
        std::lock_guard<std::mutex> lock(*frameMutex);
        yv12Buffer.assign(size_t(pixelCount) * 4, 0);
        decodedFrame = false;
    }
    statusBuffer.assign(kStatusBytes, 0);
    opened = true;
    if (channelKind == CAMERA_THERMAL)
        thermalSetup();
    return true;
}

void HikIRCamera::thermalSetup()
{
    uint8_t basic[68] = {};
    put32(basic, 68);
    basic[4] = 1;
    NET_DVR_STD_CONFIG config = setRequest(&channel, 4, basic, sizeof basic, &statusBuffer);
    if (!NET_DVR_SetSTDConfig(loginId, NET_DVR_SET_THERMAL_BASIC, &config))
        qInfo().noquote() << QString::fromUtf8("测温基本参数配置set failed, error code:") << NET_DVR_GetLastError();
    updateThermometry(temperatureRange, true);

    uint8_t overlay[76] = {};
    uint32_t returned = 0;
    NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_IMAGEOVERLAYCFG, channel, overlay, sizeof overlay, &returned);
    put16(overlay + 4, 2);
    NET_DVR_SetDVRConfig(loginId, NET_DVR_SET_IMAGEOVERLAYCFG, channel, overlay, sizeof overlay);
    std::vector<uint8_t> compress(7752, 0);
    NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_COMPRESSCFG, channel, compress.data(), uint32_t(compress.size()), &returned);
    put32(compress.data() + 104, 0);
    put32(compress.data() + 7676, 0);
    NET_DVR_SetDVRConfig(loginId, NET_DVR_GET_COMPRESSCFG + 1, channel, compress.data(), uint32_t(compress.size()));
}

void HikIRCamera::updateThermometry(int value, bool setsRange)
{
    if (loginId < 0)
        return;
    if (channelKind != CAMERA_THERMAL) {
        std::vector<uint8_t> ccd(492, 0);
        uint32_t returned = 0;
        NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_CCDPARAMCFG, channel, ccd.data(), uint32_t(ccd.size()), &returned);
        return;
    }
    uint8_t parameters[kParameterBytes] = {};
    NET_DVR_STD_CONFIG read = getRequest(&channel, 4, parameters, kParameterBytes, &statusBuffer);
    if (NET_DVR_GetSTDConfig(loginId, NET_DVR_GET_THERMOMETRY_BASICPARAM, &read))
        qInfo().noquote() << QString::fromUtf8("测温基本参数配置 get is successful!");
    else
        qInfo().noquote() << QString::fromUtf8("测温基本参数配置 get failed, error code: %1").arg(NET_DVR_GetLastError());
    put16(parameters + 4, 1);
    if (setsRange)
        parameters[7] = uint8_t(value > 2 ? 2 : value);
    parameters[8] = 0;
    parameters[11] = 0;
    putFloat(parameters + 12, 0.2f);
    parameters[16] = 2;
    put32(parameters + 40, 28);
    parameters[49] = 1;
    put16(parameters + 50, 1);
    putFloat(parameters + 52, 26.0f);
    std::memset(parameters + 72, 1, 4);
    parameters[84] = 255;
    NET_DVR_STD_CONFIG write = setRequest(&channel, 4, parameters, kParameterBytes, nullptr);
    if (NET_DVR_SetSTDConfig(loginId, NET_DVR_SET_THERMOMETRY_BASICPARAM, &write))
        qInfo().noquote() << QString::fromUtf8("测温基本参数配置set is successful!");
    else
        qInfo().noquote() << QString::fromUtf8("测温基本参数配置set failed, error code: %1").arg(NET_DVR_GetLastError());
}

void HikIRCamera::setContrast(int value)
{
    temperatureRange = value > 2 ? 2 : value;
    updateThermometry(value, true);
}

void HikIRCamera::setPlayWindow(QWidget *window)
{
    playWindow = window;
}

QJsonObject HikIRCamera::autoAdjust(bool on)
{
    if (on && loginId >= 0)
        NET_DVR_FocusOnePush(loginId, channel);
    return QJsonObject();
}

bool HikIRCamera::startGrabbing()
{
    if (loginId < 0)
        return false;
    if (realPlayHandle >= 0)
        return true;
    uint8_t preview[NET_DVR_PREVIEW_BYTES] = {};
    put32(preview, uint32_t(channel));
    const int32_t handle = NET_DVR_RealPlay_V40(loginId, preview, &HikIRCamera::dataCallback, this);
    if (handle < 0) {
        qInfo().noquote() << "NET_DVR_RealPlay_V40 failed, error code:" << NET_DVR_GetLastError();
        return false;
    }
    realPlayHandle = handle;
    if (pollThread && !pollThread->isRunning()) {
        pollThread->running = true;
        pollThread->start(QThread::InheritPriority);
        pollThreadStarted = true;
    }
    return true;
}

void HikIRCamera::unregisterPort(int port)
{
    if (port < 0)
        return;
    std::lock_guard<std::mutex> lock(gPlayPortMutex);
    auto it = gPlayPortCameras.find(port);
    if (it != gPlayPortCameras.end() && it->second == this)
        gPlayPortCameras.erase(it);
}

void HikIRCamera::stopGrabbing()
{
    if (realPlayHandle < 0)
        return;
    // The data callback has ended once this returns: playPort is ours again.
    NET_DVR_StopRealPlay(realPlayHandle);
    realPlayHandle = -1;
    const int port = playPort.exchange(-1);
    if (port >= 0) {
        PlayM4_Stop(port);
        PlayM4_CloseStream(port);
        PlayM4_FreePort(port);
    }
    unregisterPort(port);
    if (pollThread) {
        pollThread->running = false;
        pollThread->wait();
    }
}

void HikIRCamera::close()
{
    stopGrabbing();
    if (loginId >= 0)
        NET_DVR_Logout(loginId);
    loginId = -2;
    if (pollThread) {
        pollThread->running = false;
        if (pollThreadStarted)
            pollThread->wait();
        delete pollThread;
        pollThread = nullptr;
        pollThreadStarted = false;
    }
}

void HikIRCamera::dataCallback(int32_t, uint32_t type, uint8_t *data, uint32_t length, void *user)
{
    if (user)
        static_cast<HikIRCamera *>(user)->onStreamData(type, data, length);
}

void HikIRCamera::onStreamData(uint32_t type, uint8_t *data, uint32_t length)
{
    if (type == NET_DVR_SYSHEAD && playPort < 0) {
        int32_t port = -1;
        if (!PlayM4_GetPort(&port))
            return;
        bool ready = length > 0 && data;
        ready = ready && PlayM4_SetStreamOpenMode(port, 0);
        ready = ready && PlayM4_OpenStream(port, data, length, kPlayerBufferBytes);
        ready = ready && PlayM4_SetDisplayCallBackEx(port, &HikIRCamera::displayCallback, nullptr);
        ready = ready && PlayM4_SetDisplayBuf(port, 1);
        // Registered before decoding starts, so the first frame finds its driver.
        if (ready) {
            std::lock_guard<std::mutex> lock(gPlayPortMutex);
            gPlayPortCameras[port] = this;
        }
        if (ready && PlayM4_Play(port, nullptr)) {
            playPort = port;
            return;
        }
        if (ready)
            qInfo() << "PlayM4_Play failed, error code:" << PlayM4_GetLastError(port);
        unregisterPort(port);
        PlayM4_CloseStream(port);
        PlayM4_FreePort(port);
        return;
    }
    if (type == NET_DVR_STREAMDATA && length > 0 && playPort >= 0) {
        const int port = playPort;
        if (!PlayM4_InputData(port, data, length) && PlayM4_GetLastError(port) == PLAYM4_BUF_OVER)
            QThread::msleep(2);
    }
}

void HikIRCamera::displayCallback(DISPLAY_INFO *info)
{
    if (!info)
        return;
    HikIRCamera *camera = nullptr;
    {
        std::lock_guard<std::mutex> lock(gPlayPortMutex);
        auto it = gPlayPortCameras.find(info->nPort);
        if (it == gPlayPortCameras.end())
            return;
        camera = it->second;
    }
    // Safe without the map's lock: stopping a port waits for this callback
    // before the driver unregisters it and can go away.
    camera->onDecodedFrame(reinterpret_cast<const uint8_t *>(info->pBuf), info->nBufLen);
}

void HikIRCamera::onDecodedFrame(const uint8_t *data, int64_t length)
{
    // A frame of another size would be converted as a wrong picture.
    if (!data || length != yv12FrameBytes(frameWidth, frameHeight)) {
        countDroppedFrame();
        return;
    }
    std::lock_guard<std::mutex> lock(*frameMutex);
    const size_t bytes = std::min(size_t(length), yv12Buffer.size());
    std::memcpy(yv12Buffer.data(), data, bytes);
    decodedFrame = true;
}

void HikIRCamera::convertWaitingFrame()
{
    std::lock_guard<std::mutex> lock(*frameMutex);
    if (!decodedFrame)
        return;
    const bool converted = bufferColorMode
        ? yuv420ToBgra(yv12Buffer.data(), outputBuffer.data(), frameWidth, frameHeight, false)
        : yuv420ToGray(yv12Buffer.data(), outputBuffer.data(), frameWidth, frameHeight, false);
    decodedFrame = false;
    if (converted)
        frameStoredLocked();
}

void HikIRCamera::setMeasureConfig(const QVariant &config, int mode)
{
    ThermalRegionList regions;
    if (mode != 0 || !readThermalRegions(config, regions))
        return;
    if (loginId < 0)
        return;
    std::vector<uint8_t> condition = ruleCondition(channel);
    std::vector<uint8_t> rules(kRuleBytes, 0);
    put32(rules.data(), kRuleBytes);
    put16(rules.data() + 4, 1);
    NET_DVR_STD_CONFIG read = getRequest(condition.data(), uint32_t(condition.size()), rules.data(), kRuleBytes,
                                         &statusBuffer);
    const bool rulesRead = NET_DVR_GetSTDConfig(loginId, NET_DVR_GET_THERMOMETRY_PRESETINFO, &read) != 0;
    clearMeasurements();
    for (auto &row : regionOffset)
        row.fill(0);
    if (!rulesRead) {
        // Written back, the empty buffer would wipe the camera's other
        // rules: nothing goes out and the regions have no reading.
        qInfo() << "thermometry rules not read, error code:" << NET_DVR_GetLastError();
        return;
    }
    qInfo() << "thermometry rules read";

    const float w = float(frameWidth);
    const float h = float(frameHeight);
    for (const ThermalRegion &r : regions) {
        if (!validRegion(r.position, r.index) || r.func != kThermalTemperatureFunc
            || r.shapeType != kThermalRectangleShape)
            continue;
        if (r.position >= kThermalMeasuredPositions) {
            // Read through the rule of the region it copies, with its own
            // value kind and offset.
            regionMode[size_t(r.position)][size_t(r.index)] = highHalfUnsigned(r.para2);
            regionOffset[size_t(r.position)][size_t(r.index)] = highHalf(r.para1);
            continue;
        }
        // Rule k = j + 10 p: a region index of 10 or more would take a rule of
        // another region (or one past the camera's 40).
        if (r.index >= kRulesPerPosition) {
            qInfo() << "temperature region" << r.index << "of position" << r.position
                    << "has no thermometry rule (indices 0 to 9 are measured)";
            continue;
        }
        const int k = r.index + kRulesPerPosition * r.position;
        regionMode[size_t(r.position)][size_t(r.index)] = highHalfUnsigned(r.para2);
        regionOffset[size_t(r.position)][size_t(r.index)] = highHalf(r.para1);
        // The record goes back as the camera sent it but for these fields.
        uint8_t *rule = rules.data() + 8 + kRuleRecordBytes * uint32_t(k);
        rule[0] = 1;
        rule[1] = uint8_t(k + 1);
        const std::optional<int> distance = ruleDistance(r.camera);
        if (distance)
            put16(rule + 2, uint16_t(*distance));
        putFloat(rule + 4, lowHalfUnsigned(r.para1) / 100.0f);
        rule[8] = 2;
        rule[11] = 1;
        putFloat(rule + 12, float(highHalfUnsigned(r.para3)));
        const QByteArray name = QByteArray::number(r.index);
        std::memset(rule + 16, 0, 31);
        std::memcpy(rule + 16, name.constData(), size_t(std::min(name.size(), 31)));
        rule[111] = r.position == 0 ? 0 : 1;
        const QRect &R = r.rect;
        if (r.position == 0) {
            putFloat(rule + 112, R.center().x() / w);
            putFloat(rule + 116, R.center().y() / h);
        } else {
            put32(rule + 120, 4);
            std::memset(rule + 156, 0, kRuleRecordBytes - 156); // the six further point places
            const float corners[4][2] = {{R.x() / w, R.y() / h}, {R.right() / w, R.y() / h},
                                         {R.right() / w, R.bottom() / h}, {R.x() / w, R.bottom() / h}};
            for (int c = 0; c < 4; ++c) {
                putFloat(rule + 124 + 8 * c, corners[c][0]);
                putFloat(rule + 128 + 8 * c, corners[c][1]);
            }
        }
        regionConfigured[size_t(r.position)][size_t(r.index)] = true;
    }
    linkCopiedPositions(regions);
    put32(rules.data(), kRuleBytes);
    put16(rules.data() + 4, 1);
    NET_DVR_STD_CONFIG write = setRequest(condition.data(), uint32_t(condition.size()), rules.data(), kRuleBytes,
                                          &statusBuffer);
    if (NET_DVR_SetSTDConfig(loginId, NET_DVR_SET_THERMOMETRY_PRESETINFO, &write)) {
        qInfo().noquote() << QString::fromUtf8("预置点设置 is successful!");
    } else {
        qInfo().noquote() << QString::fromUtf8("预置点 failed, error code: %1").arg(NET_DVR_GetLastError());
        clearMeasurements();
    }
}

std::optional<int> HikIRCamera::ruleDistance(int camera)
{
    if (!gSysParam || camera < 0 || camera >= SysParam::kCameras)
        return std::nullopt;
    return gSysParam->distance[camera];
}

bool HikIRCamera::readTemperature(int position, int index, int &temperature)
{
    const int source = measuredThrough(position, index);
    if (loginId < 0 || source < 0 || index >= kRulesPerPosition)
        return false;
    const int id = source * kRulesPerPosition + index;
    uint8_t reply[44] = {};
    uint32_t returned = 0;
    if (!NET_DVR_GetDVRConfig(loginId, NET_DVR_GET_RULE_TEMPERATURE, id + 1, reply, sizeof reply, &returned)) {
        qInfo().noquote() << QString::fromUtf8("获取温度失败, error code: %1\n").arg(NET_DVR_GetLastError());
        return false;
    }
    const int mode = regionMode[size_t(position)][size_t(index)];
    float value = mode == kModeAverage ? getFloat(reply + 8) : (mode == kModeMaximum ? getFloat(reply) : getFloat(reply + 4));
    if (!plausibleTemperature(value))
        return false;
    value += float(regionOffset[size_t(position)][size_t(index)]);
    if (!plausibleTemperature(value))
        return false;
    temperature = int(value);
    return true;
}

void HikIRCamera::getTemperature(const QVariant &request, QVariant &result, int mode)
{
    if (mode != 0)
        return;
    const QJsonObject object = request.toJsonObject();
    const int position = object.value(QStringLiteral("detect")).toInt(0);
    const int index = object.value(QStringLiteral("funcNO")).toInt(0);
    int temperature = 0;
    result = readTemperature(position, index, temperature) ? QVariant(double(temperature)) : QVariant();
}
