// libFuzzer harness for the IO board frame scanner. The input is a byte
// stream as it could arrive on the serial line; its first byte picks how the
// stream is cut into reads. Every frame the scanner hands out must be one a
// straightforward reference scan finds too, in the same order, and the
// buffer must stay within its bounds. Built by scripts/test-stages/fuzz-ioboard.sh.
#include "machine/ioframe.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

std::vector<size_t> referenceOffsets(const uint8_t *data, size_t size, int frameSize)
{
    std::vector<size_t> offsets;
    size_t p = 0;
    while (p + static_cast<size_t>(frameSize) <= size) {
        unsigned sum = 0;
        for (int i = 0; i < frameSize - 2; ++i)
            sum += data[p + i];
        if (data[p] == 0x5F && data[p + frameSize - 1] == 0xF5 && data[p + frameSize - 2] == (sum & 0xFF)) {
            offsets.push_back(p);
            p += frameSize;
        } else {
            ++p;
        }
    }
    return offsets;
}

void scanAs(int frameSize, const uint8_t *data, size_t size, unsigned chunkSeed)
{
    FrameReassembler reassembler(frameSize);
    std::vector<uint8_t> fed; // the bytes the reassembler took, in order
    std::vector<std::vector<uint8_t>> frames;
    size_t p = 0;
    unsigned state = chunkSeed * 2654435761u + 1;
    while (p < size) {
        state = state * 1103515245u + 12345u;
        // Mostly small reads, sometimes one larger than the buffer.
        size_t n = 1 + (state >> 16) % 64;
        if ((state & 0xFF) == 0)
            n = 1500;
        if (n > size - p)
            n = size - p;
        const int taken = reassembler.append(data + p, static_cast<int>(n));
        check(taken >= 0 && static_cast<size_t>(taken) <= n);
        check(reassembler.fill() <= ioframe::kBufferSize);
        const bool dropped = static_cast<size_t>(taken) < n;
        fed.insert(fed.end(), data + p, data + p + taken);
        p += n;
        reassembler.scan([&](const uint8_t *frame) {
            check(ioframe::isValidFrame(frame, frameSize));
            frames.emplace_back(frame, frame + frameSize);
        });
        check(reassembler.fill() < frameSize);
        if (dropped) {
            // The stream has a gap; the reference cannot follow it.
            return;
        }
    }
    const std::vector<size_t> expected = referenceOffsets(fed.data(), fed.size(), frameSize);
    check(expected.size() == frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        for (int k = 0; k < frameSize; ++k)
            check(frames[i][k] == fed[expected[i] + k]);
        if (frameSize == ioframe::kReplyFrameSize) {
            const IoReplyFrame reply = IoReplyFrame::decode(frames[i].data());
            check(reply.inputWord() >= 0 && reply.inputWord() <= 0x3FF);
            uint8_t again[ioframe::kReplyFrameSize];
            reply.encode(again);
            for (int k = 0; k < frameSize; ++k)
                check(again[k] == frames[i][k]);
            (void)reply.value();
        } else {
            const IoCommandFrame command = IoCommandFrame::decode(frames[i].data());
            uint8_t again[ioframe::kCommandFrameSize];
            command.encode(again);
            for (int k = 0; k < frameSize; ++k)
                check(again[k] == frames[i][k]);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned seed = data[0];
    scanAs(ioframe::kReplyFrameSize, data + 1, size - 1, seed);
    scanAs(ioframe::kCommandFrameSize, data + 1, size - 1, seed);
    return 0;
}
