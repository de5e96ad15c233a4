// The REST thermal camera's client against the simulator: the exchange
// buffer's bound in both directions, statuses that are never taken for
// success, replies of the wrong type, labels, credentials and the stream.
#include "thermalfixture.h"
#include "logcapture.h"

#include <string>

namespace {

using RestClientTest = ThermalSimTest;

// {"k":"xxx..."} plus the line feed, n bytes in all.
Json::Value bodyOfBytes(size_t n)
{
    Json::Value body;
    body["k"] = std::string(n - 9, 'x');
    return body;
}

TEST_F(RestClientTest, BodyOfTheBufferSizeIsSentOneByteMoreIsAFailure)
{
    ThermalRestClient client(sim->address(), "", "");
    ASSERT_EQ(RestConnection::compactText(bodyOfBytes(1024)).size(), 1024u);
    EXPECT_EQ(client.putConfig(bodyOfBytes(1024)), 200);
    EXPECT_EQ(sim->countRequests("PUT", "/isp/instrument/jconfig"), 1);
    // Not sent, and never reported as the success it was not.
    EXPECT_EQ(client.putConfig(bodyOfBytes(1025)), RestConnection::kBodyTooLarge);
    Json::Value object = bodyOfBytes(1025);
    object["label"] = "P1";
    EXPECT_NE(client.putObject(object, ThermalRestClient::Points), 200);
    EXPECT_EQ(sim->countRequests("PUT", "/isp/instrument/jconfig"), 1);
    EXPECT_TRUE(sim->object("points", "P1").isNull());
}

TEST_F(RestClientTest, LabelsThatAreNoPlainTextSendNothing)
{
    ThermalRestClient client(sim->address(), "", "");
    sim->clearRequests();
    const Json::Value labels[] = {Json::Value(7), Json::Value(), Json::Value("a/b"), Json::Value("P1?x"),
                                  Json::Value("")};
    for (const Json::Value &label : labels) {
        SCOPED_TRACE(label.toStyledString());
        Json::Value object;
        if (!label.isNull())
            object["label"] = label;
        EXPECT_EQ(client.putObject(object, ThermalRestClient::Points), 404);
    }
    Json::Value reply;
    EXPECT_EQ(client.getObject(reply, ThermalRestClient::Points, "../jconfig"), 404);
    EXPECT_TRUE(sim->requests().empty());
    Json::Value good;
    good["label"] = "R3";
    EXPECT_EQ(client.putObject(good, ThermalRestClient::Regions), 201);
    EXPECT_EQ(sim->countRequests("PUT", "/isp/instrument/objects/regions/R3"), 1);
}

TEST_F(RestClientTest, GetParsesOnlyA200WithABody)
{
    RestConnection connection("127.0.0.1", uint16_t(sim->port()));
    const Json::Value marker("untouched");
    struct Case
    {
        const char *what;
        int status;
        std::string body;
        bool parsed;
    } cases[] = {
        {"200 with an empty body", 200, "", false},
        {"204", 204, "{\"a\":1}", false},
        {"500 with a body", 500, "{\"a\":1}", false},
        {"200, not JSON", 200, "{\"a\":", false},
        {"200 with JSON", 200, "{\"a\":1}", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFailures();
        sim->setReply("/isp/instrument/jconfig", c.status, c.body);
        Json::Value value = marker;
        int status = 0;
        EXPECT_EQ(connection.getJson("/isp/instrument/jconfig", value, status), c.parsed);
        EXPECT_EQ(status, c.status);
        if (!c.parsed)
            EXPECT_EQ(value, marker);
        else
            EXPECT_EQ(value["a"].asInt(), 1);
    }
}

TEST_F(RestClientTest, PutParsesA201Reply)
{
    RestConnection connection("127.0.0.1", uint16_t(sim->port()));
    Json::Value object;
    object["label"] = "P0";
    Json::Value reply;
    int status = 0;
    EXPECT_TRUE(connection.putJson("/isp/instrument/objects/points/P0", object, &reply, status));
    EXPECT_EQ(status, 201);
    EXPECT_EQ(reply["label"].asString(), "P0");
}

TEST_F(RestClientTest, CalibrationBodiesAndCredentials)
{
    ThermalRestClient client(sim->address(), "admin", "pw");
    EXPECT_EQ(client.calibrate(), 200);
    EXPECT_EQ(client.setCalibrationMode(true), 200);
    EXPECT_EQ(client.setCalibrationMode(false), 200);
    const auto requests = sim->requests();
    ASSERT_EQ(requests.size(), 4u); // size, calibrate, two modes
    EXPECT_EQ(requests[0].target, "/sensor/dimension");
    EXPECT_FALSE(requests[0].authorization.empty());
    EXPECT_EQ(requests[1].body, "null\n");
    EXPECT_FALSE(requests[1].authorization.empty());
    EXPECT_EQ(requests[2].body, "\"manual\"\n");
    EXPECT_TRUE(requests[2].authorization.empty()); // credentials cleared first
    EXPECT_EQ(requests[3].body, "\"auto\"\n");
    EXPECT_EQ(sim->calibrationMode(), "auto");
    EXPECT_EQ(sim->calibrations(), 1);
}

TEST_F(RestClientTest, SizeRepliesThatAreNoSizeGiveZero)
{
    const struct
    {
        const char *what;
        int status;
        std::string body;
    } cases[] = {
        {"refused", 500, ""},
        {"an array", 200, "[64,48]"},
        {"texts", 200, "{\"w\":\"64\",\"h\":\"48\"}"},
        {"negative", 200, "{\"w\":-64,\"h\":48}"},
        {"absurd", 200, "{\"w\":100000,\"h\":48}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFailures();
        sim->setReply("/sensor/dimension", c.status, c.body);
        ThermalRestClient client(sim->address(), "", "");
        EXPECT_EQ(client.width(), 0);
        EXPECT_EQ(client.height(), 0);
    }
    sim->clearFailures();
    ThermalRestClient client(sim->address(), "", "");
    EXPECT_EQ(client.width(), 64);
    EXPECT_EQ(client.height(), 48);
    EXPECT_TRUE(client.probe());
}

void ignoreFrames(int, void **, void *) {}

// Nesting one level deeper than the JSON reader allows, and integers that no
// 64-bit signed number holds.
const std::string kTooDeep(1001, '[');
const std::string kBeyondInt64 = "9223372036854775808";
const std::string kBeyondUInt64 = "18446744073709551616";

TEST_F(RestClientTest, RepliesThatAreNotWhatIsAskedForFailTheRequestAndAreLoggedOnce)
{
    struct Case
    {
        const char *what;
        const char *path;
        std::string body;
        // True when the operation reported success.
        std::function<bool(ThermalRestClient &)> succeeded;
    };
    auto sizeRead = [](ThermalRestClient &client) { return client.width() != 0 || client.height() != 0; };
    auto probe = [](ThermalRestClient &client) { return client.probe(); };
    auto config = [](ThermalRestClient &client) {
        Json::Value value("untouched");
        const int status = client.getConfig(value);
        return status == 200 || value != Json::Value("untouched");
    };
    auto object = [](ThermalRestClient &client) {
        Json::Value value;
        return client.getObject(value, ThermalRestClient::Points, "P0") == 200;
    };
    auto stream = [](ThermalRestClient &client) { return client.startStream(ignoreFrames, nullptr); };
    const Case cases[] = {
        {"size nested too deep", "/sensor/dimension", kTooDeep, sizeRead},
        {"width beyond 64 bits", "/sensor/dimension", "{\"w\":" + kBeyondInt64 + ",\"h\":48}", sizeRead},
        {"height beyond 64 bits", "/sensor/dimension", "{\"w\":64,\"h\":" + kBeyondUInt64 + "}", sizeRead},
        {"size beyond real sensors", "/sensor/dimension", "{\"w\":4096,\"h\":4096}", sizeRead},
        {"boot id nested too deep", "/admin/boot-id", kTooDeep, probe},
        {"boot id not JSON", "/admin/boot-id", "<html>", probe},
        {"boot id a number", "/admin/boot-id", "[7]", probe},
        {"configuration nested too deep", "/isp/instrument/jconfig", kTooDeep, config},
        {"configuration not JSON", "/isp/instrument/jconfig", "{\"a\":", config},
        {"object nested too deep", "/isp/instrument/objects/", kTooDeep, object},
        {"packet size nested too deep", "/stream/video/raw", kTooDeep, stream},
        {"packet size beyond 64 bits", "/stream/video/raw", "{\"max-packet-size\":" + kBeyondInt64 + "}", stream},
        {"packet size beyond unsigned 64 bits", "/stream/video/raw",
         "{\"max-packet-size\":" + kBeyondUInt64 + "}", stream},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sim->clearFailures();
        sim->setReply(c.path, 200, c.body);
        LogCapture log;
        ThermalRestClient client(sim->address(), "", "");
        bool succeeded = true;
        EXPECT_NO_THROW(succeeded = c.succeeded(client));
        EXPECT_FALSE(succeeded);
        EXPECT_EQ(log.count(QString::fromLatin1(c.path)), 1) << log.lines().join('\n').toStdString();
    }
}

TEST_F(RestClientTest, StreamStartsOnceAndNeverWithoutAPacketSize)
{
    {
        ThermalRestClient client(sim->address(), "", "");
        EXPECT_TRUE(client.startStream(ignoreFrames, nullptr));
        EXPECT_TRUE(client.startStream(ignoreFrames, nullptr));
        EXPECT_EQ(sim->countRequests("GET", "/stream/video/raw"), 1);
        ASSERT_TRUE(eventually([&] { return sim->streamConnections() == 1; }));
    }
    const struct
    {
        const char *what;
        int status;
        std::string body;
    } failures[] = {
        {"refused", 500, ""},
        {"packet size 0", 200, "{\"max-packet-size\":0}"},
        {"no packet size", 200, "{}"},
        {"packet size as text", 200, "{\"max-packet-size\":\"8192\"}"},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.what);
        sim->clearFailures();
        sim->setReply("/stream/video/raw", f.status, f.body);
        const int connections = sim->streamConnections();
        ThermalRestClient client(sim->address(), "", "");
        EXPECT_FALSE(client.startStream(ignoreFrames, nullptr));
        EXPECT_FALSE(client.isStreaming());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(sim->streamConnections(), connections);
    }
}

} // namespace
