#pragma once
// One detection run over the cameras. The cameras of a run are independent,
// so their detections are computed at the same time on a thread pool; what
// a detection hands on (result records, measured values, operation-log
// lines and diagnostics) is recorded per camera and replayed in camera order
// in the GUI thread, so records, log lines, registers and outputs come out
// exactly as a run one camera after the other would give them.
//
// Alignment draws from the calling thread's OpenCV generator
// (cv::theRNG()). So that no camera's result depends on the thread it ran in
// or on the cameras before it, every camera's detection starts from the
// generator state the run started with, serial or parallel, and the GUI
// thread's generator ends where the last camera's left it.
//
// A camera whose detection throws is judged NG with one log line; the run
// goes on with the others.
#include "detect/resultrecord.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class CycleCamera;
class DetectHost;
class QThreadPool;

class DetectionRun
{
public:
    explicit DetectionRun(bool parallel = true);
    ~DetectionRun();
    DetectionRun(const DetectionRun &) = delete;
    DetectionRun &operator=(const DetectionRun &) = delete;

    void setParallel(bool parallel) { m_parallel = parallel; }
    bool parallel() const { return m_parallel; }

    // For every camera c in order: before(c); when run[c], its detection of
    // the position, its results handed to target; after(c). record(c) gives
    // the result record a camera's detection starts from (the result
    // database's current record with camera c).
    void run(const std::vector<CycleCamera *> &cameras, const std::vector<bool> &runCamera, int position,
             DetectHost &target, const std::function<ResultRecord(int camera)> &record,
             const std::function<void(int camera)> &before, const std::function<void(int camera)> &after);

    // One camera's detection straight on target, in this thread.
    static void detectNow(CycleCamera &camera, int position, DetectHost &target);

private:
    struct Recording;
    bool m_parallel;
    std::unique_ptr<QThreadPool> m_pool;
};
