#include "streamhealthchecks.h"

#include "camera/cameraconnection.h"
#include "camera/streamingcamera.h"

namespace {
// The settings push after a reconnect with every frame used.
SysParam everyFrameSettings()
{
    SysParam settings;
    settings.grabSpeed = 0;
    return settings;
}

camsim::Frame misfit(int width, int height, bool color)
{
    return camsim::makePatternFrame(5, width, height, color ? camsim::PixelLayout::Rgb8 : camsim::PixelLayout::Mono8);
}
} // namespace

MonotonicClock FakeClock::clock() const
{
    auto now = m_now;
    return [now] { return now->load(); };
}

std::unique_ptr<CameraInterface> openStreamingOn(CameraInterface &prototype, const FakeClock &clock, bool color)
{
    const QList<CameraInfo> found = prototype.enumerate();
    if (found.isEmpty())
        return nullptr;
    std::unique_ptr<CameraInterface> camera = prototype.create(found[0]);
    auto *streaming = dynamic_cast<StreamingCamera *>(camera.get());
    if (!streaming)
        return nullptr;
    streaming->setMonotonicClock(clock.clock());
    camera->setColorMode(color);
    if (!camera->open() || !camera->startGrabbing())
        return nullptr;
    return camera;
}

void checkUnusableFramesLoseTheCamera(CameraInterface &prototype, const VisibleMake &make)
{
    for (bool color : {false, true}) {
        SCOPED_TRACE(testing::Message() << "colour mode " << color);
        clearCameraWorld();
        auto device = make.bus().plug(make.model(make.serial, true, 64, 48));
        FakeClock clock;
        LogCapture log(LogCapture::Format::Plain);
        auto camera = openStreamingOn(prototype, clock, color);
        ASSERT_TRUE(camera);
        const SysParam settings = everyFrameSettings();
        CameraConnectionWatch watch;
        ASSERT_EQ(device->feedFrames(1), 1);
        EXPECT_TRUE(grabNewest(*camera));
        EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::None);

        // Half another size, half cut short: one log line for each reason,
        // lost with the last of the run.
        camsim::Frame cut = misfit(64, 48, color);
        cut.data.resize(cut.data.size() / 2);
        const int half = StreamWatch::kDropRun / 2;
        for (int i = 0; i < half; ++i)
            ASSERT_TRUE(device->feedFrame(misfit(80, 60, color)));
        for (int i = 0; i < StreamWatch::kDropRun - half - 1; ++i)
            ASSERT_TRUE(device->feedFrame(cut));
        EXPECT_TRUE(camera->isOnline());
        ASSERT_TRUE(device->feedFrame(cut));
        EXPECT_EQ(camera->droppedFrameCount(), StreamWatch::kDropRun);
        EXPECT_FALSE(camera->isOnline());
        EXPECT_FALSE(grabNewest(*camera));
        EXPECT_EQ(log.count("drops frames"), 2) << log.lines().join("\n").toStdString();
        EXPECT_EQ(log.count(QString("drops frames (another size)")), 1);
        EXPECT_EQ(log.count("lost: "), 1);

        EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::Lost);
        EXPECT_FALSE(camera->isOnline()); // released, and so until it streams again
        EXPECT_EQ(make.openHandleCount(), 0);

        // The device stays at the other size: refused every tick, logged
        // once, then again only a minute later.
        device->setSize(80, 60);
        for (int i = 0; i < 5; ++i) {
            clock.advance(1000);
            EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::None);
        }
        EXPECT_EQ(log.count("came back as 80 x 60"), 1);
        clock.advance(StreamWatch::kRepeatLogMs);
        EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::None);
        EXPECT_EQ(log.count("came back as 80 x 60"), 2);
        EXPECT_EQ(make.openHandleCount(), 0);

        device->setSize(64, 48);
        EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::Reconnected);
        EXPECT_TRUE(camera->isOnline());
        ASSERT_EQ(device->feedFrames(1), 1);
        EXPECT_TRUE(grabNewest(*camera));
        EXPECT_TRUE(camera->isOnline());
    }
}

void checkSilentStreamLosesTheCamera(CameraInterface &prototype, const VisibleMake &make)
{
    clearCameraWorld();
    auto device = make.bus().plug(make.model(make.serial, false, 64, 48));
    FakeClock clock;
    LogCapture log(LogCapture::Format::Plain);
    auto camera = openStreamingOn(prototype, clock, false);
    ASSERT_TRUE(camera);

    // Silent from the start.
    clock.advance(StreamWatch::kStallMs - 1);
    EXPECT_TRUE(camera->isOnline());
    ASSERT_EQ(device->feedFrames(1), 1);
    clock.advance(StreamWatch::kStallMs - 1);
    EXPECT_TRUE(camera->isOnline());
    clock.advance(1);
    EXPECT_FALSE(camera->isOnline());
    EXPECT_EQ(log.count("lost: no usable frame for 2000 ms"), 1);
    // A late frame does not undo the loss; a restart does.
    ASSERT_EQ(device->feedFrames(1), 1);
    EXPECT_FALSE(camera->isOnline());
    EXPECT_EQ(log.count("lost: "), 1);
    camera->stopGrabbing();
    EXPECT_FALSE(camera->isOnline());
    ASSERT_TRUE(camera->startGrabbing());
    EXPECT_TRUE(camera->isOnline());

    // Waiting for a trigger is not a stall; leaving trigger mode starts the
    // wait afresh.
    camera->setTriggerMode(true);
    clock.advance(10 * StreamWatch::kStallMs);
    EXPECT_TRUE(camera->isOnline());
    camera->setTriggerMode(false);
    clock.advance(StreamWatch::kStallMs - 1);
    EXPECT_TRUE(camera->isOnline());
    clock.advance(1);
    EXPECT_FALSE(camera->isOnline());

    // Stopped: no frames are due.
    ASSERT_TRUE(camera->startGrabbing());
    EXPECT_TRUE(camera->isOnline());
    camera->stopGrabbing();
    clock.advance(10 * StreamWatch::kStallMs);
    EXPECT_TRUE(camera->isOnline());
}

void checkFailedStartIsReported(CameraInterface &prototype, const VisibleMake &make)
{
    clearCameraWorld();
    auto device = make.bus().plug(make.model(make.serial, false, 64, 48));
    FakeClock clock;
    LogCapture log(LogCapture::Format::Plain);
    const QList<CameraInfo> found = prototype.enumerate();
    ASSERT_EQ(found.size(), 1);
    std::unique_ptr<CameraInterface> camera = prototype.create(found[0]);
    static_cast<StreamingCamera &>(*camera).setMonotonicClock(clock.clock());
    ASSERT_TRUE(camera->open());
    EXPECT_TRUE(camera->isOnline()); // opened, no stream asked for yet

    device->failNextStarts(3);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(camera->startGrabbing());
    EXPECT_EQ(log.count("start grabbing failed"), 1);
    EXPECT_FALSE(camera->isOnline());
    EXPECT_EQ(log.count("lost: the stream did not start"), 1);

    ASSERT_TRUE(camera->startGrabbing());
    EXPECT_TRUE(camera->isOnline());
    ASSERT_EQ(device->feedFrames(1), 1);
    EXPECT_TRUE(grabNewest(*camera));

    // Through the connection watch: the settings push restarts the stream.
    const SysParam settings = everyFrameSettings();
    CameraConnectionWatch watch;
    EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::None);
    device->failNextStarts(2);
    applyCameraSettings(*camera, settings, 0);
    EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::Lost);
    EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::None); // start fails again
    EXPECT_FALSE(camera->isOnline());
    EXPECT_EQ(watch.tick(*camera, true, settings, 0), CameraConnectionWatch::Event::Reconnected);
    EXPECT_TRUE(camera->isOnline());
    EXPECT_EQ(log.count("start grabbing failed"), 2);
    camera.reset();
    EXPECT_EQ(make.openHandleCount(), 0);
}
