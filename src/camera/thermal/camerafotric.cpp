#include "camera/thermal/camerafotric.h"

#include "camera/thermalreading.h"
#include "foundation/imageconvert.h"

#include <QDebug>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

namespace {
constexpr const char *kHostsVariable = "MOULDMONITOR_THERMAL_HOSTS";
std::atomic<int> gCloseDelayMs{200};

std::mutex gProbeHostsMutex; // guards the two below
bool gProbeHostsSet = false;
QStringList gProbeHosts;

// Entry index -> 0xRRGGBB.
const uint32_t kPalette[256] = {
    0x000F14, 0x000E19, 0x000C1F, 0x000B25, 0x000A2B, 0x000932, 0x000838, 0x00073C, 0x000642, 0x000548, 0x00034B, 0x000352, 0x020255, 0x080058, 0x0A005F, 0x0D0061,
    0x120066, 0x17006A, 0x19006D, 0x1D0070, 0x210077, 0x240078, 0x28007B, 0x2B007E, 0x2F0082, 0x330083, 0x360086, 0x390089, 0x3C008A, 0x40008C, 0x43008F, 0x450090,
    0x4A0091, 0x4D0094, 0x4F0095, 0x520096, 0x560097, 0x590098, 0x5C009B, 0x5E009B, 0x60009C, 0x65009D, 0x67009F, 0x6D00A1, 0x7100A0, 0x7300A0, 0x7600A1, 0x7800A0,
    0x7B00A2, 0x7E00A2, 0x8000A1, 0x8300A2, 0x8400A0, 0x8600A1, 0x8A00A2, 0x8D009F, 0x9001A0, 0x9102A0, 0x95029F, 0x95059E, 0x96069B, 0x9B069A, 0x9C0799, 0x9D089A,
    0xA1089A, 0xA30A99, 0xA40C96, 0xA60D94, 0xA90D95, 0xAC0E92, 0xAC1093, 0xAE1191, 0xB11290, 0xB4138F, 0xB3168A, 0xB61789, 0xB71886, 0xBA1887, 0xBD1985, 0xC01A84,
    0xC11C81, 0xC01F7F, 0xC51F7C, 0xC6217B, 0xC62177, 0xC92374, 0xC82575, 0xC92673, 0xCE2770, 0xCF286F, 0xD02A6C, 0xD02D69, 0xD22E66, 0xD43065, 0xD53263, 0xD73360,
    0xD7365D, 0xDA365C, 0xDB3859, 0xDB3B56, 0xDC3D55, 0xDC3E52, 0xDC4050, 0xDC424D, 0xDC434C, 0xDC4649, 0xDC4846, 0xDC4941, 0xDC4B42, 0xDC4D40, 0xDC4F3D, 0xDC513C,
    0xDC5339, 0xDC5434, 0xDC5631, 0xDC5930, 0xDC5B2F, 0xDC5C2D, 0xDC5F2A, 0xDC6127, 0xDC6324, 0xDC6423, 0xDC6620, 0xDC691F, 0xDC6A1F, 0xDC6C1C, 0xDC6F19, 0xDC7117,
    0xDC7216, 0xDC7413, 0xDC7614, 0xDC7811, 0xDC7B11, 0xDC7D0E, 0xDC7F0D, 0xDC7F0B, 0xDC8309, 0xDC8307, 0xDC8606, 0xDC8705, 0xDC8801, 0xDC8A01, 0xDC8D00, 0xDC8E00,
    0xDC9100, 0xDC9300, 0xDC9400, 0xDC9600, 0xDC9800, 0xDC9A00, 0xDC9C00, 0xDC9E00, 0xDCA000, 0xDCA300, 0xDCA600, 0xDCAA00, 0xDCAB00, 0xDCAD00, 0xDCAE00, 0xDCB000,
    0xDCB200, 0xDCB400, 0xDCB600, 0xDCB800, 0xDCBA00, 0xDCBB00, 0xDCBD00, 0xDCBF00, 0xDCC101, 0xDCC302, 0xDCC503, 0xDCC704, 0xDCC708, 0xDCC909, 0xDCCC08, 0xDCCD0D,
    0xDCCE0E, 0xDCD011, 0xDCD115, 0xDCD414, 0xDCD417, 0xDCD61B, 0xDCD91D, 0xDCDA21, 0xDCDC24, 0xDCDD27, 0xDCDE2A, 0xDCE02D, 0xDCE131, 0xDCE236, 0xDCE339, 0xDCE53E,
    0xDCE641, 0xDCE646, 0xDCE64C, 0xDCE651, 0xDCE656, 0xDCE659, 0xDCE660, 0xDCE666, 0xDCE66B, 0xDCE670, 0xDCE675, 0xDCE67D, 0xDCE683, 0xDCE688, 0xDCE68D, 0xDCE695,
    0xDCE69D, 0xDCE6A0, 0xDCE6A9, 0xDCE6B0, 0xDCE6B1, 0xDCE6B2, 0xDCE6B3, 0xDCE6B4, 0xDCE6B5, 0xDCE6B6, 0xDCE6B7, 0xDCE6B8, 0xDCE6B9, 0xDCE6BA, 0xDCE6BB, 0xDCE6BC,
    0xDCE6BD, 0xDCE6BE, 0xDCE6BF, 0xDCE6C0, 0xDCE6C1, 0xDCE6C2, 0xDCE6C3, 0xDCE6C4, 0xDCE6C5, 0xDCE6C6, 0xDCE6C7, 0xDCE6C8, 0xDCE6C9, 0xDCE6CA, 0xDCE6CB, 0xDCE6CC,
    0xDCE6CD, 0xDCE6CE, 0xDCE6CF, 0xDCE6D0, 0xDCE6D1, 0xDCE6D2, 0xDCE6D3, 0xDCE6D4, 0xDCE6D5, 0xDCE6D6, 0xDCE6D7, 0xDCE6D8, 0xDCE6D9, 0xDCE6DA, 0xDCE6DB, 0xDCE6DC,
};

CameraFotric::Palette makePalette()
{
    CameraFotric::Palette palette{};
    for (int i = 0; i < 256; ++i)
        palette[size_t(i)] = {uint8_t(kPalette[i] >> 16), uint8_t(kPalette[i] >> 8), uint8_t(kPalette[i])};
    return palette;
}

// Milliseconds since start.
int elapsedMs(std::chrono::steady_clock::time_point start)
{
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}
} // namespace

CameraFotric::CameraFotric() : ThermalCamera(CameraInfo(), false) {}

CameraFotric::CameraFotric(const CameraInfo &info) : ThermalCamera(info, true) {}

CameraFotric::~CameraFotric()
{
    // The stream thread is joined before the buffers it writes go away.
    dropClient();
}

void CameraFotric::dropClient()
{
    requestQueue.reset();
    streamWanted = false;
    restClient.reset();
    for (auto &state : objectState)
        state = NoObject;
}

const CameraFotric::Palette &CameraFotric::falseColourTable()
{
    static const Palette palette = makePalette();
    return palette;
}

void CameraFotric::falseColour(const uint16_t *raw, int count, const Palette &palette, uint8_t *destination)
{
    uint16_t lowest = 65535;
    uint16_t highest = 0;
    for (int i = 0; i < count; ++i) {
        lowest = std::min(lowest, raw[i]);
        highest = std::max(highest, raw[i]);
    }
    const int range = std::max(1, int(highest) - int(lowest));
    for (int i = 0; i < count; ++i) {
        const int k = ((int(raw[i]) - int(lowest)) * 255) / range;
        const auto &rgb = palette[size_t(k)];
        uint8_t *out = destination + size_t(i) * 4;
        out[0] = rgb[2];
        out[1] = rgb[1];
        out[2] = rgb[0];
        out[3] = 0;
    }
}

void CameraFotric::greyFrame(const uint16_t *raw, int width, int height, const Palette &palette, uint8_t *scratch,
                             uint8_t *destination)
{
    falseColour(raw, width * height, palette, scratch);
    rgb32ToGray(destination, reinterpret_cast<const uint32_t *>(scratch), width, height);
    cv::Mat output(height, width, CV_8UC1, destination);
    cv::Mat median(height, width, CV_8UC1, scratch);
    cv::medianBlur(output, median, 3);
    cv::bilateralFilter(median, output, 3, 50, 25);
}

void CameraFotric::setProbeHosts(const QStringList &hosts)
{
    std::lock_guard<std::mutex> lock(gProbeHostsMutex);
    gProbeHostsSet = true;
    gProbeHosts = hosts;
}

void CameraFotric::clearProbeHosts()
{
    std::lock_guard<std::mutex> lock(gProbeHostsMutex);
    gProbeHostsSet = false;
    gProbeHosts.clear();
}

QStringList CameraFotric::probeHosts()
{
    {
        std::lock_guard<std::mutex> lock(gProbeHostsMutex);
        if (gProbeHostsSet)
            return gProbeHosts;
    }
    std::optional<QString> variable;
    if (qEnvironmentVariableIsSet(kHostsVariable))
        variable = QString::fromLocal8Bit(qgetenv(kHostsVariable));
    return probeHostsOf(variable, panelPcBuild());
}

QStringList CameraFotric::probeHostsOf(const std::optional<QString> &variable, bool panelPc)
{
    if (!variable)
        return panelPc ? factoryHosts() : QStringList();
    QStringList hosts;
    const QString text = variable->trimmed();
    for (const QString &item : text.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("factory"))
            hosts += factoryHosts();
        else
            hosts += item;
    }
    return hosts;
}

bool CameraFotric::panelPcBuild()
{
#ifdef MOULDMONITOR_PANEL_PC
    return true;
#else
    return false;
#endif
}

QStringList CameraFotric::factoryHosts()
{
    return {QStringLiteral("192.168.1.100"), QStringLiteral("192.168.2.100"), QStringLiteral("192.168.3.100"),
            QStringLiteral("192.168.4.100")};
}

void CameraFotric::setCloseDelay(int milliseconds)
{
    gCloseDelayMs = std::max(0, milliseconds);
}

QList<CameraInfo> CameraFotric::enumerate()
{
    QList<CameraInfo> found;
    for (const QString &host : probeHosts()) {
        const QByteArray text = host.toLatin1();
        ThermalRestClient client(text.toStdString(), std::string(), std::string());
        if (!client.probe())
            continue;
        CameraInfo info;
        info.index = int32_t(found.size());
        info.iid = CameraIid::kFotric;
        info.setSerial(text.constData());
        info.setAddress(text.constData());
        found.append(info);
    }
    return found;
}

std::unique_ptr<CameraInterface> CameraFotric::create(const CameraInfo &info)
{
    return std::make_unique<CameraFotric>(info);
}

bool CameraFotric::open()
{
    if (isPrototype())
        return false;
    dropClient();
    auto client = std::make_unique<ThermalRestClient>(deviceName.toStdString(), std::string(), std::string());
    if (!client->probe()) {
        qWarning().noquote() << "thermal camera" << deviceName << "does not answer";
        return false;
    }
    // A camera that does not tell its size cannot be given frame buffers:
    // a 0 x 0 camera would break the view's images.
    if (client->width() < 1 || client->height() < 1) {
        qWarning().noquote() << "thermal camera" << deviceName << "did not report its frame size";
        return false;
    }
    sizeBuffers(client->width(), client->height());
    {
        std::lock_guard<std::mutex> lock(*frameMutex);
        scratchBuffer.assign(size_t(pixelCount) * 4, 0);
    }
    palette = falseColourTable();
    restClient = std::move(client);
    requestQueue = std::make_unique<ThermalRequestQueue>();
    readBudget.clearLost();
    opened = true;
    ThermalRestClient *camera = restClient.get();
    requestQueue->post([camera] { camera->setCalibrationMode(false, ThermalRestClient::kProbeTimeoutMs); });
    return true;
}

void CameraFotric::close()
{
    if (!restClient)
        return;
    dropClient();
    if (gCloseDelayMs > 0)
        QThread::msleep(unsigned(gCloseDelayMs.load()));
}

bool CameraFotric::startGrabbing()
{
    // The packet-size request waits no longer than a run's reads may: a
    // stream that does not start now is tried again by reconnect.
    streamWanted = true;
    return restClient
        && restClient->startStream(&CameraFotric::frameCallback, this, ThermalReadBudget::kRunBudgetMs);
}

bool CameraFotric::recoverRequests()
{
    if (!restClient)
        return false;
    if (readBudget.lost()) {
        if (!restClient->probe(ThermalReadBudget::kRunBudgetMs))
            return false;
        qInfo().noquote() << "thermal camera" << deviceName << "answers again";
        readBudget.clearLost();
    }
    if (streamWanted && !restClient->isStreaming())
        restClient->startStream(&CameraFotric::frameCallback, this, ThermalReadBudget::kRunBudgetMs);
    return true;
}

void CameraFotric::stopGrabbing()
{
    streamWanted = false;
    if (restClient)
        restClient->stopStream();
}

void CameraFotric::frameCallback(int status, void **frame, void *user)
{
    if (status != STREAMSDK_FRAME || !frame || !*frame || !user)
        return;
    static_cast<CameraFotric *>(user)->onFrame(*static_cast<const streamsdk_frame *>(*frame));
}

void CameraFotric::onFrame(const streamsdk_frame &frame)
{
    // A frame of another size than the buffers were made for would be read
    // or written past their ends.
    if (int(frame.width) != frameWidth || int(frame.height) != frameHeight || !frame.pixels) {
        countDroppedFrame();
        return;
    }
    std::lock_guard<std::mutex> lock(*frameMutex);
    if (bufferColorMode)
        falseColour(frame.pixels, pixelCount, palette, outputBuffer.data());
    else
        greyFrame(frame.pixels, frameWidth, frameHeight, palette, scratchBuffer.data(), outputBuffer.data());
    frameStoredLocked();
}

QJsonObject CameraFotric::autoAdjust(bool on)
{
    if (on && restClient) {
        ThermalRestClient *camera = restClient.get();
        requestQueue->post([camera] { camera->calibrate(ThermalRestClient::kProbeTimeoutMs); });
    }
    return QJsonObject();
}

void CameraFotric::changeConfig(const char *key, const Json::Value &value)
{
    if (!restClient)
        return;
    ThermalRestClient *camera = restClient.get();
    const ThermalRequestQueue *queue = requestQueue.get();
    requestQueue->post([camera, queue, name = std::string(key), value] {
        Json::Value config;
        if (camera->getConfig(config, ThermalRestClient::kProbeTimeoutMs) != 200 || !config.isObject())
            config = Json::Value(Json::objectValue);
        if (queue->ending())
            return; // closing: one request's wait is enough
        config[name] = value;
        camera->putConfig(config, ThermalRestClient::kProbeTimeoutMs);
    });
}

void CameraFotric::setExposure(int value)
{
    changeConfig("emissivity", value / 100.0);
}

void CameraFotric::setGain(int value)
{
    changeConfig("reflect-t", value);
}

void CameraFotric::setSharpness(int value)
{
    changeConfig("ambient-t", value);
}

void CameraFotric::setGamma(int value)
{
    objectDistance = value / 100.0;
    changeConfig("distance", objectDistance);
}

void CameraFotric::setMeasureConfig(const QVariant &config, int mode)
{
    ThermalRegionList regions;
    if (mode != 0 || !readThermalRegions(config, regions))
        return;
    clearMeasurements();
    const uint32_t generation = ++objectGeneration;
    for (auto &state : objectState)
        state = NoObject;
    if (!restClient)
        return;
    const QRect frame(0, 0, frameWidth, frameHeight);
    ThermalRestClient *camera = restClient.get();
    for (const ThermalRegion &r : regions) {
        if (!validRegion(r.position, r.index) || r.func != kThermalTemperatureFunc
            || r.shapeType != kThermalRectangleShape)
            continue;
        regionMode[size_t(r.position)][size_t(r.index)] = highHalf(r.para2);
        if (r.position >= kThermalMeasuredPositions)
            continue; // read through the region it copies, if any
        const QRect &R = r.rect;
        // The camera measures only inside its picture.
        if ((r.position == 0 && !frame.contains(R.center())) || (r.position == 1 && !frame.intersects(R)))
            continue;
        Json::Value object(Json::objectValue);
        object["alarm-t"] = 100;
        object["api-visible"] = true;
        object["distance"] = objectDistance;
        object["emissivity"] = lowHalfUnsigned(r.para1) / 100.0;
        object["mb-slot"] = 0;
        object["osd-visible"] = true;
        object["offset"] = int(highHalf(r.para1));
        object["reflect-t"] = int(highHalf(r.para3));
        int kind = ThermalRestClient::Points;
        if (r.position == 0) {
            object["pos"]["x"] = R.center().x();
            object["pos"]["y"] = R.center().y();
            object["label"] = QStringLiteral("P%1").arg(r.index).toStdString();
        } else {
            Json::Value polygon(Json::arrayValue);
            const int corners[4][2] = {{R.x(), R.y()}, {R.x(), R.bottom()}, {R.right(), R.bottom()}, {R.right(), R.y()}};
            for (const auto &corner : corners) {
                Json::Value point;
                point["x"] = double(corner[0]);
                point["y"] = double(corner[1]);
                polygon.append(point);
            }
            object["polygon"] = polygon;
            object["label"] = QStringLiteral("R%1").arg(r.index).toStdString();
            object["avg"] = true;
            object["layer"] = 0;
            object["max"] = true;
            object["min"] = true;
            kind = ThermalRestClient::Regions;
        }
        regionConfigured[size_t(r.position)][size_t(r.index)] = true;
        const size_t slot = size_t(r.position * 50 + r.index);
        objectState[slot] = ObjectPending;
        requestQueue->post([this, camera, object, kind, slot, generation] {
            const int status = camera->putObject(object, kind, ThermalRestClient::kProbeTimeoutMs);
            // Only an object the camera took may be read: under its label
            // another (older) object would answer.
            uint8_t expected = ObjectPending;
            if (objectGeneration == generation)
                objectState[slot].compare_exchange_strong(
                    expected, uint8_t(status == 200 || status == 201 ? ObjectOnCamera : NoObject));
        });
    }
    linkCopiedPositions(regions);
}

bool CameraFotric::readTemperature(int position, int index, double &temperature)
{
    // Only regions this driver gave the camera are read: another label would
    // answer with another region's (or a stale object's) value.
    const int source = measuredThrough(position, index);
    if (!restClient || source < 0 || readBudget.lost())
        return false;
    const std::atomic<uint8_t> &state = objectState[size_t(source * 50 + index)];
    if (state == NoObject)
        return false;
    int timeoutMs = readBudget.begin(position, index);
    if (timeoutMs <= 0)
        return false;
    // An object still on its way (regions were just handed over) is waited
    // for within the run's time.
    if (state == ObjectPending) {
        const auto waitStart = std::chrono::steady_clock::now();
        while (state == ObjectPending && elapsedMs(waitStart) < timeoutMs)
            QThread::msleep(1);
        const bool arrived = state == ObjectOnCamera;
        readBudget.spent(elapsedMs(waitStart), !arrived && state == ObjectPending);
        timeoutMs = readBudget.leftInRun();
        if (!arrived || timeoutMs <= 0)
            return false;
    }
    Json::Value reply;
    const bool point = source == 0;
    const auto start = std::chrono::steady_clock::now();
    const int status = restClient->getObject(reply, point ? ThermalRestClient::Points : ThermalRestClient::Regions,
                                             QStringLiteral("%1%2").arg(point ? "P" : "R").arg(index).toStdString(),
                                             timeoutMs);
    readBudget.spent(elapsedMs(start), status == RESTC_TRANSPORT_ERROR);
    if (status != 200 || !reply.isObject())
        return false;
    const Json::Value *holder = &reply;
    if (!point) {
        const int mode = regionMode[size_t(position)][size_t(index)];
        const char *key = mode == kModeAverage ? "avg" : (mode == kModeMaximum ? "max" : "min");
        holder = &reply[key];
        if (!holder->isObject())
            return false;
    }
    const Json::Value &t = (*holder)["t"];
    if (!t.isNumeric() || !plausibleTemperature(t.asDouble()))
        return false;
    temperature = double(float(t.asDouble()));
    return true;
}

void CameraFotric::getTemperature(const QVariant &request, QVariant &result, int mode)
{
    if (mode != 0)
        return;
    const QJsonObject object = request.toJsonObject();
    const int position = object.value(QStringLiteral("detect")).toInt(0);
    const int index = object.value(QStringLiteral("funcNO")).toInt(0);
    double temperature = 0;
    result = readTemperature(position, index, temperature) ? QVariant(temperature) : QVariant();
}
