#include "machine/ioframe.h"

#include <cassert>

namespace ioframe {

uint8_t checksum(const uint8_t *bytes, int n)
{
    unsigned sum = 0;
    for (int i = 0; i < n; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

bool isValidFrame(const uint8_t *p, int size)
{
    return size >= 3 && p[0] == kStartByte && p[size - 1] == kEndByte
           && p[size - 2] == checksum(p, size - 2);
}

} // namespace ioframe

using namespace ioframe;

void IoCommandFrame::encode(uint8_t out[kCommandFrameSize]) const
{
    out[0] = kStartByte;
    out[1] = command;
    out[2] = static_cast<uint8_t>(value & 0xFF);
    out[3] = static_cast<uint8_t>(value >> 8);
    out[4] = checksum(out, 4);
    out[5] = kEndByte;
}

IoCommandFrame IoCommandFrame::decode(const uint8_t in[kCommandFrameSize])
{
    IoCommandFrame frame;
    frame.command = in[1];
    frame.value = static_cast<uint16_t>(in[2] | (in[3] << 8));
    return frame;
}

void IoReplyFrame::encode(uint8_t out[kReplyFrameSize]) const
{
    out[0] = kStartByte;
    out[1] = type;
    std::memcpy(out + 2, data, 4);
    out[6] = checksum(out, 6);
    out[7] = kEndByte;
}

IoReplyFrame IoReplyFrame::decode(const uint8_t in[kReplyFrameSize])
{
    IoReplyFrame frame;
    frame.type = in[1];
    std::memcpy(frame.data, in + 2, 4);
    return frame;
}

int32_t IoReplyFrame::value() const
{
    const uint32_t raw = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16)
                         | (uint32_t(data[3]) << 24);
    int32_t result;
    std::memcpy(&result, &raw, sizeof result);
    return result;
}

IoReplyFrame IoReplyFrame::status(int inputs, int outputEcho)
{
    IoReplyFrame frame;
    frame.type = ReplyStatus;
    frame.data[0] = static_cast<uint8_t>(inputs & 0xFF);
    frame.data[1] = static_cast<uint8_t>((inputs >> 8) & 3);
    frame.data[2] = static_cast<uint8_t>(outputEcho & 0xFF);
    frame.data[3] = static_cast<uint8_t>((outputEcho >> 8) & 3);
    return frame;
}

IoReplyFrame IoReplyFrame::valueReply(int type, int32_t value)
{
    IoReplyFrame frame;
    frame.type = static_cast<uint8_t>(type);
    uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    for (int i = 0; i < 4; ++i)
        frame.data[i] = static_cast<uint8_t>(raw >> (8 * i));
    return frame;
}

FrameReassembler::FrameReassembler(int frameSize)
    : m_frameSize(frameSize < 3 ? 3 : (frameSize > kBufferSize ? kBufferSize : frameSize))
{
    assert(frameSize >= 3 && frameSize <= kBufferSize);
}

int FrameReassembler::append(const uint8_t *bytes, int n)
{
    if (n <= 0 || bytes == nullptr)
        return 0;
    const int taken = n < room() ? n : room();
    std::memcpy(m_buffer + m_fill, bytes, static_cast<size_t>(taken));
    m_fill += taken;
    return taken;
}

void FrameReassembler::noteBrokenCandidate(const uint8_t *candidate)
{
    if (candidate[0] == kStartByte && candidate[m_frameSize - 1] == kEndByte)
        ++m_checksumErrors;
}

void FrameReassembler::compact(int consumed)
{
    const int remaining = m_fill - consumed;
    if (consumed > 0 && remaining > 0)
        std::memmove(m_buffer, m_buffer + consumed, static_cast<size_t>(remaining));
    m_fill = remaining;
}
