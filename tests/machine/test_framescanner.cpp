// The IO board frames and the scanner that finds them in a byte stream.
#include "machine/ioframe.h"
#include "machine/iothread.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes commandBytes(int command, int value)
{
    Bytes out(ioframe::kCommandFrameSize);
    IoCommandFrame(command, value).encode(out.data());
    return out;
}

Bytes replyBytes(const IoReplyFrame &reply)
{
    Bytes out(ioframe::kReplyFrameSize);
    reply.encode(out.data());
    return out;
}

struct Scanned
{
    std::vector<IoReplyFrame> frames;
    int handledInLastScan = 0;
};

// Feeds chunks one scan each, as the IO thread does once per pass.
Scanned scanChunks(FrameReassembler &reassembler, const std::vector<Bytes> &chunks)
{
    Scanned result;
    for (const Bytes &chunk : chunks) {
        reassembler.append(chunk.data(), static_cast<int>(chunk.size()));
        result.handledInLastScan = reassembler.scan(
            [&](const uint8_t *frame) { result.frames.push_back(IoReplyFrame::decode(frame)); });
    }
    return result;
}

// Independent reference: every offset at which a valid reply frame starts,
// scanning the way the link must (skip 8 after a frame, 1 otherwise).
std::vector<size_t> referenceFrameOffsets(const Bytes &stream)
{
    std::vector<size_t> offsets;
    size_t p = 0;
    while (p + 8 <= stream.size()) {
        unsigned sum = 0;
        for (size_t i = 0; i < 6; ++i)
            sum += stream[p + i];
        if (stream[p] == 0x5F && stream[p + 7] == 0xF5 && stream[p + 6] == (sum & 0xFF)) {
            offsets.push_back(p);
            p += 8;
        } else {
            ++p;
        }
    }
    return offsets;
}

} // namespace

TEST(FrameScanner, CommandFramesMatchTheBoardsEncoding)
{
    struct Case { int command; int value; Bytes expected; };
    const Case cases[] = {
        {2, 0, {0x5F, 0x02, 0x00, 0x00, 0x61, 0xF5}},
        {3, 0, {0x5F, 0x03, 0x00, 0x00, 0x62, 0xF5}},
        {4, 0, {0x5F, 0x04, 0x00, 0x00, 0x63, 0xF5}},
        // Output word with outputs 0-9 at board level 0 and bits 10-31 set.
        {1, static_cast<int>(0xFFFFFC00u), {0x5F, 0x01, 0x00, 0xFC, 0x5C, 0xF5}},
        {1, static_cast<int>(0xFFFFFC01u), {0x5F, 0x01, 0x01, 0xFC, 0x5D, 0xF5}},
        // Only the low 8 bits of the command travel; the checksum wraps.
        {0x1FF, 0xFFFF, {0x5F, 0xFF, 0xFF, 0xFF, 0x5C, 0xF5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << " value " << c.value);
        const Bytes frame = commandBytes(c.command, c.value);
        EXPECT_EQ(frame, c.expected);
        EXPECT_TRUE(ioframe::isValidFrame(frame.data(), 6));
        const IoCommandFrame back = IoCommandFrame::decode(frame.data());
        EXPECT_EQ(back.command, c.command & 0xFF);
        EXPECT_EQ(back.value, c.value & 0xFFFF);
    }
}

TEST(FrameScanner, StatusReplyCarriesTheInputWord)
{
    const Bytes example = {0x5F, 0x02, 0x05, 0x00, 0x01, 0x00, 0x67, 0xF5};
    ASSERT_TRUE(ioframe::isValidFrame(example.data(), 8));
    const IoReplyFrame reply = IoReplyFrame::decode(example.data());
    EXPECT_EQ(reply.type, 2);
    EXPECT_EQ(reply.inputWord(), 5);
    EXPECT_EQ(reply.outputEcho(), 1);
    EXPECT_EQ(replyBytes(IoReplyFrame::status(5, 1)), example);

    // Inputs 8 and 9 come from the low two bits of d1; the rest of d1 is not input.
    const Bytes high = {0x5F, 0x02, 0x00, 0xFF, 0x00, 0x00, 0x60, 0xF5};
    EXPECT_EQ(IoReplyFrame::decode(high.data()).inputWord(), 0x300);
    EXPECT_EQ(IoReplyFrame::status(0x3FF, 0x3FF).inputWord(), 0x3FF);
}

TEST(FrameScanner, ValueRepliesAreSignedLittleEndian)
{
    for (int32_t value : {0, 1, -1, 0x12345678, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(value);
        const IoReplyFrame reply = IoReplyFrame::valueReply(3, value);
        const Bytes bytes = replyBytes(reply);
        EXPECT_EQ(IoReplyFrame::decode(bytes.data()).value(), value);
    }
    EXPECT_EQ(IoReplyFrame::valueReply(4, 0x01020304).data[0], 0x04);
}

TEST(FrameScanner, EdgeCasesOfTheReplyScan)
{
    const Bytes good = {0x5F, 0x02, 0x05, 0x00, 0x01, 0x00, 0x67, 0xF5};
    Bytes badChecksum = good;
    badChecksum[6] = 0x68;
    // A broken frame whose tail holds the start of a good one.
    Bytes nested = {0x5F, 0x02, 0x09, 0x5F, 0x02, 0x05, 0x00, 0x01};
    const Bytes nestedRest = {0x00, 0x67, 0xF5};

    struct Case
    {
        const char *name;
        std::vector<Bytes> chunks;
        std::vector<int> inputWords; // of the frames handled, in order
        int handledInLastScan;
        int remainder;
    };
    const Case cases[] = {
        {"split 5 + 3 is handled once, in the second scan",
         {Bytes(good.begin(), good.begin() + 5), Bytes(good.begin() + 5, good.end())}, {5}, 1, 0},
        {"leading noise byte is dropped", {Bytes{0x00, 0x5F, 0x02, 0x05, 0x00, 0x01, 0x00, 0x67, 0xF5}}, {5}, 1, 0},
        {"wrong checksum is not handled", {badChecksum}, {}, 0, 7},
        {"scan resumes one byte after a broken frame's start", {badChecksum, good}, {5}, 1, 0},
        {"frame starting inside a broken one is found", {nested, nestedRest}, {5}, 1, 0},
        {"two status replies in one scan",
         {[&] { Bytes b = replyBytes(IoReplyFrame::status(1, 0)); Bytes c = replyBytes(IoReplyFrame::status(2, 0));
                b.insert(b.end(), c.begin(), c.end()); return b; }()},
         {1, 2}, 2, 0},
        {"partial frame waits", {Bytes{0x5F, 0x02, 0x05}}, {}, 0, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FrameReassembler reassembler(ioframe::kReplyFrameSize);
        const Scanned scanned = scanChunks(reassembler, c.chunks);
        std::vector<int> words;
        for (const IoReplyFrame &f : scanned.frames)
            words.push_back(f.inputWord());
        EXPECT_EQ(words, c.inputWords);
        EXPECT_EQ(scanned.handledInLastScan, c.handledInLastScan);
        EXPECT_EQ(reassembler.fill(), c.remainder);
    }
}

TEST(FrameScanner, OtherReplyTypesAreConsumedWhole)
{
    for (int type : {3, 4, 7}) {
        SCOPED_TRACE(type);
        FrameReassembler reassembler(ioframe::kReplyFrameSize);
        IoReplyFrame reply = IoReplyFrame::valueReply(type, 0x5F5F5F5F);
        Bytes stream = replyBytes(reply);
        const Bytes status = replyBytes(IoReplyFrame::status(9, 0));
        stream.insert(stream.end(), status.begin(), status.end());
        const Scanned scanned = scanChunks(reassembler, {stream});
        ASSERT_EQ(scanned.frames.size(), 2u);
        EXPECT_EQ(scanned.frames[0].type, type);
        EXPECT_EQ(scanned.frames[1].inputWord(), 9);
        EXPECT_EQ(reassembler.droppedBytes(), 0);
    }
}

TEST(FrameScanner, NoiseWithoutValidFramesYieldsNoFrame)
{
    std::mt19937 random(20240601);
    int streams = 0;
    while (streams < 300) {
        Bytes stream(1 + random() % 900);
        for (auto &b : stream) {
            // Bias towards the envelope bytes so near-frames are common.
            const unsigned r = random() % 8;
            b = r == 0 ? 0x5F : (r == 1 ? 0xF5 : static_cast<uint8_t>(random()));
        }
        if (!referenceFrameOffsets(stream).empty())
            continue;
        ++streams;
        FrameReassembler reassembler(ioframe::kReplyFrameSize);
        // Arbitrary chunking, as bytes arrive over passes.
        std::vector<Bytes> chunks;
        for (size_t p = 0; p < stream.size();) {
            const size_t n = std::min<size_t>(stream.size() - p, 1 + random() % 40);
            chunks.emplace_back(stream.begin() + p, stream.begin() + p + n);
            p += n;
        }
        const Scanned scanned = scanChunks(reassembler, chunks);
        ASSERT_TRUE(scanned.frames.empty());
        ASSERT_LT(reassembler.fill(), ioframe::kReplyFrameSize);
    }
}

TEST(FrameScanner, FramesAmidNoiseAreFoundInOrderAsTheReferenceScanFindsThem)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        Bytes stream;
        for (int k = 0; k < 20; ++k) {
            const int noise = random() % 12;
            for (int i = 0; i < noise; ++i)
                stream.push_back(static_cast<uint8_t>(random()));
            if (random() % 3 == 0) { // truncated or corrupted frame
                Bytes broken = replyBytes(IoReplyFrame::status(random() & 0x3FF, random() & 0x3FF));
                if (random() % 2)
                    broken.resize(1 + random() % 7);
                else
                    broken[6] ^= 1 + random() % 255;
                stream.insert(stream.end(), broken.begin(), broken.end());
            }
            const Bytes frame = replyBytes(IoReplyFrame::status(random() & 0x3FF, random() & 0x3FF));
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        std::vector<int> expected;
        for (size_t offset : referenceFrameOffsets(stream))
            expected.push_back(IoReplyFrame::decode(stream.data() + offset).inputWord());

        FrameReassembler reassembler(ioframe::kReplyFrameSize);
        std::vector<Bytes> chunks;
        for (size_t p = 0; p < stream.size();) {
            const size_t n = std::min<size_t>(stream.size() - p, 1 + random() % 64);
            chunks.emplace_back(stream.begin() + p, stream.begin() + p + n);
            p += n;
        }
        const Scanned scanned = scanChunks(reassembler, chunks);
        std::vector<int> got;
        for (const IoReplyFrame &f : scanned.frames)
            got.push_back(f.inputWord());
        ASSERT_EQ(got, expected) << "round " << round;
    }
}

TEST(FrameScanner, AppendTakesOnlyWhatFits)
{
    FrameReassembler reassembler(ioframe::kReplyFrameSize);
    const Bytes big(1500, 0x00);
    EXPECT_EQ(reassembler.append(big.data(), 1500), ioframe::kBufferSize);
    EXPECT_EQ(reassembler.append(big.data(), 10), 0);
    EXPECT_EQ(reassembler.scan([](const uint8_t *) { FAIL(); }), 0);
    EXPECT_EQ(reassembler.fill(), 7);
    EXPECT_EQ(reassembler.append(nullptr, 5), 0);
    EXPECT_EQ(reassembler.append(big.data(), -3), 0);
}

TEST(FrameScanner, CountsChecksumErrors)
{
    FrameReassembler reassembler(ioframe::kCommandFrameSize);
    Bytes bad = commandBytes(2, 0);
    bad[4] ^= 0x10;
    const Bytes good = commandBytes(1, 0x1234);
    Bytes stream = bad;
    stream.insert(stream.end(), good.begin(), good.end());
    reassembler.append(stream.data(), static_cast<int>(stream.size()));
    int frames = 0;
    reassembler.scan([&](const uint8_t *f) {
        ++frames;
        EXPECT_EQ(IoCommandFrame::decode(f).value, 0x1234);
    });
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(reassembler.checksumErrors(), 1);
    EXPECT_EQ(reassembler.droppedBytes(), 6);
}

TEST(IoPassSchedule, ExtraDataRequestsAtPasses200And210)
{
    int counter = 0;
    std::vector<int> commands;
    for (int pass = 1; pass <= 420; ++pass)
        commands.push_back(IOThread::passCommand(&counter));
    for (int pass = 1; pass <= 420; ++pass) {
        SCOPED_TRACE(pass);
        const int expected = (pass == 200 || pass == 410) ? 3 : ((pass == 210 || pass == 420) ? 4 : 2);
        EXPECT_EQ(commands[pass - 1], expected);
    }
}
