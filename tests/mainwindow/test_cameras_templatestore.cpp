#include "mainwindow/cameras/templatestore.h"

#include "workdir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace TemplateStore;

namespace {

std::vector<uint8_t> patternFrame(int width, int height, bool color, int seed)
{
    std::vector<uint8_t> bytes(size_t(width) * height * (color ? 4 : 1));
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t((i * 37 + size_t(seed) * 11 + i / 7) & 0xFF);
    if (color) {
        for (size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 0; // camera frames carry 0 in the fourth byte
    }
    return bytes;
}

CameraViewState makeView(int width, int height, bool color, int camera = 0)
{
    CameraViewState view;
    view.cameraIndex = camera;
    view.allocateBuffers(width, height, color);
    return view;
}

int bmpBitsPerPixel(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = f.read(30);
    if (head.size() < 30 || !head.startsWith("BM"))
        return -1;
    return uint8_t(head[28]) | (uint8_t(head[29]) << 8);
}

void putLe(QByteArray &b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A BI_RGB bitmap of 24 or 32 bits written by hand (the Qt writer makes only
// 24-bit files), bottom-up rows padded to 4 bytes. pixel(x, y) gives (r, g, b).
template <typename Pixel>
bool writeTrueColourBmp(const QString &path, int width, int height, int bits, Pixel pixel)
{
    const int bytesPerPixel = bits / 8;
    const int stride = (width * bytesPerPixel + 3) / 4 * 4;
    QByteArray file("BM");
    putLe(file, uint32_t(54 + stride * height), 4);
    putLe(file, 0, 4);
    putLe(file, 54, 4);
    putLe(file, 40, 4);
    putLe(file, uint32_t(width), 4);
    putLe(file, uint32_t(height), 4);
    putLe(file, 1, 2);
    putLe(file, uint32_t(bits), 2);
    putLe(file, 0, 4);
    putLe(file, uint32_t(stride * height), 4);
    putLe(file, 2835, 4);
    putLe(file, 2835, 4);
    putLe(file, 0, 4);
    putLe(file, 0, 4);
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (int x = 0; x < width; ++x) {
            const QRgb c = pixel(x, y);
            row.append(char(qBlue(c)));
            row.append(char(qGreen(c)));
            row.append(char(qRed(c)));
            if (bytesPerPixel == 4)
                row.append(char(0));
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        file.append(row);
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(file) == file.size();
}

} // namespace

TEST(CameraTemplateFiles, NamesCountCameraAndPositionFromOne)
{
    EXPECT_EQ(templatePath(0, 1, 0), "./cammer12/template0.bmp");
    EXPECT_EQ(templatePath(7, 3, 42), "./cammer84/template42.bmp");
    EXPECT_EQ(ignoreMaskPath(2, 0), "./cammer31/ignorepoint.bmp");
}

TEST(CameraTemplateFiles, RoundTripKeepsEveryPixelAtAnyWidth)
{
    ScopedWorkDir dir;
    struct Case
    {
        int width;
        int height;
    };
    const Case cases[] = {{1, 3}, {3, 3}, {5, 4}, {7, 2}, {640, 2}};
    for (const Case &c : cases) {
        for (bool color : {false, true}) {
            SCOPED_TRACE(QString("%1 x %2 %3").arg(c.width).arg(c.height).arg(color ? "colour" : "grey").toStdString());
            const QString path = QString("./rt/%1_%2.bmp").arg(c.width).arg(color);
            const std::vector<uint8_t> frame = patternFrame(c.width, c.height, color, c.width);
            ASSERT_TRUE(writeTemplateFile(path, frame.data(), c.width, c.height, color));
            EXPECT_EQ(bmpBitsPerPixel(path), color ? 24 : 8);
            std::vector<uint8_t> back;
            ASSERT_TRUE(readTemplateFile(path, c.width, c.height, color, back));
            EXPECT_EQ(back, frame);
            // The other colour mode or another size is not this camera's template.
            std::vector<uint8_t> untouched{1, 2, 3};
            EXPECT_FALSE(readTemplateFile(path, c.width, c.height, !color, untouched));
            EXPECT_FALSE(readTemplateFile(path, c.width + 1, c.height, color, untouched));
            EXPECT_EQ(untouched, (std::vector<uint8_t>{1, 2, 3}));
        }
    }
}

TEST(CameraIgnoreMasks, EveryBitDepthBecomesAnEightBitMask)
{
    ScopedWorkDir dir;
    const int w = 5;
    const int h = 3;
    auto on = [](int x, int y) { return (x + 2 * y) % 3 == 0; };
    std::vector<uint8_t> expected(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            expected[size_t(y) * w + x] = on(x, y) ? 255 : 0;

    // 1 bit, written by Qt.
    {
        QImage mono(w, h, QImage::Format_Mono);
        mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mono.setPixel(x, y, on(x, y) ? 1 : 0);
        QDir().mkpath("m");
        ASSERT_TRUE(mono.save("m/1.bmp", "BMP"));
    }
    // 8 bit with a small non-zero level: still "ignore".
    {
        QImage grey(w, h, QImage::Format_Indexed8);
        grey.setColorTable(greyColorTable());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                grey.setPixel(x, y, on(x, y) ? 7 : 0);
        ASSERT_TRUE(grey.save("m/8.bmp", "BMP"));
    }
    auto colour = [&](int x, int y) { return on(x, y) ? qRgb(40, 200, 90) : qRgb(0, 0, 0); };
    ASSERT_TRUE(writeTrueColourBmp("m/24.bmp", w, h, 24, colour));
    ASSERT_TRUE(writeTrueColourBmp("m/32.bmp", w, h, 32, colour));

    for (int bits : {1, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        const QString path = QString("m/%1.bmp").arg(bits);
        ASSERT_EQ(bmpBitsPerPixel(path), bits);
        std::vector<uint8_t> mask;
        ASSERT_TRUE(readIgnoreMaskFile(path, w, h, mask));
        EXPECT_EQ(mask, expected);
        EXPECT_FALSE(readIgnoreMaskFile(path, w, h + 1, mask));
    }
}

TEST(CameraIgnoreMasks, LoadFillsPositionsInUseOnlyAndSavesRowByRow)
{
    ScopedWorkDir dir;
    const int w = 7;
    const int h = 4;
    CameraViewState view = makeView(w, h, false, 1);
    std::vector<uint8_t> stored(size_t(w) * h, 0);
    stored[3] = 255;
    stored[size_t(w) * 2 + 6] = 255;
    ASSERT_TRUE(writeIgnoreMaskFile(ignoreMaskPath(1, 0), stored.data(), w, h));
    // Position 1's file has another size: nothing is ignored there.
    std::vector<uint8_t> wrongSize(size_t(w + 1) * h, 255);
    ASSERT_TRUE(writeIgnoreMaskFile(ignoreMaskPath(1, 1), wrongSize.data(), w + 1, h));
    // Position 2 is beyond the positions in use.
    ASSERT_TRUE(writeIgnoreMaskFile(ignoreMaskPath(1, 2), stored.data(), w, h));

    loadIgnoreMasks(view, 2);
    EXPECT_EQ(view.ignoreMask[0], stored);
    EXPECT_EQ(view.ignoreMask[1], std::vector<uint8_t>(size_t(w) * h, 0));
    for (int d = 2; d < kDetectPositions; ++d) {
        EXPECT_TRUE(view.ignoreMask[d].empty()) << d;
        EXPECT_EQ(view.ignoreMask[d].capacity(), 0u) << d;
    }
}

TEST(CameraIgnoreMasks, ClearingUnderARegionTouchesItsRectangleOnly)
{
    ScopedWorkDir dir;
    const int w = 10;
    const int h = 8;
    CameraViewState view = makeView(w, h, false);
    QDir().mkpath(folderPath(0, 1));
    view.ignoreMask[1].assign(size_t(w) * h, 255);
    // A rectangle reaching over the right edge is clipped, not wrapped.
    ASSERT_TRUE(clearIgnoreMaskInside(view, 1, QRect(8, 2, 5, 3)));
    ASSERT_TRUE(clearIgnoreMaskInside(view, 1, QRect(1, 5, 2, 2)));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool cleared = (x >= 8 && y >= 2 && y <= 4) || (x >= 1 && x <= 2 && y >= 5 && y <= 6);
            EXPECT_EQ(view.ignoreMask[1][size_t(y) * w + x], cleared ? 0 : 255) << x << "," << y;
        }
    }
    std::vector<uint8_t> saved;
    ASSERT_TRUE(readIgnoreMaskFile(ignoreMaskPath(0, 1), w, h, saved));
    EXPECT_EQ(saved, view.ignoreMask[1]);
    EXPECT_FALSE(clearIgnoreMaskInside(view, 2, QRect(0, 0, 2, 2))) << "no mask at an unused position";
}

TEST(CameraTemplateStore, SyntheticTemplateCoversTheMiddleHalfInWholePixels)
{
    ScopedWorkDir dir;
    struct Case
    {
        int width;
        int height;
        bool color;
    };
    for (const Case &c : {Case{9, 7, true}, Case{9, 7, false}, Case{13, 6, true}}) {
        SCOPED_TRACE(QString("%1 x %2 %3").arg(c.width).arg(c.height).arg(c.color).toStdString());
        CameraViewState view = makeView(c.width, c.height, c.color);
        loadTemplates(view, 2, 3);
        const int bpp = c.color ? 4 : 1;
        for (int d = 0; d < 2; ++d) {
            ASSERT_EQ(view.templatePresent[d][0], 1);
            EXPECT_EQ(view.templateCount[d], 1);
            const std::vector<uint8_t> &t = view.templates[d][0];
            ASSERT_EQ(int(t.size()), c.width * c.height * bpp);
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    const bool inside = x >= c.width / 4 && x <= 3 * (c.width / 4) && y >= c.height / 4
                        && y <= 3 * (c.height / 4);
                    const uint8_t *px = t.data() + (size_t(y) * c.width + x) * bpp;
                    for (int b = 0; b < bpp; ++b) {
                        const int want = inside && b < 3 ? 255 : 0;
                        EXPECT_EQ(px[b], want) << x << "," << y << " byte " << b;
                    }
                }
            }
        }
    }
}

TEST(CameraTemplateStore, FirstStartAtFullHdGivesTheDocumentedRectangle)
{
    ScopedWorkDir dir;
    CameraViewState view = makeView(1920, 1080, false);
    loadTemplates(view, 2, 1);
    const std::vector<uint8_t> &t = view.templates[0][0];
    auto at = [&](int x, int y) { return int(t[size_t(y) * 1920 + x]); };
    EXPECT_EQ(at(480, 270), 255);
    EXPECT_EQ(at(1440, 810), 255);
    EXPECT_EQ(at(479, 270), 0);
    EXPECT_EQ(at(1441, 810), 0);
    EXPECT_EQ(at(480, 269), 0);
    EXPECT_EQ(at(1440, 811), 0);
}

TEST(CameraTemplateStore, AbsentSlotsAndUnusedPositionsTakeNoMemory)
{
    ScopedWorkDir dir;
    const int w = 6;
    const int h = 5;
    CameraViewState view = makeView(w, h, false, 2);
    const std::vector<uint8_t> slot0 = patternFrame(w, h, false, 1);
    const std::vector<uint8_t> slot2 = patternFrame(w, h, false, 2);
    ASSERT_TRUE(writeTemplateFile(templatePath(2, 0, 0), slot0.data(), w, h, false));
    ASSERT_TRUE(writeTemplateFile(templatePath(2, 0, 2), slot2.data(), w, h, false));
    // A colour picture is not a grey camera's template.
    const std::vector<uint8_t> colourPicture = patternFrame(w, h, true, 3);
    ASSERT_TRUE(writeTemplateFile(templatePath(2, 0, 3), colourPicture.data(), w, h, true));
    // Beyond the positions in use: never read.
    ASSERT_TRUE(writeTemplateFile(templatePath(2, 2, 0), slot0.data(), w, h, false));

    loadTemplates(view, 2, 5);
    ASSERT_EQ(view.templates.size(), 2u);
    EXPECT_EQ(view.templatePresent[0], (std::vector<int32_t>{1, 0, 1, 0, 0}));
    EXPECT_EQ(view.templateCount[0], 2);
    EXPECT_EQ(view.templates[0][0], slot0);
    EXPECT_EQ(view.templates[0][2], slot2);
    for (int k : {1, 3, 4}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(view.templates[0][k].capacity(), 0u);
        EXPECT_FALSE(slotPresent(view, 0, k));
        EXPECT_TRUE(view.templateImage(0, k).empty());
        // Read as absent, the slot is the zeroed frame.
        const QImage zeroed = slotImage(view, 0, k);
        ASSERT_EQ(zeroed.size(), QSize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(zeroed.pixelIndex(x, y), 0);
    }
    EXPECT_EQ(view.templatePresent[1], (std::vector<int32_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(view.templateCount[1], 1);
    EXPECT_TRUE(slotImage(view, 2, 0).isNull()) << "position 2 is not in use";
    EXPECT_FALSE(storeTemplate(view, 2, 0, slot0.data()));
    EXPECT_FALSE(storeTemplate(view, 0, 5, slot0.data()));

    // Storing into an absent slot makes it present and counted once.
    ASSERT_TRUE(storeTemplate(view, 0, 1, slot2.data()));
    ASSERT_TRUE(storeTemplate(view, 0, 1, slot0.data()));
    EXPECT_EQ(view.templateCount[0], 3);
    EXPECT_EQ(view.templates[0][1], slot0);
    ASSERT_TRUE(saveTemplate(view, 0, 1));
    std::vector<uint8_t> back;
    ASSERT_TRUE(readTemplateFile(templatePath(2, 0, 1), w, h, false, back));
    EXPECT_EQ(back, slot0);
    // An absent slot is written as the zeroed frame.
    ASSERT_TRUE(saveTemplate(view, 0, 4));
    ASSERT_TRUE(readTemplateFile(templatePath(2, 0, 4), w, h, false, back));
    EXPECT_EQ(back, std::vector<uint8_t>(size_t(w) * h, 0));
}

TEST(CameraTemplateStore, ColourCameraTakesThirtyTwoBitPicturesOnly)
{
    ScopedWorkDir dir;
    const int w = 5;
    const int h = 3;
    CameraViewState view = makeView(w, h, true);
    const std::vector<uint8_t> grey = patternFrame(w, h, false, 4);
    const std::vector<uint8_t> colour = patternFrame(w, h, true, 5);
    ASSERT_TRUE(writeTemplateFile(templatePath(0, 0, 0), grey.data(), w, h, false));
    ASSERT_TRUE(writeTemplateFile(templatePath(0, 0, 1), colour.data(), w, h, true));
    loadTemplates(view, 1, 2);
    EXPECT_EQ(view.templateCount[0], 2) << "synthetic slot 0 and the colour slot 1";
    EXPECT_EQ(view.templates[0][1], colour);
    std::vector<uint8_t> synthetic;
    fillSyntheticTemplate(synthetic, w, h, true);
    EXPECT_EQ(view.templates[0][0], synthetic);
}
