#include "mainwindow/cameras/viewpicture.h"

#include "mainwindow/cameras/cameraviewpainter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
// Coordinates are stored plus one, so that a pixel Qt left unfilled (0)
// cannot pass for column or row 0.
constexpr int kMaxLearnedAxis = 0xFFFFFE;
// Views are resized a handful of times in a run; a window dragged through
// many sizes must not grow the cache without bound.
constexpr size_t kMaxCachedMaps = 32;

size_t pixelsOf(const PictureSource &s)
{
    return s.width > 0 && s.height > 0 ? size_t(s.width) * size_t(s.height) : 0;
}

bool holdsFrame(const PictureSource &s)
{
    const size_t count = pixelsOf(s);
    return s.frame && count > 0 && s.frameBytes == count * (s.color ? 4 : 1);
}

// Which source coordinate of one axis every view pixel takes: a picture
// whose pixels carry their own column (or row) plus one is scaled by Qt and
// read back. Empty when the picks differ along the other axis, fall outside
// the frame or go backwards: then the map would not say what Qt does.
std::vector<int> learnAxis(QSize frame, QSize view, bool columns)
{
    QImage probe(frame, QImage::Format_RGB32);
    if (probe.isNull())
        return {};
    for (int y = 0; y < frame.height(); ++y) {
        auto *line = reinterpret_cast<uint32_t *>(probe.scanLine(y));
        for (int x = 0; x < frame.width(); ++x)
            line[x] = kOpaque | uint32_t((columns ? x : y) + 1);
    }
    const QImage scaled = probe.scaled(view, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (scaled.size() != view || scaled.format() != QImage::Format_RGB32)
        return {};
    const int limit = columns ? frame.width() : frame.height();
    std::vector<int> picks(size_t(columns ? view.width() : view.height()));
    for (int y = 0; y < view.height(); ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(scaled.constScanLine(y));
        for (int x = 0; x < view.width(); ++x) {
            const int pick = int(line[x] & 0xFFFFFFu) - 1;
            const size_t i = size_t(columns ? x : y);
            const bool first = columns ? y == 0 : x == 0;
            if (first) {
                if (pick < 0 || pick >= limit || (i > 0 && pick < picks[i - 1]))
                    return {};
                picks[i] = pick;
            } else if (picks[i] != pick) {
                return {};
            }
        }
    }
    return picks;
}

// The view indices [first, last) whose pick lies within [low, high].
std::pair<int, int> pickedRange(const std::vector<int> &picks, int low, int high)
{
    const auto first = std::lower_bound(picks.begin(), picks.end(), low);
    const auto last = std::upper_bound(first, picks.end(), high);
    return {int(first - picks.begin()), int(last - picks.begin())};
}

} // namespace

namespace ViewPicture {

std::shared_ptr<const ScaleMap> fastScaleMap(QSize frame, QSize view)
{
    if (frame.isEmpty() || view.isEmpty() || frame.width() > kMaxLearnedAxis || frame.height() > kMaxLearnedAxis)
        return nullptr;
    using Key = std::array<int, 4>;
    static std::mutex mutex;
    // Learned maps and sizes found unmappable (null), guarded by mutex.
    static std::map<Key, std::shared_ptr<const ScaleMap>> maps;
    const Key key{frame.width(), frame.height(), view.width(), view.height()};
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto found = maps.find(key);
        if (found != maps.end())
            return found->second;
    }
    // Learned outside the lock: views of other sizes need not wait. Two
    // views of one size may both learn it; the answers are the same.
    std::shared_ptr<ScaleMap> map = std::make_shared<ScaleMap>();
    map->columns = learnAxis(frame, view, true);
    map->rows = map->columns.empty() ? std::vector<int>() : learnAxis(frame, view, false);
    if (map->rows.empty())
        map.reset();
    std::lock_guard<std::mutex> lock(mutex);
    if (maps.size() >= kMaxCachedMaps)
        maps.clear();
    return maps.emplace(key, std::move(map)).first->second;
}

void applyOverlays(uint32_t *pixels, int width, int height, const std::vector<PictureOverlay> &overlays)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    for (const PictureOverlay &overlay : overlays) {
        if (!overlay.mask || overlay.mask->size() < size_t(width) * size_t(height))
            continue;
        const uint8_t *mask = overlay.mask->data();
        for (const QRect &box : overlay.boxes) {
            const int x0 = std::max(box.left(), 0);
            const int x1 = std::min(box.right(), width - 1);
            const int y0 = std::max(box.top(), 0);
            const int y1 = std::min(box.bottom(), height - 1);
            for (int y = y0; y <= y1; ++y) {
                const size_t row = size_t(y) * size_t(width);
                for (int x = x0; x <= x1; ++x)
                    if (mask[row + size_t(x)] != 0)
                        pixels[row + size_t(x)] = overlay.colour;
            }
        }
    }
}

QImage compose(const PictureSource &source, QSize view)
{
    if (!holdsFrame(source) || view.isEmpty())
        return QImage();
    const std::shared_ptr<const ScaleMap> map = fastScaleMap(QSize(source.width, source.height), view);
    if (!map)
        return composeFullSize(source, view);
    QImage picture(view, QImage::Format_RGB32);
    if (picture.isNull())
        return QImage();
    const std::vector<int> &columns = map->columns;
    const std::vector<int> &rows = map->rows;
    const int w = view.width();
    const size_t stride = size_t(source.width);
    for (int y = 0; y < view.height(); ++y) {
        auto *out = reinterpret_cast<uint32_t *>(picture.scanLine(y));
        const size_t row = size_t(rows[size_t(y)]) * stride;
        if (source.color) {
            const uint8_t *in = source.frame + row * 4;
            for (int x = 0; x < w; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, in + size_t(columns[size_t(x)]) * 4, 4);
                out[x] = pixel | kOpaque;
            }
        } else {
            const uint8_t *in = source.frame + row;
            for (int x = 0; x < w; ++x)
                out[x] = kOpaque | uint32_t(in[columns[size_t(x)]]) * 0x010101u;
        }
    }
    // Every overlay pixel depends on its own mask byte alone, so marking the
    // sampled pixels gives what marking them all and sampling gives.
    const size_t count = pixelsOf(source);
    for (const PictureOverlay &overlay : source.overlays) {
        if (!overlay.mask || overlay.mask->size() < count)
            continue;
        const uint8_t *mask = overlay.mask->data();
        for (const QRect &box : overlay.boxes) {
            const auto [vx0, vx1] = pickedRange(columns, std::max(box.left(), 0), std::min(box.right(), source.width - 1));
            const auto [vy0, vy1] = pickedRange(rows, std::max(box.top(), 0), std::min(box.bottom(), source.height - 1));
            for (int y = vy0; y < vy1; ++y) {
                auto *out = reinterpret_cast<uint32_t *>(picture.scanLine(y));
                const uint8_t *maskRow = mask + size_t(rows[size_t(y)]) * stride;
                for (int x = vx0; x < vx1; ++x)
                    if (maskRow[columns[size_t(x)]] != 0)
                        out[x] = overlay.colour;
            }
        }
    }
    return picture;
}

QImage composeFullSize(const PictureSource &source, QSize view)
{
    if (!holdsFrame(source) || view.isEmpty())
        return QImage();
    QImage full(source.width, source.height, QImage::Format_RGB32);
    if (full.isNull() || full.bytesPerLine() != source.width * 4)
        return QImage();
    auto *pixels = reinterpret_cast<uint32_t *>(full.bits());
    if (!CameraViewPainter::frameToRgb32(source.frame, source.frameBytes, source.color, source.width, source.height,
                                         pixels))
        return QImage();
    applyOverlays(pixels, source.width, source.height, source.overlays);
    return full.scaled(view, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace ViewPicture
