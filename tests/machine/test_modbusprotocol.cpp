// Framing and request handling of the Modbus server, without sockets.
#include "machine/modbusprotocol.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QVector>

using namespace modbus;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

// A whole unit with a correct length field around the given PDU.
QByteArray adu(quint16 transaction, quint8 unit, const QByteArray &pdu)
{
    QByteArray out;
    out.append(char(transaction >> 8)).append(char(transaction & 0xff));
    out.append('\0').append('\0');
    const int length = pdu.size() + 1;
    out.append(char(length >> 8)).append(char(length & 0xff));
    out.append(char(unit));
    return out + pdu;
}

QByteArray readPdu(quint16 start, quint16 quantity)
{
    QByteArray pdu;
    pdu.append(char(3)).append(char(start >> 8)).append(char(start & 0xff));
    pdu.append(char(quantity >> 8)).append(char(quantity & 0xff));
    return pdu;
}

QByteArray writePdu(quint16 start, const QVector<quint16> &values)
{
    QByteArray pdu;
    pdu.append(char(0x10)).append(char(start >> 8)).append(char(start & 0xff));
    pdu.append(char(values.size() >> 8)).append(char(values.size() & 0xff));
    pdu.append(char(2 * values.size()));
    for (quint16 v : values)
        pdu.append(char(v >> 8)).append(char(v & 0xff));
    return pdu;
}

struct Banks
{
    QVector<quint16> read = QVector<quint16>(kRegisterCount, 0);
    QVector<quint16> write = QVector<quint16>(kRegisterCount, 0);
    QList<int> written;

    QByteArray serve(const QByteArray &unit)
    {
        return serveRequest(parseRequest(unit), read.constData(), write.data(), &written);
    }
};

}  // namespace

TEST(ModbusProtocol, ReadHoldingRegistersReplyIsExact)
{
    Banks banks;
    banks.read[0] = 1;
    banks.read[1] = 0;
    banks.read[2] = 5;
    EXPECT_EQ(toHex(banks.serve(hex("00 01 00 00 00 06 01 03 00 00 00 03"))),
              toHex(hex("00 01 00 00 00 09 01 03 06 00 01 00 00 00 05")));
}

TEST(ModbusProtocol, WriteMultipleRegistersStoresThenAcknowledges)
{
    Banks banks;
    EXPECT_EQ(toHex(banks.serve(hex("00 02 00 00 00 09 01 10 00 01 00 01 02 00 03"))),
              toHex(hex("00 02 00 00 00 06 01 10 00 01 00 01")));
    EXPECT_EQ(banks.write[1], 3);
    EXPECT_EQ(banks.written, QList<int>{1});
}

TEST(ModbusProtocol, LargestReadAndWriteFitTheirLengths)
{
    Banks banks;
    for (int i = 0; i < kRegisterCount; ++i)
        banks.read[i] = quint16(0xA000 + i);
    const QByteArray reply = banks.serve(adu(7, 1, readPdu(375, 125)));
    ASSERT_EQ(reply.size(), 7 + 2 + 250);
    EXPECT_EQ(quint8(reply[4]), 0);
    EXPECT_EQ(quint8(reply[5]), 253);
    EXPECT_EQ(quint8(reply[8]), 250);
    EXPECT_EQ(quint8(reply[9 + 248]), 0xA1);  // register 499 = 0xA1F3
    EXPECT_EQ(quint8(reply[9 + 249]), 0xF3);

    QVector<quint16> values;
    for (int i = 0; i < 123; ++i)
        values.append(quint16(i * 3));
    EXPECT_EQ(toHex(banks.serve(adu(8, 1, writePdu(377, values)))),
              toHex(hex("00 08 00 00 00 06 01 10 01 79 00 7b")));
    EXPECT_EQ(banks.write[377 + 122], 366);
    EXPECT_EQ(banks.written.size(), 123);
    EXPECT_EQ(banks.written.first(), 377);
    EXPECT_EQ(banks.written.last(), 499);
}

struct ExceptionCase
{
    const char *name;
    QByteArray pdu;
    quint8 function;
    quint8 code;
};

void PrintTo(const ExceptionCase &c, std::ostream *os)
{
    *os << c.name;
}

class ModbusExceptions : public ::testing::TestWithParam<ExceptionCase>
{
};

TEST_P(ModbusExceptions, AnswersWithExceptionAndWritesNothing)
{
    const ExceptionCase &c = GetParam();
    Banks banks;
    const QByteArray reply = banks.serve(adu(0x1234, 1, c.pdu));
    QByteArray expected = hex("12 34 00 00 00 03 01");
    expected.append(char(c.function | 0x80)).append(char(c.code));
    EXPECT_EQ(toHex(reply), toHex(expected));
    EXPECT_TRUE(banks.written.isEmpty());
    EXPECT_EQ(banks.write, QVector<quint16>(kRegisterCount, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModbusExceptions,
    ::testing::Values(
        ExceptionCase{"ReadCoils", hex("01 00 00 00 01"), 0x01, IllegalFunction},
        ExceptionCase{"ReadInputRegisters", hex("04 00 00 00 01"), 0x04, IllegalFunction},
        ExceptionCase{"WriteSingleRegister", hex("06 00 01 00 03"), 0x06, IllegalFunction},
        ExceptionCase{"FunctionOnly", hex("2b"), 0x2b, IllegalFunction},
        ExceptionCase{"UnknownFunctionWithBadQuantity", hex("04 00 00 00 00"), 0x04, IllegalFunction},
        ExceptionCase{"ReadQuantityZero", readPdu(0, 0), 0x03, IllegalDataValue},
        ExceptionCase{"ReadQuantity126", readPdu(0, 126), 0x03, IllegalDataValue},
        ExceptionCase{"ReadTruncated", hex("03 00 00 00"), 0x03, IllegalDataValue},
        ExceptionCase{"ReadTrailingByte", readPdu(0, 1) + hex("00"), 0x03, IllegalDataValue},
        ExceptionCase{"WriteQuantityZero", hex("10 00 00 00 00 00"), 0x10, IllegalDataValue},
        ExceptionCase{"WriteQuantity124", writePdu(0, QVector<quint16>(124, 1)), 0x10,
                      IllegalDataValue},
        ExceptionCase{"WriteByteCountNotTwiceQuantity", hex("10 00 00 00 02 03 00 01 00"), 0x10,
                      IllegalDataValue},
        ExceptionCase{"WriteDataShorterThanByteCount", hex("10 00 00 00 03 06 00 01 00 02"), 0x10,
                      IllegalDataValue},
        ExceptionCase{"WriteDataLongerThanByteCount", hex("10 00 00 00 01 02 00 01 00 02"), 0x10,
                      IllegalDataValue},
        ExceptionCase{"WriteWithoutByteCount", hex("10 00 00 00 01"), 0x10, IllegalDataValue},
        ExceptionCase{"ReadStart500", readPdu(500, 1), 0x03, IllegalDataAddress},
        ExceptionCase{"ReadPast499", readPdu(498, 5), 0x03, IllegalDataAddress},
        ExceptionCase{"ReadStartFFFF", readPdu(0xffff, 125), 0x03, IllegalDataAddress},
        ExceptionCase{"WriteStart500", writePdu(500, {1}), 0x10, IllegalDataAddress},
        ExceptionCase{"WritePast499", writePdu(498, {1, 2, 3}), 0x10, IllegalDataAddress}),
    [](const ::testing::TestParamInfo<ExceptionCase> &info) { return std::string(info.param.name); });

TEST(ModbusProtocol, RangeEndsExactlyAtLastRegister)
{
    Banks banks;
    banks.read[498] = 0x1122;
    banks.read[499] = 0x3344;
    EXPECT_EQ(toHex(banks.serve(adu(1, 1, readPdu(498, 2)))),
              toHex(hex("00 01 00 00 00 07 01 03 04 11 22 33 44")));
    EXPECT_FALSE(banks.serve(adu(2, 1, writePdu(498, {9, 8}))).isEmpty());
    EXPECT_EQ(banks.write[498], 9);
    EXPECT_EQ(banks.write[499], 8);
}

TEST(ModbusProtocol, OtherUnitsGetNoReplyAndWriteNothing)
{
    for (quint8 unit : {quint8(0), quint8(2), quint8(255)}) {
        SCOPED_TRACE(unit);
        Banks banks;
        EXPECT_TRUE(banks.serve(adu(1, unit, readPdu(0, 1))).isEmpty());
        EXPECT_TRUE(banks.serve(adu(2, unit, writePdu(0, {7}))).isEmpty());
        EXPECT_TRUE(banks.serve(adu(3, unit, hex("04 00 00 00 01"))).isEmpty());
        EXPECT_EQ(banks.write[0], 0);
        EXPECT_TRUE(banks.written.isEmpty());
    }
}

TEST(ModbusFramer, RequestArrivingByteByByteIsFramedOnceComplete)
{
    const QByteArray request = hex("00 02 00 00 00 09 01 10 00 01 00 01 02 00 03");
    ModbusFramer framer;
    QByteArray unit;
    for (int i = 0; i < request.size(); ++i) {
        framer.append(request.constData() + i, 1);
        const ModbusFramer::Status status = framer.next(&unit);
        if (i + 1 < request.size())
            ASSERT_EQ(status, ModbusFramer::NeedMore) << "after byte " << i;
        else
            ASSERT_EQ(status, ModbusFramer::Frame);
    }
    EXPECT_EQ(unit, request);
    EXPECT_EQ(framer.next(&unit), ModbusFramer::NeedMore);
    EXPECT_EQ(framer.buffered(), 0);
}

TEST(ModbusFramer, SeveralRequestsInOneSegmentAreAllFramed)
{
    // Unit-1 function-3 bytes inside the write's data must not be taken for a request.
    const QByteArray a = adu(1, 1, readPdu(0, 3));
    const QByteArray b = adu(2, 1, writePdu(5, {0x0601, 0x0300, 0x0006}));
    const QByteArray c = adu(3, 7, hex("04 00 00 00 01"));
    const QByteArray d = adu(4, 1, readPdu(10, 1));
    ModbusFramer framer;
    framer.append(a + b + c + d.left(5));
    QByteArray unit;
    QList<QByteArray> frames;
    while (framer.next(&unit) == ModbusFramer::Frame)
        frames.append(unit);
    EXPECT_EQ(frames, (QList<QByteArray>{a, b, c}));
    framer.append(d.mid(5));
    ASSERT_EQ(framer.next(&unit), ModbusFramer::Frame);
    EXPECT_EQ(unit, d);
}

TEST(ModbusFramer, LengthLimitsAreInclusive)
{
    for (int length : {2, 254}) {
        SCOPED_TRACE(length);
        const QByteArray pdu = QByteArray(1, char(3)) + QByteArray(length - 2, '\0');
        ModbusFramer framer;
        framer.append(adu(9, 1, pdu));
        QByteArray unit;
        EXPECT_EQ(framer.next(&unit), ModbusFramer::Frame);
        EXPECT_EQ(unit.size(), 6 + length);
    }
}

TEST(ModbusFramer, MalformedHeaderPoisonsTheStream)
{
    struct Case
    {
        const char *name;
        QByteArray header;
    };
    const Case cases[] = {
        {"ProtocolOne", hex("00 01 00 01 00 06 01")},
        {"ProtocolFFFF", hex("00 01 ff ff 00 06 01")},
        {"LengthZero", hex("00 01 00 00 00 00 01")},
        {"LengthOne", hex("00 01 00 00 00 01 01")},
        {"Length255", hex("00 01 00 00 00 ff 01")},
        {"Length4096", hex("00 01 00 00 10 00 01")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModbusFramer framer;
        framer.append(adu(1, 1, readPdu(0, 1)));
        framer.append(c.header + readPdu(0, 1) + adu(2, 1, readPdu(0, 1)));
        QByteArray unit;
        EXPECT_EQ(framer.next(&unit), ModbusFramer::Frame);
        EXPECT_EQ(framer.next(&unit), ModbusFramer::Malformed);
        framer.append(adu(3, 1, readPdu(0, 1)));
        EXPECT_EQ(framer.next(&unit), ModbusFramer::Malformed);
    }
}

TEST(ModbusFramer, BufferHoldsNoMoreThanThePartialUnit)
{
    ModbusFramer framer;
    const QByteArray request = adu(1, 1, readPdu(0, 1));
    QByteArray unit;
    for (int i = 0; i < 1000; ++i) {
        framer.append(request + request.left(4));
        ASSERT_EQ(framer.next(&unit), ModbusFramer::Frame);
        framer.append(request.mid(4));
        ASSERT_EQ(framer.next(&unit), ModbusFramer::Frame);
        ASSERT_EQ(framer.next(&unit), ModbusFramer::NeedMore);
    }
    EXPECT_EQ(framer.buffered(), 0);
}
