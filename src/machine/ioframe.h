#pragma once
// Frames of the serial IO board protocol and the byte scanner that finds them
// in a noisy stream. Pure code without Qt, shared by the link (host side), the
// board simulator (board side) and the fuzz harness.
//
// Both directions use the same envelope: 0x5F, payload, checksum (sum of all
// preceding bytes modulo 256), 0xF5. Host-to-board command frames carry 6
// bytes, board-to-host reply frames 8.
#include <cstdint>
#include <cstring>

namespace ioframe {

constexpr uint8_t kStartByte = 0x5F;
constexpr uint8_t kEndByte = 0xF5;
constexpr int kCommandFrameSize = 6;
constexpr int kReplyFrameSize = 8;
// Size of the link's read and reassembly buffers.
constexpr int kBufferSize = 1024;

enum Command : uint8_t {
    CommandSetOutputs = 1,
    CommandStatusPoll = 2,
    CommandExtraData3 = 3,
    CommandExtraData4 = 4,
};

enum ReplyType : uint8_t {
    ReplyStatus = 2,
    ReplyExtraData3 = 3,
    ReplyExtraData4 = 4,
};

// Sum of n bytes modulo 256.
uint8_t checksum(const uint8_t *bytes, int n);

// True when the size bytes at p form one frame: start byte, checksum over all
// bytes before it, end byte. size must be at least 3.
bool isValidFrame(const uint8_t *p, int size);

} // namespace ioframe

// One host-to-board command: the low 8 bits of the command and the low 16 bits
// of the value travel.
struct IoCommandFrame
{
    uint8_t command = 0;
    uint16_t value = 0;

    IoCommandFrame() = default;
    IoCommandFrame(int command_, int value_)
        : command(static_cast<uint8_t>(command_)), value(static_cast<uint16_t>(value_)) {}

    // Writes the 6 bytes of the frame.
    void encode(uint8_t out[ioframe::kCommandFrameSize]) const;
    // Reads a frame already checked by ioframe::isValidFrame.
    static IoCommandFrame decode(const uint8_t in[ioframe::kCommandFrameSize]);
};

// One board-to-host reply: a type and four data bytes.
struct IoReplyFrame
{
    uint8_t type = 0;
    uint8_t data[4] = {0, 0, 0, 0};

    void encode(uint8_t out[ioframe::kReplyFrameSize]) const;
    static IoReplyFrame decode(const uint8_t in[ioframe::kReplyFrameSize]);

    // Status reply: the inputs 0-9 at board level from d0 and the low two bits
    // of d1.
    int inputWord() const { return data[0] | ((data[1] & 3) << 8); }
    // Status reply: the board's echo of its outputs in the same layout.
    int outputEcho() const { return data[2] | ((data[3] & 3) << 8); }
    // Replies 3 and 4: one signed 32-bit little-endian value.
    int32_t value() const;

    static IoReplyFrame status(int inputs, int outputEcho);
    static IoReplyFrame valueReply(int type, int32_t value);
};

// A fixed-size reassembly buffer for frames of one size. Bytes are appended as
// they arrive; scan() hands every valid frame to a handler and drops noise one
// byte at a time, so a valid frame that starts inside a broken one is still
// found; a partial frame at the end waits for more bytes. No allocation.
class FrameReassembler
{
public:
    explicit FrameReassembler(int frameSize);

    // Appends as many of the n bytes as fit and returns how many were taken;
    // the rest are the caller's to drop.
    int append(const uint8_t *bytes, int n);

    // Scans the buffer; handler(const uint8_t *frame) is called for each valid
    // frame in stream order. The unscanned remainder (fewer than frameSize
    // bytes) moves to the front. Returns the number of frames handled.
    template <class Handler>
    int scan(Handler &&handler)
    {
        int p = 0;
        int frames = 0;
        while (m_fill - p >= m_frameSize) {
            const uint8_t *candidate = m_buffer + p;
            if (ioframe::isValidFrame(candidate, m_frameSize)) {
                handler(candidate);
                ++frames;
                p += m_frameSize;
            } else {
                noteBrokenCandidate(candidate);
                ++m_droppedBytes;
                ++p;
            }
        }
        compact(p);
        return frames;
    }

    int fill() const { return m_fill; }
    int room() const { return ioframe::kBufferSize - m_fill; }
    int frameSize() const { return m_frameSize; }
    void clear() { m_fill = 0; }

    // Bytes dropped as noise since construction.
    long long droppedBytes() const { return m_droppedBytes; }
    // Candidates with start and end byte in place but a wrong checksum.
    long long checksumErrors() const { return m_checksumErrors; }

private:
    void noteBrokenCandidate(const uint8_t *candidate);
    void compact(int consumed);

    int m_frameSize;
    int m_fill = 0;
    long long m_droppedBytes = 0;
    long long m_checksumErrors = 0;
    uint8_t m_buffer[ioframe::kBufferSize];
};
