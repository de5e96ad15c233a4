// libFuzzer harness of the Modbus request framing and handling: the input is
// one connection's byte stream. Built and run by scripts/test-stages/fuzz-modbus.sh.
//
// Besides the sanitizers' findings it stops on any broken invariant: the same
// stream cut into different pieces frames the same way, every frame and reply
// fits its length field, and only requests in range write registers.
#include "machine/modbusprotocol.h"

#include <QByteArray>
#include <QList>
#include <QVector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "modbus invariant broken: %s\n", what);
        std::abort();
    }
}

quint16 be16(const QByteArray &bytes, int at)
{
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

struct Outcome
{
    QList<QByteArray> frames;
    bool malformed = false;
};

// Feeds the stream in pieces whose sizes follow the stream's own bytes, so
// the fuzzer also explores how requests are split across arrivals.
Outcome frameStream(const QByteArray &stream, int pieceSeed)
{
    using modbus::ModbusFramer;
    Outcome out;
    ModbusFramer framer;
    int at = 0;
    int piece = 0;
    while (at < stream.size() && !out.malformed) {
        const int size = pieceSeed == 0 ? stream.size() - at
                                        : 1 + (quint8(stream[piece % stream.size()]) ^ pieceSeed) % 17;
        const int take = qMin(size, stream.size() - at);
        framer.append(stream.constData() + at, take);
        at += take;
        ++piece;
        QByteArray adu;
        for (;;) {
            const ModbusFramer::Status status = framer.next(&adu);
            if (status == ModbusFramer::Frame) {
                out.frames.append(adu);
                continue;
            }
            out.malformed = status == ModbusFramer::Malformed;
            break;
        }
        check(out.malformed || framer.buffered() < modbus::kHeaderSize - 1 + modbus::kMaxLength,
              "framer keeps more than one partial unit");
    }
    return out;
}

void serveFrame(const QByteArray &adu, QVector<quint16> &readBank, QVector<quint16> &writeBank)
{
    check(adu.size() >= modbus::kHeaderSize + 1 && adu.size() <= 6 + modbus::kMaxLength,
          "frame size outside 8..260");
    check(be16(adu, 2) == 0 && be16(adu, 4) == adu.size() - 6, "frame does not match its header");

    const QVector<quint16> before = writeBank;
    const modbus::ModbusRequest request = modbus::parseRequest(adu);
    QList<int> written;
    const QByteArray reply =
        modbus::serveRequest(request, readBank.constData(), writeBank.data(), &written);

    if (quint8(adu[6]) != modbus::kServedUnit) {
        check(reply.isEmpty() && written.isEmpty() && before == writeBank, "foreign unit answered");
        return;
    }
    check(reply.size() >= 9 && reply.size() <= 6 + modbus::kMaxLength, "reply size");
    check(reply.left(4) == adu.left(4), "transaction or protocol id not echoed");
    check(be16(reply, 4) == reply.size() - 6, "reply length field");
    check(quint8(reply[6]) == modbus::kServedUnit, "reply unit");

    const quint8 function = quint8(adu[7]);
    if (request.exception != modbus::NoException) {
        check(reply.size() == 9 && quint8(reply[7]) == (function | 0x80)
                  && quint8(reply[8]) == request.exception,
              "exception reply layout");
        check(written.isEmpty() && before == writeBank, "exception wrote registers");
        return;
    }
    const int start = request.start;
    const int quantity = request.quantity;
    check(quantity >= 1 && start + quantity <= modbus::kRegisterCount, "accepted range");
    if (function == modbus::kReadHoldingRegisters) {
        check(quantity <= modbus::kMaxReadQuantity && quint8(reply[8]) == 2 * quantity
                  && reply.size() == 9 + 2 * quantity,
              "read reply layout");
        for (int k = 0; k < quantity; ++k)
            check(be16(reply, 9 + 2 * k) == readBank[start + k], "read reply value");
        check(written.isEmpty() && before == writeBank, "read wrote registers");
        return;
    }
    check(function == modbus::kWriteMultipleRegisters && quantity <= modbus::kMaxWriteQuantity,
          "accepted function");
    check(reply.size() == 12 && reply.mid(7, 5) == adu.mid(7, 5), "write reply layout");
    check(written.size() == quantity, "written count");
    for (int k = 0; k < quantity; ++k) {
        check(written[k] == start + k, "written indices");
        check(writeBank[start + k] == be16(adu, 13 + 2 * k), "written value");
    }
    for (int i = 0; i < modbus::kRegisterCount; ++i) {
        if (i < start || i >= start + quantity)
            check(writeBank[i] == before[i], "write outside its range");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray stream(reinterpret_cast<const char *>(data), int(size));

    const Outcome whole = frameStream(stream, 0);
    for (int seed : {1, 0x5a}) {
        const Outcome pieces = frameStream(stream, seed);
        check(pieces.frames == whole.frames && pieces.malformed == whole.malformed,
              "framing depends on how the stream is split");
    }

    QVector<quint16> readBank(modbus::kRegisterCount);
    for (int i = 0; i < readBank.size(); ++i)
        readBank[i] = quint16(i * 257 + 3);
    QVector<quint16> writeBank(modbus::kRegisterCount, 0);
    for (const QByteArray &adu : whole.frames)
        serveFrame(adu, readBank, writeBank);

    // The parser also sees raw bytes that never passed the framer.
    QList<int> written;
    modbus::serveRequest(modbus::parseRequest(stream), readBank.constData(), writeBank.data(), &written);
    return 0;
}
